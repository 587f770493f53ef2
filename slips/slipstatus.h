#pragma once

#include "platform/ui/datagrid.h"
#include "slips/docfilter.h"
#include "slips/slipreturn.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class DataSet;
class PictureView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class SlipFlagDialog;

// What one status window of the stored slips shows and sets.
struct SlipStatusKind
{
    QString caption;                    // "业务结束状态查询(产品归还管理)"
    QString dateLabel;                  // "租赁日期从"
    QString flagLabel;                  // "是否结束": the filter of the flag
    SlipFlag flag = SlipFlag::Ended;    // the flag set, filtered and shown red when "是"
    QString setCaption;                 // "结束状态设置"
    QString detailGroup;                // "业务单明细列表(归还明细)"
    QList<DataGrid::Column> headerColumns, lineColumns, feeColumns;
    bool footers = false;               // sums under the grids
    // The dialog that asks for the flag (TFormsfjsts ...), owned by the window.
    std::function<SlipFlagDialog *(QWidget *owner)> flagDialog;
};

// A read-only column of the status lists; a Text footer reads "合计:".
DataGrid::Column StatusColumn(const char *field, const QString &title, int width,
                              DataGrid::Footer footer = DataGrid::Footer::None);

// The status windows of the stored slips: a filter bar (customer, dates,
// number, the flag), the slip grid dbgrid3 with a tick per slip kept on this
// PC, and the lines (DBGrid2, with the picture of the clicked line's goods)
// and fees (DBGridEh1) of the slip clicked last. The flag of the ticked slips
// is set through the kind's dialog, all in one transaction. Both dates are
// required and checked before anything is written.
//
// Commands that find no slip to work on end silently.
class SlipStatusList : public QWidget, public DocumentFilter
{
    Q_OBJECT

public:
    ~SlipStatusList() override;

    QGroupBox *GroupBox1;           // 查询条件
    QComboBox *ComboBox1;           // the flag: "所有", "是", "否"
    QCheckBox *cbxz;                // 全选
    QPushButton *spSkinButton5;     // 查询
    QPushButton *spSkinButton2;     // sets the flag of the ticked slips
    QPushButton *spSkinButton3;     // 导出汇总
    QPushButton *spSkinButton7;     // 导出明细
    QPushButton *spSkinButton4;     // 返回
    QGroupBox *GroupBox2;           // 出库单汇总列表
    DataGrid *dbgrid3;
    QGroupBox *GroupBox3;           // the detail group
    QTabWidget *pg1;
    DataGrid *DBGrid2;
    QGroupBox *GroupBox4;           // 商品图片
    PictureView *image88;
    DataGrid *DBGridEh1;

    // The query of the filters (the hidden BitBtn1).
    void BitBtn1Click();

protected:
    SlipStatusList(const SlipStatusKind &kind, QWidget *parent);

    // The second row of the filter bar, after the flag, and the row of
    // commands, for the kind's own fields and buttons.
    QHBoxLayout *statusFilters() const { return m_statusFilters; }
    QHBoxLayout *commands() const { return m_commands; }

    // The kind's conditions after the flag's, before the order.
    virtual void restrictStatus(DataSet &headers) const;
    // Before the lines of a slip clicked or listed first are loaded.
    virtual void showingSlip(const DataSet &headers);
    virtual void exportGrid(DataGrid *grid) = 0;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    bool hasHeaderRow() const;
    // The dates of the filter, checked: an empty or wrong date throws AppError.
    void checkDates() const;
    // The listed slips ticked on this PC, in list order: their numbers, or their iids.
    QStringList tickedNumbers(const QString &putBack) const;
    QList<qlonglong> tickedIids() const;
    void loadDetails(const QString &number);
    void setFooters(bool active);

private:
    void FormShow();
    void query();
    void dbgrid3CellClick();
    void cbxzClick();
    void setTicks(bool ticked);
    void spSkinButton2Click();
    QString askFlag();

    SlipStatusKind m_kind;
    QHBoxLayout *m_statusFilters;
    QHBoxLayout *m_commands;
    bool m_shown = false;
};
