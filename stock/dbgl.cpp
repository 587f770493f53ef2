/*
 * Sets up the generic document list for stock transfers and adds one filter of its own, the
 * operator. The constructor hands the base a DocumentListKind carrying the queries, columns and
 * captions, then places the operator box in the base's filter row. FormShow refills that box, and
 * restrictHeaders turns its text into a condition on the header query. Adding and modifying run a
 * modal TFormxzdb, while deleting goes straight to DeleteTransfer on the shared connection.
 */
#include "stock/dbgl.h"

#include "core/CommonFuncs.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "stock/transferstore.h"
#include "stock/xzdb.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TFormdbgl *Formdbgl = nullptr;

namespace {

const QString Everyone = QStringLiteral("所有");

// dbhouse must exist before a TFormdbgl is constructed, because the data sets are taken from it
// here, ahead of the base constructor.
DocumentListKind transferListKind()
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("调拨管理");
    kind.headerGroup = QStringLiteral("调拨单汇总列表");
    kind.detailGroup = QStringLiteral("调拨明细表");
    kind.linesPage = QStringLiteral("调拨明细表");
    kind.headerExport = QStringLiteral("导出Excel");
    kind.numberField = "djh";
    // The filters add their conditions each with " and ".
    kind.headerSql = "select * from dd_dbhzb where 1=1 ";
    kind.partyParams = {};
    kind.headers = dbhouse->qdbhzcx;
    kind.headerColumns = {
        ShowDocNosWhole(ListColumn("djh", QStringLiteral("调拨单号"), 182), "DB", 4),
        ListColumn("drckmc", QStringLiteral("调入仓库名称"), 167),
        ListColumn("dcckmc", QStringLiteral("调出仓库名称"), 155),
        ListColumn("dbsl", QStringLiteral("数量"), 87),
        ListColumn("drq", QStringLiteral("日期"), 108),
        ListColumn("czy", QStringLiteral("操作员"), 69),
        ListColumn("bzsm", QStringLiteral("备注说明"), 232),
    };
    kind.lines = dbhouse->qdbmxcx;
    kind.linesSql = "select * from dd_dbmxb where djh= :djh order by iid ";
    kind.linesParam = "djh";
    kind.lineColumns = {
        ShowDocNosWhole(ListColumn("djh", QStringLiteral("调拨单号"), 152), "DB", 4),
        ListColumn("drckmc", QStringLiteral("调入分店名称"), 135),
        ListColumn("dcckmc", QStringLiteral("调出分店名称"), 129),
        ListColumn("spbh", QStringLiteral("商品编号"), 90),
        ListColumn("spmc", QStringLiteral("商品名称"), 90),
        ListColumn("xhgg", QStringLiteral("型号规格"), 90),
        ListColumn("dw", QStringLiteral("单位"), 38),
        ListColumn("dbsl", QStringLiteral("调拨数量"), 90),
        ListColumn("drq", QStringLiteral("日期"), 90),
        ListColumn("czy", QStringLiteral("操作员"), 73),
    };
    kind.filter.dateCaption = QStringLiteral("日期从");
    kind.filter.party = false;
    kind.filter.remark = false;
    kind.filter.number = false;
    kind.openingDays = 7;
    kind.warehouseBox = false;
    kind.hint.clear();
    kind.modifyCaption = QStringLiteral("修改");
    kind.exporter = [](DataGrid *grid) { ExportDataSetToXls(*grid->dataSet(), *grid); };
    kind.picture = false;
    kind.statusTotalCaption = QStringLiteral("合计数量");
    kind.statusTotalField = "dbsl";
    return kind;
}

}

TFormdbgl::TFormdbgl()
    : DocumentList(transferListKind(), nullptr)
{
    Formdbgl = this;
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->setEditable(true);
    // Typed names stay out of the list, and with no completer a partial name is not filled in:
    // "li" stays "li" even when "lisa" is listed, which matters because restrictHeaders compares
    // the whole text.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    ComboBox2->setCompleter(nullptr);
    filterGrid->addWidget(new QLabel(QStringLiteral("操作员"), GroupBox1), 0, 6, Qt::AlignRight);
    filterGrid->addWidget(ComboBox2, 0, 7);
}

TFormdbgl::~TFormdbgl()
{
    // A newer form may have taken over the pointer, so it is cleared only while it still names
    // this one.
    if (Formdbgl == this)
        Formdbgl = nullptr;
}

void TFormdbgl::FormShow()
{
    // The box is filled and put back to its first entry, 所有, before the base's FormShow, so that a
    // header query started from there already finds a usable operator choice.
    RunCommand(this, [this] {
        ComboBox2->clear();
        ComboBox2->addItem(Everyone);
        DataSet &qcx = *dbhouse->qcx;
        qcx.setSql("select * from userk order by loginuser ");
        qcx.open();
        for (qcx.first(); !qcx.eof(); qcx.next())
            ComboBox2->addItem(qcx.text("loginuser"));
        qcx.close();
        ComboBox2->setCurrentIndex(0);
    });
    DocumentList::FormShow();
}

void TFormdbgl::restrictHeaders(DataSet &headers)
{
    DocumentList::restrictHeaders(headers);
    // Any text but 所有 is matched whole: "li" finds transfers whose czy equals "li", not those
    // merely containing it. The condition can simply be appended because headerSql already has a
    // where clause.
    if (ComboBox2->currentText() != Everyone) {
        headers.addSql(" and czy= :czy ");
        headers.setParam("czy", ComboBox2->currentText());
    }
}

void TFormdbgl::newDocument()
{
    TFormxzdb editor(this);
    editor.ini();
    editor.exec();
}

void TFormdbgl::modifyDocument(const QString &number)
{
    TFormxzdb editor(this);
    editor.loadTransfer(number);
    editor.exec();
}

void TFormdbgl::deleteDocument(const QString &number, qlonglong iid)
{
    DeleteTransfer(dbhouse->adoconn, number, iid);
}
