/*
 * Lists the stock rows of dd_kcb that match a search text and writes an upper and a lower limit to
 * one or several of them. The rows sit in the shared data set dbhouse->qbj, and the ticks are
 * local values in its sfxz column. A query fills the set and clears the ticks. The two setting
 * buttons post the grid, note the iids, ask for the limits through TFormkjts and pass both to
 * storeLimits(), which writes, requeries and puts the ticks back.
 */
#include "stock/kjxx.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "core/numberkinds.h"
#include "masterdata/command.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"
#include "stock/kccxr.h"
#include "stock/kjts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QVBoxLayout>

TFormkjxx *Formkjxx = nullptr;

namespace {

const QString Tick = QStringLiteral("sfxz");

}

TFormkjxx::TFormkjxx(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("库存上下线设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // A QPushButton in a QDialog is auto-default unless told otherwise, and Enter in the
        // search field could then click one.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("单个设置库存上下限"));
    BitBtn3 = button("BitBtn3", QStringLiteral("批量设置库存上下限"));
    BitBtn4 = button("BitBtn4", QStringLiteral("返回"));
    cb1 = new QCheckBox(QStringLiteral("全选"), this);
    cb1->setObjectName("cb1");

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName("DBGrid2");
    auto column = [](const char *field, const QString &title, int width, const QString &format = {}) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true,
                                .displayFormat = format};
    };
    // A goods stocked in several warehouses is listed once in each: the
    // warehouse tells the rows apart.
    DBGrid2->setColumns({{.field = Tick, .title = QStringLiteral("选择"), .width = 40, .checkBox = true},
                         column("spbh", QStringLiteral("商品编号"), 90),
                         column("spmc", QStringLiteral("商品名称"), 150),
                         column("xhgg", QStringLiteral("型号规格"), 100),
                         column("dw", QStringLiteral("单位"), 50),
                         column("ckmc", QStringLiteral("仓库名称"), 100),
                         column("kcsl", QStringLiteral("库存数量"), 80),
                         column("sx", QStringLiteral("上限(单个)"), 80),
                         column("xx", QStringLiteral("下限(单个)"), 80)});
    DBGrid2->setDataSet(dbhouse->qbj);
    DBGrid2->setRowSelect(true);
    DBGrid2->setRowTextColour(StockStatusColour());

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("商品编号或名称或型号"), conditions));
    row->addWidget(Edit1, 1);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        row->addWidget(b);
    row->addWidget(cb1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(DBGrid2, 1);
    resize(1000, 600);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormkjxx::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormkjxx::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormkjxx::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    connect(cb1, &QCheckBox::clicked, this, &TFormkjxx::cb1Click);
    // A tick is this PC's own: its post writes nothing to the shared table.
    connect(DBGrid2, &DataGrid::checkBoxToggled, this, [this] { DBGrid2->postRow(); });

    Formkjxx = this;
}

TFormkjxx::~TFormkjxx()
{
    if (Formkjxx == this)
        Formkjxx = nullptr;
}

void TFormkjxx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    // The opening list comes from the same slot as 查询: with Edit1 empty its patterns are "%%" and
    // "%", which match any non-null text.
    if (FirstShow(event, m_shown))
        BitBtn1Click();
}

void TFormkjxx::done(int result)
{
    // accept() and reject() both end in done(), so this one place closes the data set for 返回 and
    // the title bar's close button alike.
    dbhouse->qbj->close();
    QDialog::done(result);
}

bool TFormkjxx::hasRows() const
{
    // A closed set counts as having no rows, for example when a query failed between close() and
    // open().
    return dbhouse->qbj->isActive() && !dbhouse->qbj->isEmpty();
}

QList<qlonglong> TFormkjxx::tickedIids() const
{
    // Reads by row index through a const reference, so the current record, which askLimits() takes
    // its presets from, does not move.
    const DataSet &qbj = *dbhouse->qbj;
    QList<qlonglong> iids;
    for (int row = 0; row < qbj.recordCount(); ++row)
        if (qbj.value(row, Tick).toBool())
            iids << qbj.value(row, "iid").toLongLong();
    return iids;
}

