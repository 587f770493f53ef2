/*
 * Lets the operator pick one or several goods from the shared dataset dbhouse->qspcx, which the
 * caller fills before opening the lookup. The set m_ticked, keyed by spbh, is the record of what
 * is ticked; the sfxz field in the rows only displays it. A tick made in the grid is first posted
 * and copied into the set by storePendingTick(), and applyTicks() writes the set back to the rows.
 * Code that reads the set or refills the list therefore stores the pending tick first, unless it
 * discards all ticks, and applies the ticks again after refilling.
 */
#include "masterdata/dcsptqb.h"

#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormdcsptqb *Formdcsptqb = nullptr;

namespace {

const QString Tick = QStringLiteral("sfxz");

}

TFormdcsptqb::TFormdcsptqb(QWidget *owner)
    : MasterLookupDialog(QStringLiteral("商品资料查询"), QStringLiteral("输入商品编号名称或助记符"),
                         QStringLiteral("选择"), dbhouse->qspcx, "dd_spmcb", "jf_qybsp", owner)
{
    // The whole-box flag goes with the tick: neither is the shared table's business.
    data().setLocalFields({Tick, "sfzx"});
    // A category's goods too are read a screen at a time.
    data().setPageRows(DataGrid::ScreenRows);

    // These public members are other names for widgets the base class supplies; of the controls
    // named here, only cb1 is created in this constructor.
    BitBtn5 = chooseButton();
    BitBtn5->setObjectName("BitBtn5");
    BitBtn6 = cancelButton();
    BitBtn6->setObjectName("BitBtn6");
    Edit1 = searchEdit();
    Edit1->setObjectName("Edit1");
    BitBtn7 = searchButton();
    BitBtn7->setObjectName("BitBtn7");
    BitBtn8 = expandButton;
    BitBtn8->setObjectName("BitBtn8");
    BitBtn3 = collapseButton;
    BitBtn3->setObjectName("BitBtn3");
    cb1 = new QCheckBox(QStringLiteral("全选"), this);
    cb1->setObjectName("cb1");
    searchRow()->addWidget(cb1);
    dbgrid3 = grid();

    addRightPanel(GoodsPictureBox(QStringLiteral("商品图片(点击左边一行商品记录会显示出图片)"), image88, this));

    auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    // The tick is the one column open to editing; the column helper makes the goods data
    // read-only.
    dbgrid3->setColumns({{.field = Tick, .title = QStringLiteral("选择 "), .width = 40, .checkBox = true},
                         column("spbh", QStringLiteral("商品编号"), 80),
                         column("spmc", QStringLiteral("商品名称"), 150),
                         column("xhgg", QStringLiteral("型号规格 "), 100),
                         column("dw", QStringLiteral("单位"), 50),
                         column("jhdj", QStringLiteral("单个进货价"), 80),
                         column("xsdj", QStringLiteral("租赁价"), 70),
                         column("bzsm", QStringLiteral("备注说明"), 150)});
    // Wide enough for every column of the list beside the tree and the picture.
    resize(1280, 600);

    // clicked is emitted for the operator's clicks but not for setChecked(), so search() can reset
    // the box without running cb1Click().
    connect(cb1, &QCheckBox::clicked, this, &TFormdcsptqb::cb1Click);
    connect(dbgrid3, &DataGrid::cellClicked, this, [this] { ShowCurrentGoodsPicture(image88, data(), this); });
    connect(dbgrid3, &DataGrid::checkBoxToggled, this, &TFormdcsptqb::storePendingTick);

    Formdcsptqb = this;
}

