/*
 * Sets up the general document list for stock-ins and carries out its new, modify and delete
 * operations. stockInListKind() gathers the captions, queries, columns and supplier lookup into
 * one description, which the constructor hands to DocumentList. New and modify each run a
 * TFormxzrk, prepared before exec(), while delete goes straight to DeleteStockIn(). The header and
 * line data sets belong to dbhouse, so dbhouse must exist before the list is built.
 */
#include "stock/rkgl.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/dcgystqb.h"
#include "platform/db/connection.h"
#include "stock/stockinstore.h"
#include "stock/xzrk.h"

TFormrkgl *Formrkgl = nullptr;

namespace {

using Footer = DataGrid::Footer;

// Runs while the base class is being constructed, so it must not rely on anything in TFormrkgl.
DocumentListKind stockInListKind()
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("产品入库管理");
    kind.partyLabel = QStringLiteral("供货商编号或名称");
    kind.numberLabel = QStringLiteral("入库单号");
    kind.headerGroup = QStringLiteral("入库单汇总列表");
    kind.detailGroup = QStringLiteral("入库单明细列表");
    kind.linesPage = QStringLiteral("入库单明细");
    kind.headerExport = QStringLiteral("导出Excel");
    kind.numberField = "ddbh";
    kind.filter.numberPrefix = "RK";
    // The parentheses hold the three tests together: a condition appended with "and" then limits
    // all of them, where without them it would bind to the pyzjh test alone.
    kind.headerSql = "select * from dd_rkhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qrkhzcx;
    kind.headerColumns = {
        ShowDocNosWhole(ShowDocNosWhole(ListColumn("ddbh", QStringLiteral("入库单号"), 135, Footer::Text), "RK", 4), "RK", 4),
        ListColumn("khbh", QStringLiteral("供货商编号"), 80),
        ListColumn("khmc", QStringLiteral("供货商名称"), 140),
        ListColumn("khdz", QStringLiteral("地址"), 140),
        ListColumn("lxr", QStringLiteral("联系人"), 70),
        ListColumn("lxdh", QStringLiteral("电话"), 100),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("sl", QStringLiteral("入库数量"), 70, Footer::Sum),
        ListColumn("je", QStringLiteral("金额"), 90, Footer::Sum),
        ListColumn("drq", QStringLiteral("日期"), 120),
        ListColumn("bzsm", QStringLiteral("备注说明"), 160),
        ListColumn("ddzt", QStringLiteral("单据状态"), 70),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("skfs", QStringLiteral("结算方式"), 70),
        ListColumn("ywy", QStringLiteral("业务员"), 70),
        ListColumn("czy", QStringLiteral("操作员"), 70),
    };
    kind.lines = dbhouse->qrkmxcx;
    // SQL promises no row order without "order by"; iid gives the lines a fixed one.
    kind.linesSql = "select * from dd_rkmxb where ddbh= :ddbh order by iid ";
    kind.linesParam = "ddbh";
    kind.lineColumns = {
        ShowDocNosWhole(ListColumn("ddbh", QStringLiteral("入库单号"), 135, Footer::Text), "RK", 4),
        ListColumn("ph", QStringLiteral("产品类别"), 80),
        ListColumn("spbh", QStringLiteral("商品编号"), 80),
        ListColumn("spmc", QStringLiteral("商品名称"), 140),
        ListColumn("xhgg", QStringLiteral("型号规格"), 90),
        ListColumn("dw", QStringLiteral("单位"), 50),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("sl", QStringLiteral("数量"), 60, Footer::Sum),
        ListColumn("dj", QStringLiteral("单价"), 80),
        ListColumn("je", QStringLiteral("金额"), 90, Footer::Sum),
        ListColumn("ckmc", QStringLiteral("仓库名称"), 80),
        ListColumn("bzsm", QStringLiteral("备注"), 160),
        ListColumn("czy", QStringLiteral("操作员"), 70),
    };
    kind.lookUpParty = [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
        return LookUpSupplier(text, owner, take);
    };
    kind.partyName = "gysmc";
    kind.filter.dateCaption = QStringLiteral("日期从");
    kind.linesExportName = "spSkinButton8";
    kind.hintName = "Label9";
    return kind;
}

}

TFormrkgl::TFormrkgl()
    : DocumentList(stockInListKind(), nullptr)
{
    Formrkgl = this;
}

TFormrkgl::~TFormrkgl()
{
    if (Formrkgl == this)
        Formrkgl = nullptr;
}

void TFormrkgl::newDocument()
{
    TFormxzrk editor(this);
    editor.ini();
    // Blocks until the editor closes. Its result is not used, so a saved and an abandoned stock-in
    // look the same from here.
    editor.exec();
}

void TFormrkgl::modifyDocument(const QString &number)
{
    TFormxzrk editor(this);
    // Loaded before exec(), so an exception from loading leaves this method without the editor
    // ever being run.
    editor.loadStockIn(number);
    editor.exec();
}

void TFormrkgl::deleteDocument(const QString &number, qlonglong iid)
{
    // The iid goes along with the number so that a stock-in replaced since it was listed is
    // refused, not deleted; 0 would take whatever is stored. The AppError of a refusal passes on
    // to the caller.
    DeleteStockIn(dbhouse->adoconn, number, iid);
}
