#pragma once

#include "platform/ui/datagrid.h"

#include <QVariantList>
#include <QWidget>

#include <optional>

class BackgroundQuery;
class PanelStatusBar;
class PictureView;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

// "库存管理": the stock rows (qkcr) joined with their goods, by a search text
// and a warehouse, with their totals, the picture of the clicked goods, and
// the stock commands: quantity, row delete, limits, opening stock,
// stock-taking and the export.
class TFormkccxr : public QWidget
{
    Q_OBJECT

public:
    explicit TFormkccxr(QWidget *parent = nullptr);
    ~TFormkccxr() override;

    QLineEdit *Edit41;          // 商品编号或名称或规格
    QPushButton *BitBtn1;       // >>>
    QComboBox *ComboBox2;       // 仓库名称
    QPushButton *BitBtn38;      // 查询
    QPushButton *BitBtn39;      // 导出到Excel
    QPushButton *BitBtn73;      // 库存上限下限设置
    QPushButton *BitBtn3;       // 期初数据录入
    QPushButton *BitBtn2;       // 修改库存数量
    QPushButton *BitBtn51;      // 仓库盘点
    DataGrid *dbgrid1;
    PanelStatusBar *sb1;        // 总数量, n, 总金额, n
    PictureView *image88;
    QMenu *PopupMenu1;
    QAction *N1;                // 删除一条记录

    // Whether the totals of the last 查询 are still being worked out.
    bool totalsPending() const;

signals:
    // The totals of the last 查询 are in the status bar.
    void totalsShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void BitBtn38Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn39Click();
    void BitBtn51Click();
    void BitBtn73Click();
    void N1Click();
    void dbgrid1CellClick();
    // The list and its totals for a search text and a warehouse ("所有": every one).
    void query(const QString &search, const QString &warehouse);
    // The list read again after a change made here; the totals wait for 查询.
    void reopenAt(int row);
    void showTotals(const std::optional<QVariantList> &row);
    void totalsFailed(const AppError &error);
    // The two total panels, and why they show what they show (a tooltip).
    void setTotals(const QString &quantity, const QString &value, const QString &why = {});

    bool m_shown = false;
    BackgroundQuery *m_totals;   // the totals of the last 查询, on a connection of its own
};

// The stock view while it is open; null otherwise.
extern TFormkccxr *Formkccxr;

// Stock rows drawn by their stored status: "过量" green, "不足" red, others black.
DataGrid::RowTextColour StockStatusColour();