TFormdcsptqb::~TFormdcsptqb()
{
    if (Formdcsptqb == this)
        Formdcsptqb = nullptr;
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored, and leave the ticks alone. On the first show m_ticked is normally empty, so applying
// it unticks every row.
void TFormdcsptqb::showEvent(QShowEvent *event)
{
    MasterLookupDialog::showEvent(event);
    // What the caller's statement read of sfxz is no tick of this pick.
    if (!event->spontaneous())
        RunCommand(this, [this] { applyTicks(); });
}

// The current row's tick as the operator left it, taken into the codes ticked.
void TFormdcsptqb::storePendingTick()
{
    DataSet &qspcx = data();
    // Outside Edit and Insert nothing is pending and m_ticked is already up to date.
    const DataSet::State state = qspcx.state();
    if (state != DataSet::State::Edit && state != DataSet::State::Insert)
        return;
    try {
        qspcx.post();
    } catch (const AppError &) {
        // A tick that cannot be posted is dropped, and m_ticked keeps what it held for this goods
        // item.
        qspcx.cancel();
        return;
    }
    keepTick(qspcx.text("spbh"), qspcx.boolean(Tick));
}

void TFormdcsptqb::keepTick(const QString &code, bool ticked)
{
    if (ticked)
        m_ticked.insert(code);
    else
        m_ticked.remove(code);
}

void TFormdcsptqb::setTick(bool ticked)
{
    DataSet &qspcx = data();
    // The set is updated even when the row already shows the wanted value; only the edit and post
    // are skipped then.
    keepTick(qspcx.text("spbh"), ticked);
    if (qspcx.boolean(Tick) == ticked)
        return;
    qspcx.edit();
    qspcx.setValue(Tick, ticked);
    qspcx.post();
}

// The listed goods are ticked exactly when their codes are in m_ticked: the
// rows read so far and those read as the operator scrolls on.
void TFormdcsptqb::applyTicks()
{
    DataSet &qspcx = data();
    if (!qspcx.isActive() || !qspcx.hasField(Tick) || !qspcx.hasField("spbh"))
        return;
    qspcx.setLocalValuesBy(Tick, "spbh", [this](const QVariant &code) { return m_ticked.contains(code.toString()); });
}

void TFormdcsptqb::search()
{
    cb1->setChecked(false);
    // Cleared before the query runs, so the old ticks are gone even if the search fails.
    m_ticked.clear();
    RunCommand(this, [this] {
        SearchGoods(Edit1->text());
        applyTicks();
    });
}

void TFormdcsptqb::treeClicked()
{
    // Must come before listSelected() refills the dataset, while the edited row is still the
    // current one. m_ticked is not cleared, so going back to an earlier category shows its ticks
    // again.
    storePendingTick();
    if (categories->listSelected(data(), "dd_spmcb"))
        applyTicks();
}

// Every listed goods item ticked or unticked: their codes are read by the
// database, the rows themselves only as the operator scrolls to them.
void TFormdcsptqb::cb1Click(bool checked)
{
    DataSet &qspcx = data();
    if (!qspcx.isActive() || qspcx.isEmpty())
        return;
    RunCommand(this, [&] {
        // Stored before the loop, since a pending tick taken in afterwards would override the new
        // state of its row. The loop touches listed codes only: with A ticked in another category
        // and B and C listed, ticking all gives A, B and C, and unticking all leaves A.
        storePendingTick();
        for (const QVariant &code : qspcx.valuesOf("spbh"))
            keepTick(code.toString(), checked);
        applyTicks();
        qspcx.first();
    });
}

void TFormdcsptqb::enterInGrid()
{
    DataSet &qspcx = data();
    if (qspcx.isActive() && !qspcx.isEmpty() && qspcx.hasField(Tick)) {
        // Ends an edit already open on the row before setTick() starts its own. Enter thus ticks
        // the current row and then chooses, adding to the earlier ticks instead of replacing them.
        storePendingTick();
        RunCommand(this, [this] { setTick(true); });
    }
    choose();
}

void TFormdcsptqb::choose()
{
    storePendingTick();
    chooseRowOrCancel();
}

QList<QVariantMap> TFormdcsptqb::tickedRows()
{
    storePendingTick();
    QList<QVariantMap> rows;
    const DataSet &qspcx = data();
    if (!qspcx.isActive() || !qspcx.hasField(Tick) || m_ticked.isEmpty())
        return rows;
    const QStringList fields = qspcx.fieldNames();
    // The walk ends at the last ticked goods item, unless some ticked one is
    // not listed now.
    QSet<QString> left = m_ticked;
    // With A and C ticked in a list of A, B, C, D, the walk stops after the third row and does not
    // ask for D. A ticked code that is not listed stays in left, so the walk goes to the end and
    // the result lacks that code.
    for (int row = 0; !left.isEmpty() && qspcx.hasRow(row); ++row) {
        if (!qspcx.value(row, Tick).toBool())
            continue;
        left.remove(qspcx.value(row, "spbh").toString());
        QVariantMap values;
        for (const QString &field : fields)
            values.insert(field, qspcx.value(row, field));
        rows.append(values);
    }
    return rows;
}

void SearchGoods(const QString &text)
{
    DataSet &qspcx = *dbhouse->qspcx;
    qspcx.close();
    // Set here as well as in the dialog's constructor, because callers run this search before a
    // dialog exists.
    qspcx.setPageRows(DataGrid::ScreenRows);
    qspcx.setSql("select * from dd_spmcb where spbh like :spbh or spmc like :spmc or pyzjh like :pyzjh or "
                 "xhgg like :xhgg  order by spbh,spmc ");
    // The text 12 becomes 12% for the code and %12% for name, pyzjh and model; an empty text
    // becomes a bare % or %%, which match any text.
    qspcx.setParam("spbh", text + "%");
    for (const char *field : {"spmc", "pyzjh", "xhgg"})
        qspcx.setParam(field, "%" + text + "%");
    qspcx.open();
}

LookupOutcome LookUpGoods(QWidget *owner, const GoodsLookupPreset &preset,
                          const std::function<void(const DataSet &)> &take)
{
    return SearchFirst(*dbhouse->qspcx, LookupRule::ShowAnyMatch, [&] {
        TFormdcsptqb dialog(owner);
        // The preset runs after the constructor has set the columns and before the dialog shows,
        // so it can still hide one.
        if (preset)
            preset(dialog);
        return dialog.exec();
    }, take);
}

GoodsPicks PickSeveralGoods(QWidget *owner, const GoodsLookupPreset &preset)
{
    GoodsPicks picks{LookupOutcome::NotTaken, {}};
    picks.outcome = SearchFirst(*dbhouse->qspcx, LookupRule::ShowAnyMatch, [&] {
        TFormdcsptqb dialog(owner);
        if (preset)
            preset(dialog);
        const int result = dialog.exec();
        // The rows are copied while the dialog lives, because m_ticked goes with it and qspcx is
        // closed after the lookup. That is why the function given to SearchFirst for taking the
        // row is empty.
        if (result == LookupDialog::Chosen)
            picks.rows = dialog.tickedRows();
        return result;
    }, [](const DataSet &) {});
    // Keeps the rule that Taken comes with at least one row. It also applies when goods were
    // ticked but none of them is in the list at the moment of choosing.
    if (picks.outcome == LookupOutcome::Taken && picks.rows.isEmpty()) {
        Dialogs::message(QStringLiteral("至少要钩先一条记录！"), owner);
        picks.outcome = LookupOutcome::NotTaken;
    }
    return picks;
}
