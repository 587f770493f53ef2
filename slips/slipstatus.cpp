/*
 * Shows stored slips in a browsing list with one status flag as an extra filter, and sets that
 * flag on the slips the operator ticked. SlipStatusListKind supplies the captions, SQL and data
 * module datasets to the DocumentBrowser base, and SlipStatusList adds its own widgets.
 * restrictHeaders narrows a query and marks the list as fresh, so the next beforeLines clears the
 * ticks. The ticks are local values in column sfxz of the shared dataset qckhzcx; the grid, the 全选
 * box and tickedNumbers all work on them there.
 */
#include "slips/slipstatus.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/dckhtqb.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "slips/flagdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const QString All = QStringLiteral("所有");
const QString Tick = QStringLiteral("sfxz");

}

DocumentListKind SlipStatusListKind(const QString &caption, const QString &detailGroup, const QString &dateCaption)
{
    DocumentListKind kind;
    kind.caption = caption;
    kind.partyLabel = QStringLiteral("客户编号或名称");
    kind.numberLabel = QStringLiteral("业务单号");
    kind.headerGroup = QStringLiteral("出库单汇总列表");
    kind.detailGroup = detailGroup;
    kind.linesPage = QStringLiteral("业务单明细记录");
    kind.headerExport = QStringLiteral("导出汇总");
    kind.numberField = "xsdh";
    kind.filter.numberPrefix = "CK";
    // The brackets hold the three party tests together. restrictHeaders appends conditions
    // starting with "and", which without the brackets would bind to the pyzjh test alone.
    kind.headerSql = "select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qckhzcx;
    kind.lines = dbhouse->qckmxcx;
    kind.linesSql = "select * from dd_ckmxb where xsdh= :xsdh order by iid ";
    kind.linesParam = "xsdh";
    kind.fees = dbhouse->qqt;
    // Fee rows carry the slip number in djh, not xsdh, so the parameter has another name than that
    // of the lines.
    kind.feesSql = "select * from x_qtfyb where djh= :djh order by iid ";
    kind.feesParam = "djh";
    kind.lookUpParty = [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
        return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
    };
    kind.partyName = "khmc";
    kind.filter.dateCaption = dateCaption;
    kind.filter.remark = false;
    kind.filter.requiredDates = true;
    return kind;
}

DataGrid::Column StatusColumn(const char *field, const QString &title, int width, DataGrid::Footer footer)
{
    return {.field = field, .title = title, .width = width, .readOnly = true, .footer = footer,
            .footerText = footer == DataGrid::Footer::Text ? QStringLiteral("合计:") : QString()};
}

// The base is built first, so its group box, grid and buttons exist when used here. m_status is a
// copy, because the flag and the dialog factory are needed long after construction.
SlipStatusList::SlipStatusList(const SlipStatusKind &kind, QWidget *parent)
    : DocumentBrowser(kind.list, parent)
    , m_status(kind)
{
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({All, QStringLiteral("是"), QStringLiteral("否")});
    cbxz = new QCheckBox(QStringLiteral("全选"), GroupBox1);
    cbxz->setObjectName("cbxz");
    spSkinButton2 = command("spSkinButton2", kind.setCaption);
    filterGrid->addWidget(new QLabel(kind.flagLabel, GroupBox1), 1, 2, Qt::AlignRight);
    filterGrid->addWidget(ComboBox1, 1, 3);
    m_statusFilters = new QHBoxLayout;
    m_statusFilters->addStretch(1);
    m_statusFilters->addWidget(cbxz);
    filterGrid->addLayout(m_statusFilters, 1, 4, 1, 2);
    placeCommands({spSkinButton5, spSkinButton2, spSkinButton3, spSkinButton7, spSkinButton4});

    const QString flag = FlagColumn(kind.flag);
    dbgrid3->setRowTextColour(DataGrid::colourByValue(flag, {{QStringLiteral("是"), QColor(255, 0, 0)}}));

    // A tick is this PC's own: its post writes nothing to the shared table.
    connect(dbgrid3, &DataGrid::checkBoxToggled, this, [this] { dbgrid3->postRow(); });
    // clicked reports the operator's own action only; a setChecked from code would not touch the
    // ticks.
    connect(cbxz, &QCheckBox::clicked, this, &SlipStatusList::cbxzClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &SlipStatusList::spSkinButton2Click);
}

