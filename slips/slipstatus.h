#pragma once

#include "documents/docbrowser.h"
#include "slips/slipreturn.h"

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class SlipFlagDialog;

// What one status window of the stored slips shows and sets.
struct SlipStatusKind
{
    DocumentListKind list;              // captions, grids, filter (dates required)
    QString flagLabel;                  // "是否结束": the filter of the flag
    SlipFlag flag = SlipFlag::Ended;    // the flag set, filtered and shown red when "是"
    QString setCaption;                 // "结束状态设置"
    // The dialog that asks for the flag (TFormsfjsts ...), owned by the window.
    std::function<SlipFlagDialog *(QWidget *owner)> flagDialog;
};

// The slip grid, lines and fees of a status window, over the data module's
// qckhzcx, qckmxcx and qqt; columns read-only unless `editable`.
DocumentListKind SlipStatusListKind(const QString &caption, const QString &detailGroup,
                                    const QString &dateCaption);
// A read-only column of the status lists; a Text footer reads "合计:".
DataGrid::Column StatusColumn(const char *field, const QString &title, int width,
                              DataGrid::Footer footer = DataGrid::Footer::None);

// The status windows of the stored slips: the browsing list of slips with
// the flag among the filters (ComboBox1), a tick per slip kept on this PC
// (全选 cbxz), slips whose flag is "是" in red, and spSkinButton2 setting the
// flag of the ticked slips through the kind's dialog, all in one transaction.
// Both dates are required and checked before anything is written.
class SlipStatusList : public DocumentBrowser
{
    Q_OBJECT

public:
    ~SlipStatusList() override;

    QComboBox *ComboBox1;           // the flag: "所有", "是", "否"
    QCheckBox *cbxz;                // 全选
    QPushButton *spSkinButton2;     // sets the flag of the ticked slips

protected:
    SlipStatusList(const SlipStatusKind &kind, QWidget *parent);

    // The second row of the filter bar after the flag, for the kind's own fields.
    QHBoxLayout *statusFilters() const { return m_statusFilters; }

    void restrictHeaders(DataSet &headers) override;
    // The kind's conditions after the flag's.
    virtual void restrictStatus(DataSet &headers) const;
    void beforeLines(const QString &number) override;
    // Before the lines of a slip listed first or clicked load.
    virtual void showingSlip(const DataSet &headers);

    // The dates of the filter, checked: an empty or wrong date throws AppError.
    void checkDates() const;
    // The listed slips ticked on this PC whose put-back flag is `putBack`
    // (any, when null), in list order.
    QStringList tickedNumbers(const QString &putBack = QString()) const;

private:
    void cbxzClick();
    void spSkinButton2Click();
    QString askFlag();

    SlipStatusKind m_status;
    QHBoxLayout *m_statusFilters;
    bool m_freshList = false;
};
