#include "masterdata/xzddkh.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/mastersave.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TFormxzddkh *Formxzddkh = nullptr;

namespace {

// 10 tenths: no discount. An empty or unknown discount must never become 0,
// which would make a member's rentals free.
const QString NoDiscount = QStringLiteral("10");

MasterEditorSetup customerEditor()
{
    MasterEditorSetup setup;
    setup.caption = QStringLiteral("编辑客户资料");
    setup.table = "dd_khmcb";
    setup.categoryTable = "jf_qyb";
    setup.codeField = "khbh";
    setup.nameField = "khmc";
    setup.addressField = "khdz";
    setup.autoCodeField = "zdkhbh";
    setup.codeLabel = QStringLiteral("客户编号");
    setup.nameLabel = QStringLiteral("客户名称");
    setup.addressLabel = QStringLiteral("客户地址");
    setup.noCode = QStringLiteral("客户编号不能为空！");
    setup.noName = QStringLiteral("客户名称不能为空！");
    setup.updateQuestion = QStringLiteral("存在相同的客户编号，您确定要更新原来的记录吗？");
    setup.nextCode = NextCustomerCode;
    setup.refresh = dbhouse->qkhcx;
    return setup;
}

}

TFormxzddkh::TFormxzddkh(QWidget *owner)
    : MasterEditor(customerEditor(), owner)
{
    ezk = new QLineEdit(this);
    ezk->setObjectName("ezk");
    ezk->setReadOnly(true);
    Edit10 = new QLineEdit(this);
    Edit10->setObjectName("Edit10");
    Edit10->hide();
    cbfy = new QComboBox(this);
    cbfy->setObjectName("cbfy");
    cbfy->addItems({QStringLiteral("是"), QStringLiteral("否")});
    cbfydj = new QComboBox(this);
    cbfydj->setObjectName("cbfydj");
    cbfydj->setMaxVisibleItems(16);

    auto *discount = new QWidget(this);
    auto *discountLine = new QHBoxLayout(discount);
    discountLine->setContentsMargins(0, 0, 0, 0);
    discountLine->addWidget(ezk, 1);
    discountLine->addWidget(new QLabel(QStringLiteral("(10为不打折)"), discount));
    addField(QStringLiteral("是否会员"), cbfy);
    addField(QStringLiteral("会员等级"), cbfydj);
    addField(QStringLiteral("打几折"), discount);

    connect(cbfydj, &QComboBox::activated, this, &TFormxzddkh::cbfydjChange);

    Formxzddkh = this;
}

TFormxzddkh::~TFormxzddkh()
{
    if (Formxzddkh == this)
        Formxzddkh = nullptr;
}

void TFormxzddkh::ini()
{
    MasterEditor::ini();
    Edit10->clear();
    ezk->setText(NoDiscount);
    cbfy->setCurrentIndex(-1);
    m_pointsLoaded = false;
    cbfydj->clear();
    RunCommand(this, [this] {
        DataSet &qcx = *dbhouse->qcx;
        qcx.close();
        qcx.setSql("select * from dd_fydjb order by fydj ");
        qcx.open();
        for (qcx.first(); !qcx.eof(); qcx.next())
            cbfydj->addItem(qcx.text("fydj"));
        qcx.close();
    });
    cbfydj->setCurrentIndex(-1);
}

void TFormxzddkh::fillFrom(const DataSet &row, bool memberFields)
{
    MasterEditor::fillFrom(row);
    Edit10->setText(row.text("jf"));
    m_pointsLoaded = true;
    if (!memberFields)
        return;
    cbfy->setCurrentIndex(cbfy->findText(row.text("sffy")));
    cbfydj->setCurrentIndex(cbfydj->findText(row.text("fydj")));
    ezk->setText(row.text("zk"));
}

void TFormxzddkh::cbfydjChange()
{
    const QString grade = cbfydj->currentText();
    if (grade.isEmpty()) {
        ezk->clear();
        return;
    }
    RunCommand(this, [this, &grade] {
        DataSet &qcx = *dbhouse->qcx;
        qcx.close();
        qcx.setSql("select * from dd_fydjb where fydj= :fydj order by fydj ");
        qcx.setParam("fydj", grade);
        qcx.open();
        ezk->setText(qcx.isEmpty() || qcx.value("zk").isNull() ? NoDiscount : qcx.text("zk"));
        qcx.close();
    });
}

bool TFormxzddkh::checkFields()
{
    if (Edit5->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("联系电话不能为空！"), this);
        Edit5->setFocus();
        return false;
    }
    if (cbfy->currentIndex() < 0) {
        Dialogs::message(QStringLiteral("是否会员不能为空！"), this);
        cbfy->setFocus();
        return false;
    }
    return true;
}

void TFormxzddkh::prepare(MasterRecordSave &record)
{
    if (Edit10->text().isEmpty())
        Edit10->setText("0");
    if (ezk->text().isEmpty())
        ezk->setText(NoDiscount);
    record.updateSql = "update dd_khmcb  set khmc= :khmc,khdz= :khdz,lxr= :lxr,pyzjh= :pyzjh,lxdh= :lxdh  "
                       ",bzsm= :bzsm,khyh= :khyh,gszh= :gszh,gssh= :gssh,czhm= :czhm,zdkhbh= :zdkhbh,jf= :jf,"
                       "sffy= :sffy,fydj= :fydj,zk= :zk where khbh= :khbh  ";
    record.insertSql = "insert into dd_khmcb(khbh,khmc,khdz,lxr,pyzjh,lxdh,lb,jiid,fid,fid2,fid3,fid4,fid5,fid6,"
                       "fid7,fid8,bzsm,khyh,gszh,gssh,czhm,zdkhbh,jf,sffy,ye,fydj,zk)"
                       " values(:khbh,:khmc,:khdz,:lxr,:pyzjh,:lxdh,:lb,:jiid,:fid,:fid2,:fid3,:fid4,:fid5,:fid6,"
                       ":fid7,:fid8,:bzsm,:khyh,:gszh,:gssh,:czhm,:zdkhbh,:jf,:sffy,:ye,:fydj,:zk)";
    record.values.insert({{"jf", Edit10->text().toDouble()},
                          {"sffy", cbfy->currentText()},
                          {"ye", 0},
                          {"fydj", cbfydj->currentText()},
                          {"zk", ezk->text().toDouble()}});
    // A new customer's form holds no points: answering the update question
    // from it must not wipe the stored customer's points.
    if (!m_pointsLoaded)
        record.keepOnUpdate = QStringList{"jf"};
}