SlipStatusList::~SlipStatusList() = default;

void SlipStatusList::checkDates() const
{
    // The results are dropped: both calls are made for the AppError they throw.
    DateBound(Edit2->text(), false);
    DateBound(Edit3->text(), true);
}

void SlipStatusList::restrictHeaders(DataSet &headers)
{
    m_freshList = true;
    if (ComboBox1->currentText() != All) {
        const QString column = FlagColumn(m_status.flag);
        // Both %1 are replaced, so a column c gives " and c= :c "; the chosen text is bound as a
        // parameter. "所有" adds no condition.
        headers.addSql(QString(" and %1= :%1 ").arg(column));
        headers.setParam(column, ComboBox1->currentText());
    }
    restrictStatus(headers);
}

void SlipStatusList::restrictStatus(DataSet &) const
{
}

void SlipStatusList::beforeLines(const QString &)
{
    DataSet &headers = *dbhouse->qckhzcx;
    // What the table holds of sfxz is no tick of this PC.
    if (m_freshList) {
        m_freshList = false;
        headers.setLocalValues(Tick, false);
    }
    showingSlip(headers);
}

void SlipStatusList::showingSlip(const DataSet &)
{
}

void SlipStatusList::cbxzClick()
{
    if (!hasHeaderRow())
        return;
    // An edit still open in the grid is posted before every row gets the new value.
    dbgrid3->postRow();
    dbhouse->qckhzcx->setLocalValues(Tick, cbxz->isChecked());
    dbhouse->qckhzcx->first();
}

QStringList SlipStatusList::tickedNumbers(const QString &putBack) const
{
    const DataSet &headers = *dbhouse->qckhzcx;
    QStringList numbers;
    // Rows are read by index, which leaves the current row where it is. A null putBack skips the
    // second test; an empty but non-null one would still be compared.
    for (int row = 0; row < headers.recordCount(); ++row)
        if (headers.value(row, Tick).toBool()
            && (putBack.isNull() || headers.value(row, "sfzdrk").toString() == putBack))
            numbers << headers.value(row, "xsdh").toString();
    return numbers;
}

// The value chosen in the flag dialog; empty when cancelled or none chosen.
QString SlipStatusList::askFlag()
{
    // The dialog has this window as parent, yet is deleted on return; Qt then takes it off the
    // parent's list, so it is not deleted twice.
    const std::unique_ptr<SlipFlagDialog> dialog(m_status.flagDialog(this));
    if (dialog->exec() != SlipFlagDialog::Confirmed)
        return {};
    if (dialog->ComboBox1->currentIndex() < 0) {
        Dialogs::message(m_status.flagLabel + QStringLiteral("不能为空！"), this);
        return {};
    }
    return dialog->ComboBox1->currentText();
}

void SlipStatusList::spSkinButton2Click()
{
    if (!hasHeaderRow())
        return;
    const QString value = askFlag();
    if (value.isEmpty())
        return;
    QStringList gone;
    RunCommand(this, [this, &value, &gone] {
        // The order matters: posting first makes the latest tick count, and checking the dates
        // before SetSlipFlag keeps a bad date from surfacing in query() when the flags are already
        // written.
        dbgrid3->postRow();
        checkDates();
        gone = SetSlipFlag(dbhouse->adoconn, m_status.flag, value, tickedNumbers());
        dbhouse->qckhzcx->first();
        query();
    });
    if (!gone.isEmpty())
        Dialogs::message(QStringLiteral("业务单%1已被其他电脑删除，没有设置。").arg(SlipNumbersText(gone)), this);
}
