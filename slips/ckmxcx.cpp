/*
 * Searches the stored slip lines by the filter fields and shows them in one grid that can be
 * exported. The constructor builds the window, the first show fills in the dates and runs the
 * first search, and later searches start from 查询. Everything works on the one data set
 * dbhouse->qckmxcx: query reopens it, the grid shows it, the export tests it and closeEvent closes
 * it. Footers are switched off before that data set closes and on again after it has opened.
 */
#include "slips/ckmxcx.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/dckhtqb.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormckmxcx *Formckmxcx = nullptr;

namespace {

QList<DataGrid::Column> lineColumns()
{
    using Footer = DataGrid::Footer;
    // Only a Footer::Text column gets the label 合计：, so it stands under the slip number while the
    // je column shows the sum itself.
    const auto column = [](const char *field, const QString &title, int width, Footer footer = Footer::None) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true, .footer = footer,
                                .footerText = footer == Footer::Text ? QStringLiteral("合计：") : QString()};
    };
    return {
        ShowDocNosWhole(column("xsdh", QStringLiteral("租赁单号"), 135, Footer::Text), "CK", 4),
        column("khbh", QStringLiteral("客户编号"), 80),
        column("khmc", QStringLiteral("客户名称"), 140),
        column("spbh", QStringLiteral("商品编号"), 80),
        column("spmc", QStringLiteral("商品名称"), 140),
        column("xhgg", QStringLiteral("型号规格"), 90),
        column("dw", QStringLiteral("单位"), 50),
        column("sl", QStringLiteral("租赁数量"), 70),
        column("dj", QStringLiteral("租赁单价"), 70),
        column("ts", QStringLiteral("租赁天数"), 70),
        column("je", QStringLiteral("金额"), 90, Footer::Sum),
        column("ckmc", QStringLiteral("仓库名称"), 80),
        column("drq", QStringLiteral("日期"), 120),
        column("czy", QStringLiteral("操作员"), 70),
        column("bzsm", QStringLiteral("备注"), 160),
    };
}

}

TFormckmxcx::TFormckmxcx()
{
    Formckmxcx = this;
    // Closing the window also deletes it, so it must be created with new, and the destructor below
    // then resets the global pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("租赁业务明细查询"));

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName("GroupBox1");
    Options options;
    options.dateCaption = QStringLiteral("日期从");
    options.numberAfterDates = true;
    options.numberPrefix = "CK";
    // The date and customer fields Edit2, Edit3 and Edit4 come from the DocumentFilter base. This
    // call therefore has to precede placeFilter, which lays the fields out, and the first query,
    // which reads them.
    createFilter(
        GroupBox1,
        [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
            return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
        },
        "khmc", options);
    Edit6 = new QLineEdit(GroupBox1);
    Edit6->setObjectName("Edit6");
    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, GroupBox1);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    spSkinButton5 = button("spSkinButton5", QStringLiteral("查询"));
    spSkinButton2 = button("spSkinButton2", QStringLiteral("导出Excel"));
    spSkinButton4 = button("spSkinButton4", QStringLiteral("返回"));

    auto *filters = new QGridLayout(GroupBox1);
    placeFilter(filters, 0, QStringLiteral("客户编号或名称"), QStringLiteral("租赁单号"));
    // The goods field takes the end of the filter's second row, so a change to what placeFilter
    // puts there must keep these two cells free.
    filters->addWidget(new QLabel(QStringLiteral("商品编号或名称或规格"), GroupBox1), 1, 4, Qt::AlignRight);
    filters->addWidget(Edit6, 1, 5);
    auto *commands = new QHBoxLayout;
    for (QPushButton *command : {spSkinButton5, spSkinButton2, spSkinButton4})
        commands->addWidget(command);
    commands->addStretch(1);
    filters->addLayout(commands, 2, 0, 1, 6);

    DBGrid2 = new DataGrid(this);
    DBGrid2->setObjectName("DBGrid2");
    DBGrid2->setColumns(lineColumns());
    // The data set belongs to the data module and outlives the window, which is why closeEvent
    // closes it and does not delete it.
    DBGrid2->setDataSet(dbhouse->qckmxcx);
    DBGrid2->setRowSelect(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(DBGrid2, 1);

    connect(spSkinButton5, &QPushButton::clicked, this, &TFormckmxcx::BitBtn1Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &TFormckmxcx::spSkinButton2Click);
    connect(spSkinButton4, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
}

TFormckmxcx::~TFormckmxcx()
{
    if (Formckmxcx == this)
        Formckmxcx = nullptr;
}

// Opens on the lines of the last 15 days.
void TFormckmxcx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows leave at this point, so the operator's filters and the rows found stay as they
    // were.
    if (!FirstShow(event, m_shown))
        return;
    const QDate today = Clock::today();
    // Both dates are filled in before the search reads them. Opened on the 20th of a month, the
    // range runs from the 5th to the 20th.
    Edit2->setText(today.addDays(-15).toString("yyyy-MM-dd"));
    Edit3->setText(today.toString("yyyy-MM-dd"));
    BitBtn1Click();
}

