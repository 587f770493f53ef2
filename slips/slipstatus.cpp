#include "slips/slipstatus.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/dckhtqb.h"
#include "masterdata/goodspicture.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/dialogs.h"
#include "slips/flagdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString All = QStringLiteral("所有");
const QString Tick = QStringLiteral("sfxz");

DataGrid *statusGrid(QWidget *parent, const char *name, const QList<DataGrid::Column> &columns, DataSet *data)
{
    auto *grid = new DataGrid(parent);
    grid->setObjectName(name);
    QFont font = grid->font();
    font.setPixelSize(12);
    grid->setFont(font);
    grid->setColumns(columns);
    grid->setDataSet(data);
    grid->setRowSelect(true);
    return grid;
}

}

DataGrid::Column StatusColumn(const char *field, const QString &title, int width, DataGrid::Footer footer)
{
    return {.field = field, .title = title, .width = width, .readOnly = true, .footer = footer,
            .footerText = footer == DataGrid::Footer::Text ? QStringLiteral("合计:") : QString()};
}

SlipStatusList::SlipStatusList(const SlipStatusKind &kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.caption);
    DataSet *headers = dbhouse->qckhzcx;
    headers->setLocalFields({Tick});

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, GroupBox1);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    createFilter(
        GroupBox1,
        [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
            return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
        },
        "khmc");
    Edit5->hide();
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->addItems({All, QStringLiteral("是"), QStringLiteral("否")});
    cbxz = new QCheckBox(QStringLiteral("全选"), GroupBox1);
    cbxz->setObjectName("cbxz");
    spSkinButton5 = button("spSkinButton5", QStringLiteral("查询"));
    spSkinButton2 = button("spSkinButton2", kind.setCaption);
    spSkinButton3 = button("spSkinButton3", QStringLiteral("导出汇总"));
    spSkinButton7 = button("spSkinButton7", QStringLiteral("导出明细"));
    spSkinButton4 = button("spSkinButton4", QStringLiteral("返回"));

    auto *filters = new QGridLayout(GroupBox1);
    const auto field = [filters](int row, int column, const QString &caption, QWidget *edit, QWidget *picker) {
        filters->addWidget(new QLabel(caption, edit->parentWidget()), row, column, Qt::AlignRight);
        auto *line = new QHBoxLayout;
        line->addWidget(edit, 1);
        if (picker)
            line->addWidget(picker);
        filters->addLayout(line, row, column + 1);
    };
    field(0, 0, QStringLiteral("客户编号或名称"), Edit4, BitBtn4);
    field(0, 2, kind.dateLabel, Edit2, BitBtn2);
    field(0, 4, QStringLiteral("到"), Edit3, BitBtn3);
    field(1, 0, QStringLiteral("业务单号"), Edit1, nullptr);
    field(1, 2, kind.flagLabel, ComboBox1, nullptr);
    m_statusFilters = new QHBoxLayout;
    m_statusFilters->addStretch(1);
    m_statusFilters->addWidget(cbxz);
    filters->addLayout(m_statusFilters, 1, 4, 1, 2);
    m_commands = new QHBoxLayout;
    for (QPushButton *command : {spSkinButton5, spSkinButton2, spSkinButton3, spSkinButton7})
        m_commands->addWidget(command);
    m_commands->addStretch(1);
    m_commands->addWidget(spSkinButton4);
    filters->addLayout(m_commands, 2, 0, 1, 6);

    GroupBox2 = new QGroupBox(QStringLiteral("出库单汇总列表"), this);
    GroupBox2->setObjectName("GroupBox2");
    dbgrid3 = statusGrid(GroupBox2, "dbgrid3", kind.headerColumns, headers);
    (new QVBoxLayout(GroupBox2))->addWidget(dbgrid3);

    GroupBox3 = new QGroupBox(kind.detailGroup, this);
    GroupBox3->setObjectName("GroupBox3");
    pg1 = new QTabWidget(GroupBox3);
    pg1->setObjectName("pg1");
    auto *linesPage = new QWidget(pg1);
    linesPage->setObjectName("TabSheet1");
    DBGrid2 = statusGrid(linesPage, "DBGrid2", kind.lineColumns, dbhouse->qckmxcx);
    GroupBox4 = static_cast<QGroupBox *>(
        GoodsPictureBox(QStringLiteral("商品图片(点击左边一行商品记录会显示出图片)"), image88, linesPage));
    GroupBox4->setObjectName("GroupBox4");
    auto *linesLayout = new QHBoxLayout(linesPage);
    linesLayout->addWidget(DBGrid2, 1);
    linesLayout->addWidget(GroupBox4);
    pg1->addTab(linesPage, QStringLiteral("业务单明细记录"));
    auto *feesPage = new QWidget(pg1);
    feesPage->setObjectName("TabSheet2");
    DBGridEh1 = statusGrid(feesPage, "DBGridEh1", kind.feeColumns, dbhouse->qqt);
    DBGridEh1->setWheelMovesRows(false);
    (new QVBoxLayout(feesPage))->addWidget(DBGridEh1);
    pg1->addTab(feesPage, QStringLiteral("其他费用"));
    (new QVBoxLayout(GroupBox3))->addWidget(pg1);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(GroupBox2);
    split->addWidget(GroupBox3);
    split->setSizes({400, 300});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(split, 1);

    connect(spSkinButton5, &QPushButton::clicked, this, &SlipStatusList::BitBtn1Click);
    connect(dbgrid3, &DataGrid::cellClicked, this, &SlipStatusList::dbgrid3CellClick);
    // A tick is this PC's own: its post writes nothing to the shared table.
    connect(dbgrid3, &DataGrid::checkBoxToggled, this, [this] { dbgrid3->postRow(); });
    connect(cbxz, &QCheckBox::clicked, this, &SlipStatusList::cbxzClick);
    connect(spSkinButton2, &QPushButton::clicked, this, &SlipStatusList::spSkinButton2Click);
    connect(spSkinButton3, &QPushButton::clicked, this, [this] { exportGrid(dbgrid3); });
    connect(spSkinButton7, &QPushButton::clicked, this, [this] { exportGrid(DBGrid2); });
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
}