// 查询
void TFormkjxx::BitBtn1Click()
{
    // setChecked() emits no clicked signal, so this resets the box to match the unticked new list
    // without running cb1Click().
    cb1->setChecked(false);
    RunCommand(this, [this] {
        DataSet &qbj = *dbhouse->qbj;
        qbj.close();
        qbj.setSql("select * from dd_kcb where spmc like :spmc or xhgg like :xhgg or spbh like :spbh ");
        qbj.addSql(" order by spbh, spmc,xhgg ");
        // Name and model match anywhere, the code only from its start: "12" finds the name "A12"
        // and the code "120", but not the code "A12".
        qbj.setParam("spmc", "%" + Edit1->text() + "%");
        qbj.setParam("xhgg", "%" + Edit1->text() + "%");
        qbj.setParam("spbh", Edit1->text() + "%");
        qbj.open();
        // What the table holds of sfxz is no tick of this PC.
        qbj.setLocalValues(Tick, false);
    });
}

// 全选
void TFormkjxx::cb1Click(bool checked)
{
    if (!hasRows())
        return;
    DBGrid2->postRow();
    // Overwrites the tick of each loaded row, so unticking 全选 also clears ticks that were set one
    // by one.
    dbhouse->qbj->setLocalValues(Tick, checked);
    dbhouse->qbj->first();
}

std::optional<std::pair<double, double>> TFormkjxx::askLimits()
{
    // The presets come from the current record even for a batch: with three rows ticked, the
    // prompt shows the limits of the row the cursor is on, and the typed pair then goes to all
    // three.
    const DataSet &qbj = *dbhouse->qbj;
    TFormkjts prompt(this);
    prompt.Edit1->setText(FloatToStr(qbj.number("sx")));
    prompt.Edit2->setText(FloatToStr(qbj.number("xx")));
    if (prompt.exec() != TFormkjts::Confirmed)
        return std::nullopt;
    // Checks the upper limit, then the lower, and stops at the first refusal. The prompt has
    // already ended by then, so nothing is stored and the operator has to start again from the
    // button.
    for (const auto &[field, caption] : {std::pair{prompt.Edit1, QStringLiteral("库存上限")},
                                         std::pair{prompt.Edit2, QStringLiteral("库存下限")}}) {
        // An empty limit is no number here.
        const QString refusal = field->text().trimmed().isEmpty()
                                    ? caption + QStringLiteral("不是有效的数字！")
                                    : NumberRefusal(NumberKind::Quantity, caption, field->text());
        if (!refusal.isEmpty()) {
            Dialogs::message(refusal, this);
            return std::nullopt;
        }
    }
    // The dereferences below count on StrToFloat() accepting whatever NumberRefusal() let through;
    // keep the two in step.
    const std::optional<double> upper = StrToFloat(prompt.Edit1->text());
    const std::optional<double> lower = StrToFloat(prompt.Edit2->text());
    return std::make_pair(*upper, *lower);
}

void TFormkjxx::storeLimits(const QList<qlonglong> &iids, const std::pair<double, double> &limits)
{
    // The arguments are captured by reference, which needs RunCommand() to run the body before it
    // returns.
    RunCommand(this, [this, &iids, &limits] {
        StockRows::setLimits(dbhouse->adoconn, iids, limits.first, limits.second);
        // Collected before requery(), because reloading replaces the rows that carry the ticks.
        // They are matched back by iid, not by position: if row 7 was third and is now fifth, it
        // is still the one ticked, and an iid no longer listed is passed over.
        const QList<qlonglong> ticked = tickedIids();
        const QSet<qlonglong> keep(ticked.cbegin(), ticked.cend());
        DataSet &qbj = *dbhouse->qbj;
        qbj.requery();
        qbj.setLocalValues(Tick, [&qbj, &keep](int row) { return keep.contains(qbj.value(row, "iid").toLongLong()); });
        // The cursor goes back to the top, so a following 单个设置 looks at the first row's tick, not
        // at that of the row just written.
        qbj.first();
    });
}

// 单个设置库存上下限
void TFormkjxx::BitBtn2Click()
{
    if (!hasRows())
        return;
    DBGrid2->postRow();
    // Only the current row counts here: it must be ticked itself, and ticks on other rows neither
    // help nor receive the limits.
    if (!dbhouse->qbj->boolean(Tick))
        return Dialogs::message(QStringLiteral("请先钩选一条记录！"), this);
    const qlonglong iid = dbhouse->qbj->integer("iid");
    if (const auto limits = askLimits())
        storeLimits({iid}, *limits);
}

// 批量设置库存上下限
void TFormkjxx::BitBtn3Click()
{
    if (!hasRows())
        return;
    DBGrid2->postRow();
    // The rows to write are fixed before the prompt opens; the limits go to exactly this list.
    const QList<qlonglong> ticked = tickedIids();
    if (ticked.isEmpty())
        return Dialogs::message(QStringLiteral("至少要钩选一条记录！"), this);
    if (const auto limits = askLimits())
        storeLimits(ticked, *limits);
}
