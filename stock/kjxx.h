#pragma once

#include <QDialog>
#include <QList>

#include <optional>
#include <utility>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QPushButton;

// "库存上下线设置": the upper and lower limits of stock rows, with the status
// the database stores for each row's quantity at that moment. The operator
// lists rows by a search text, ticks them and sets the limits of the current
// ticked row or of every ticked one. The ticks are this PC's own: they live
// in the loaded rows of qbj, never in the shared table.
class TFormkjxx : public QDialog
{
    Q_OBJECT

public:
    explicit TFormkjxx(QWidget *owner = nullptr);
    ~TFormkjxx() override;

    QLineEdit *Edit1;        // 商品编号或名称或型号
    QPushButton *BitBtn1;    // 查询
    QPushButton *BitBtn2;    // 单个设置库存上下限
    QPushButton *BitBtn3;    // 批量设置库存上下限
    QPushButton *BitBtn4;    // 返回
    QCheckBox *cb1;          // 全选
    DataGrid *DBGrid2;

protected:
    void showEvent(QShowEvent *event) override;
    // Closing closes the list.
    void done(int result) override;

private:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void cb1Click(bool checked);
    bool hasRows() const;
    QList<qlonglong> tickedIids() const;
    // The limits typed in the prompt, preset from the current row; none when
    // cancelled or when one is not a number (the operator is told).
    std::optional<std::pair<double, double>> askLimits();
    // Sets the limits of the rows, then lists them again with this PC's ticks kept.
    void storeLimits(const QList<qlonglong> &iids, const std::pair<double, double> &limits);

    bool m_shown = false;
};

// The window while the stock view holds it; null otherwise.
extern TFormkjxx *Formkjxx;