SlipStatusList::~SlipStatusList() = default;

void SlipStatusList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FirstShow(event, m_shown))
        FormShow();
}

void SlipStatusList::closeEvent(QCloseEvent *event)
{
    setFooters(false);
    for (DataSet *data : {dbhouse->qckmxcx, dbhouse->qckhzcx, dbhouse->qqt})
        data->close();
    QWidget::closeEvent(event);
}

// Opens on the slips of the last 180 days.
void SlipStatusList::FormShow()
{
    const QDate today = Clock::today();
    Edit2->setText(today.addDays(-180).toString("yyyy-MM-dd"));
    Edit3->setText(today.toString("yyyy-MM-dd"));
    BitBtn1Click();
}

void SlipStatusList::setFooters(bool active)
{
    for (DataGrid *grid : {dbgrid3, DBGrid2, DBGridEh1})
        grid->setFootersActive(active && m_kind.footers);
}

bool SlipStatusList::hasHeaderRow() const
{
    const DataSet &headers = *dbhouse->qckhzcx;
    return headers.isActive() && !headers.isEmpty();
}

void SlipStatusList::checkDates() const
{
    if (Edit2->text().trimmed().isEmpty() || Edit3->text().trimmed().isEmpty())
        throw AppError(QStringLiteral("请输入查询的起止日期！"));
    DateBound(Edit2->text(), false);
    DateBound(Edit3->text(), true);
}

void SlipStatusList::BitBtn1Click()
{
    RunCommand(this, [this] { query(); });
}

void SlipStatusList::restrictStatus(DataSet &) const
{
}

void SlipStatusList::showingSlip(const DataSet &)
{
}

