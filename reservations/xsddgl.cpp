/*
 * Configures the general document list for rental categories and connects its three commands to
 * the category editor and the category store. Searching, showing lines and exporting are driven by
 * the DocumentListKind built here; the overrides merely run an editor or delete.
 */
#include "reservations/xsddgl.h"

#include "core/XlsExport.h"
#include "core/dbware.h"
#include "reservations/categorystore.h"
#include "reservations/xzdd.h"

#include <memory>

TFormxsddgl *Formxsddgl = nullptr;

namespace {

// Runs while the base class is being constructed, so dbhouse and its data sets must exist before
// the window is created.
DocumentListKind categoryListKind()
{
    DocumentListKind kind;
    kind.caption = QStringLiteral("租赁项目类别管理");
    kind.partyLabel = QStringLiteral("租赁类别名称");
    kind.headerGroup = QStringLiteral("租赁列表");
    kind.linesPage = QStringLiteral("租赁设备明细列表");
    kind.headerExport = QStringLiteral("导出Excel");
    kind.numberField = "ddbh";
    // A category keeps its name in khmc, the column that holds the customer's name in a
    // reservation, so the list's party filter finds categories by it.
    kind.headerSql = "select * from dd_hzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh )";
    kind.headers = dbhouse->qddhzcx;
    kind.headerColumns = {ListColumn("khmc", QStringLiteral("租赁类别"), 220)};
    kind.lines = dbhouse->qddmxcx;
    kind.linesSql = "select * from dd_mxb where ddbh= :ddbh order by iid ";
    kind.linesParam = "ddbh";
    kind.lineColumns = {
        ListColumn("ph", QStringLiteral("设备类别"), 90),
        ListColumn("spbh", QStringLiteral("商品编号"), 90),
        ListColumn("spmc", QStringLiteral("商品名称"), 160),
        ListColumn("xhgg", QStringLiteral("型号规格"), 100),
        ListColumn("dw", QStringLiteral("单位"), 50),
        ListColumn("dj", QStringLiteral("租赁单价"), 80),
        ListColumn("czy", QStringLiteral("操作员"), 80),
    };
    // The statement above searches by code, name and initials alone, so the other filter fields
    // are switched off.
    kind.filter.dates = false;
    kind.filter.remark = false;
    kind.filter.number = false;
    kind.warehouseBox = false;
    kind.modifyCaption = QStringLiteral("修改");
    kind.exports = DocumentListKind::Exports::LinesOnly;
    kind.exporter = [](DataGrid *grid) { ExportDataSetToXls(*grid->dataSet(), *grid); };
    kind.picture = false;
    return kind;
}

}

TFormxsddgl::TFormxsddgl()
    : DocumentList(categoryListKind(), nullptr)
{
    Formxsddgl = this;
}

TFormxsddgl::~TFormxsddgl()
{
    if (Formxsddgl == this)
        Formxsddgl = nullptr;
}

void TFormxsddgl::newDocument()
{
    const auto editor = std::make_unique<TFormxzdd>(this);
    // Must come before exec(): it takes the number and empties the working table. If it throws,
    // the editor is never shown and the unique_ptr still destroys it.
    editor->ini();
    editor->exec();
}

// A category another PC deleted meanwhile is refused before the working
// copy changes.
void TFormxsddgl::modifyDocument(const QString &number)
{
    const auto editor = std::make_unique<TFormxzdd>(this);
    editor->loadCategory(number);
    editor->exec();
}

void TFormxsddgl::deleteDocument(const QString &number, qlonglong iid)
{
    DeleteCategory(dbhouse->adoconn, number, iid);
}