void TFormckmxcx::closeEvent(QCloseEvent *event)
{
    // The footers go off while the data set is still open, the same order query keeps before it
    // reopens the rows.
    DBGrid2->setFootersActive(false);
    dbhouse->qckmxcx->close();
    QWidget::closeEvent(event);
}

void TFormckmxcx::BitBtn1Click()
{
    RunCommand(this, [this] { query(); });
}

// Texts are used as typed. A malformed date is refused before the list is
// closed, so the lines of the last query stay on screen.
void TFormckmxcx::query()
{
    for (const QLineEdit *date : {Edit2, Edit3})
        if (!date->text().isEmpty())
            DateBound(date->text(), false);
    DBGrid2->setFootersActive(false);
    DataSet &lines = *dbhouse->qckmxcx;
    lines.close();
    lines.setPageRows(DataGrid::ScreenRows);
    // The parentheses keep the three customer comparisons together, so the conditions appended
    // below narrow all of them and not just the telephone.
    lines.setSql("select * from dd_ckmxb where  (khbh like :khbh or khmc like :khmc  or lxdh like :lxdh )");
    const QString customer = Edit4->text();
    // The code is matched from its start, the name and telephone anywhere: "12" finds code 123 but
    // not code 312, while telephone 3125 is found. An empty field gives % and %%, which match
    // every value except null.
    lines.setParam("khbh", customer + "%");
    lines.setParam("khmc", "%" + customer + "%");
    lines.setParam("lxdh", "%" + customer + "%");
    // Appends to the SQL, so it must stand after setSql and before the order by is added.
    restrictQuery(lines, "xsdh");
    // The goods condition is added only when something was typed; otherwise lines whose three
    // goods fields are all null would drop out. The same text is looked for anywhere in code, name
    // and specification, and one hit is enough.
    if (const QString goods = Edit6->text(); !goods.isEmpty()) {
        lines.addSql(" and (spbh like :spbh or spmc like :spmc or xhgg like :xhgg ) ");
        for (const char *field : {"spbh", "spmc", "xhgg"})
            lines.setParam(field, "%" + goods + "%");
    }
    // Has to be the last text added, since no condition may follow an order by. Sorting by xsdh
    // and then iid keeps the lines of one slip together.
    lines.addSql(" order by xsdh,iid  ");
    lines.open();
    DBGrid2->setFootersActive(true);
}

void TFormckmxcx::spSkinButton2Click()
{
    const DataSet &lines = *dbhouse->qckmxcx;
    // With a closed or empty list the button does nothing and shows no message.
    if (lines.isActive() && !lines.isEmpty())
        ExportGridToFile(DBGrid2);
}
