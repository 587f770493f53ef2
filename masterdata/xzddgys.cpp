/*
 * Adapts the general MasterEditor to suppliers. supplierEditor describes the table, its fields,
 * labels and messages to the base constructor, and prepare supplies the two SQL statements for a
 * save. The form and the course of a save belong to the base class.
 */
#include "masterdata/xzddgys.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/mastersave.h"

TFormxzddgys *Formxzddgys = nullptr;

namespace {

MasterEditorSetup supplierEditor()
{
    MasterEditorSetup setup;
    setup.caption = QStringLiteral("编辑供应商");
    setup.table = "dd_gysmcb";
    setup.categoryTable = "jf_qybgys";
    setup.codeField = "gysbh";
    setup.nameField = "gysmc";
    setup.addressField = "gysdz";
    setup.autoCodeField = "zdgysbh";
    setup.codeLabel = QStringLiteral("供应商编号");
    setup.nameLabel = QStringLiteral("供应商名称");
    setup.addressLabel = QStringLiteral("供应商地址");
    setup.noCode = QStringLiteral("编号不能为空！");
    setup.noName = QStringLiteral("名称不能为空！");
    setup.updateQuestion = QStringLiteral("存在相同的供应商编号，您确定要更新原来的记录吗？");
    setup.nextCode = NextSupplierCode;
    // Read while the editor is being constructed, so dbhouse and its dataset must exist before
    // that.
    setup.refresh = dbhouse->qgyscx;
    return setup;
}

}

TFormxzddgys::TFormxzddgys(QWidget *owner)
    : MasterEditor(supplierEditor(), owner)
{
    Formxzddgys = this;
}

TFormxzddgys::~TFormxzddgys()
{
    if (Formxzddgys == this)
        Formxzddgys = nullptr;
}

void TFormxzddgys::prepare(MasterRecordSave &record)
{
    // The update leaves out lb, jiid and the fid columns, so overwriting a supplier keeps its
    // category; only the insert files it in one. Each parameter name here must match a value bound
    // at saving.
    record.updateSql = "update dd_gysmcb  set gysmc= :gysmc,gysdz= :gysdz,lxr= :lxr,pyzjh= :pyzjh,lxdh= :lxdh  "
                       ",bzsm= :bzsm,khyh= :khyh,gszh= :gszh,gssh= :gssh,czhm= :czhm,zdgysbh= :zdgysbh "
                       "where gysbh= :gysbh  ";
    record.insertSql = "insert into dd_gysmcb(gysbh,gysmc,gysdz,lxr,pyzjh,lxdh,lb,jiid,fid,fid2,fid3,fid4,fid5,"
                       "fid6,fid7,fid8,bzsm,khyh,gszh,gssh,czhm,zdgysbh )"
                       " values(:gysbh,:gysmc,:gysdz,:lxr,:pyzjh,:lxdh,:lb,:jiid,:fid,:fid2,:fid3,:fid4,:fid5,"
                       ":fid6,:fid7,:fid8,:bzsm,:khyh,:gszh,:gssh,:czhm,:zdgysbh)";
}