void SlipStatusList::query()
{
    checkDates();
    setFooters(false);
    DataSet &headers = *dbhouse->qckhzcx;
    headers.close();
    headers.setSql("select * from dd_ckhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )");
    const QString party = Edit4->text();
    headers.setParam("khbh", party + "%");
    headers.setParam("khmc", "%" + party + "%");
    headers.setParam("pyzjh", "%" + party + "%");
    restrictQuery(headers, "xsdh");
    if (ComboBox1->currentText() != All) {
        const QString column = FlagColumn(m_kind.flag);
        headers.addSql(QString(" and %1= :%1 ").arg(column));
        headers.setParam(column, ComboBox1->currentText());
    }
    restrictStatus(headers);
    headers.addSql(" order by xsdh ");
    headers.open();
    // What the table holds of sfxz is no tick of this PC.
    setTicks(false);
    if (!headers.isEmpty())
        showingSlip(headers);
    loadDetails(headers.text("xsdh"));
    setFooters(true);
}

void SlipStatusList::loadDetails(const QString &number)
{
    const bool footers = DBGrid2->footersActive();
    DBGrid2->setFootersActive(false);
    DBGridEh1->setFootersActive(false);
    DataSet &lines = *dbhouse->qckmxcx;
    lines.close();
    lines.setSql("select * from dd_ckmxb where xsdh= :xsdh order by iid ");
    lines.setParam("xsdh", number);
    lines.open();
    DataSet &fees = *dbhouse->qqt;
    fees.close();
    fees.setSql("select * from x_qtfyb where djh= :djh order by iid ");
    fees.setParam("djh", number);
    fees.open();
    DBGrid2->setFootersActive(footers);
    DBGridEh1->setFootersActive(footers);
}

// Only a click shows a slip's lines and fees; the keys and the wheel leave them.
void SlipStatusList::dbgrid3CellClick()
{
    if (!hasHeaderRow())
        return;
    SelectedDocNo = dbhouse->qckhzcx->text("xsdh");
    RunCommand(this, [this] {
        showingSlip(*dbhouse->qckhzcx);
        loadDetails(SelectedDocNo);
    });
}

void SlipStatusList::cbxzClick()
{
    if (!hasHeaderRow())
        return;
    dbgrid3->postRow();
    setTicks(cbxz->isChecked());
}

void SlipStatusList::setTicks(bool ticked)
{
    DataSet &headers = *dbhouse->qckhzcx;
    DataGrid::Freeze freeze(dbgrid3);
    for (int row = 0; row < headers.recordCount(); ++row) {
        headers.moveTo(row);
        headers.edit();
        headers.setValue(Tick, ticked);
        headers.post();
    }
    headers.first();
}

QStringList SlipStatusList::tickedNumbers(const QString &putBack) const
{
    const DataSet &headers = *dbhouse->qckhzcx;
    QStringList numbers;
    for (int row = 0; row < headers.recordCount(); ++row)
        if (headers.value(row, Tick).toBool() && headers.value(row, "sfzdrk").toString() == putBack)
            numbers << headers.value(row, "xsdh").toString();
    return numbers;
}

QList<qlonglong> SlipStatusList::tickedIids() const
{
    const DataSet &headers = *dbhouse->qckhzcx;
    QList<qlonglong> iids;
    for (int row = 0; row < headers.recordCount(); ++row)
        if (headers.value(row, Tick).toBool())
            iids << headers.value(row, "iid").toLongLong();
    return iids;
}

// The value chosen in the flag dialog; empty when cancelled or none chosen.
QString SlipStatusList::askFlag()
{
    const std::unique_ptr<SlipFlagDialog> dialog(m_kind.flagDialog(this));
    if (dialog->exec() != SlipFlagDialog::Confirmed)
        return {};
    if (dialog->ComboBox1->currentIndex() < 0) {
        Dialogs::message(m_kind.flagLabel + QStringLiteral("不能为空！"), this);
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
    RunCommand(this, [this, &value] {
        dbgrid3->postRow();
        checkDates();
        SetSlipFlag(dbhouse->adoconn, m_kind.flag, value, tickedIids());
        dbhouse->qckhzcx->first();
        query();
    });
}
