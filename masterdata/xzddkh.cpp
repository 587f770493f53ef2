/*
 * Edits one customer and writes it to dd_khmcb. ini must run first, since it empties the form and
 * loads the member grades that fillFrom later searches; setCategory supplies the category for the
 * record. For a stored customer fillFrom then copies the row into the fields. save checks the
 * required fields, assembles a MasterRecordSave and leaves the choice between insert and update to
 * SaveMasterRecord. After an insert the form is emptied for the next customer, after an update it
 * closes.
 */
#include "masterdata/xzddkh.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/mastersave.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxzddkh *Formxzddkh = nullptr;

namespace {

// Counted in QString units, where a line break is one too.
constexpr int RemarkLength = 252;
// 10 tenths: no discount. An empty or unknown discount must never become 0,
// which would make a member's rentals free.
const QString NoDiscount = QStringLiteral("10");

}

TFormxzddkh::TFormxzddkh(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("编辑客户资料"));

    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit3 = field("Edit3");
    Edit4 = field("Edit4");
    Edit5 = field("Edit5");
    Edit6 = field("Edit6");
    Edit7 = field("Edit7");
    Edit8 = field("Edit8");
    Edit9 = field("Edit9");
    ezk = field("ezk");
    // The discount is not typed: it comes from the chosen grade or from the loaded row.
    ezk->setReadOnly(true);
    // Hidden carrier for the points column jf: fillFrom sets it and save writes it back.
    Edit10 = field("Edit10");
    Edit10->hide();
    // Hidden carrier for zdkhbh, the code as it was generated, which stays the same when the user
    // changes Edit1 afterwards.
    ezdbh = field("ezdbh");
    ezdbh->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    // Tab moves on to the next field instead of entering a tab character in the remark.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(70);
    cbfy = new QComboBox(this);
    cbfy->setObjectName("cbfy");
    cbfy->addItems({QStringLiteral("是"), QStringLiteral("否")});
    cbfydj = new QComboBox(this);
    cbfydj->setObjectName("cbfydj");
    cbfydj->setMaxVisibleItems(16);
    lblNodeCaption = new QLabel(this);
    lblNodeCaption->setObjectName("lblNodeCaption");

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Keeps Enter in a line edit from clicking a button, such as the one that generates a new
        // code.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("返回"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("自动生成编号"));

    m_categoryLine = CategoryLine(lblNodeCaption, this);

    auto *code = new QHBoxLayout;
    code->addWidget(Edit1, 1);
    code->addWidget(SpeedButton1);
    auto *discount = new QHBoxLayout;
    discount->addWidget(ezk, 1);
    discount->addWidget(new QLabel(QStringLiteral("(10为不打折)"), this));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("客户编号"), code);
    fields->addRow(QStringLiteral("客户名称"), Edit2);
    fields->addRow(QStringLiteral("联系人"), Edit3);
    fields->addRow(QStringLiteral("客户地址"), Edit4);
    fields->addRow(QStringLiteral("联系电话"), Edit5);
    fields->addRow(QStringLiteral("传真号"), Edit6);
    fields->addRow(QStringLiteral("开户银行"), Edit7);
    fields->addRow(QStringLiteral("公司账号"), Edit8);
    fields->addRow(QStringLiteral("税号"), Edit9);
    fields->addRow(QStringLiteral("是否会员"), cbfy);
    fields->addRow(QStringLiteral("会员等级"), cbfydj);
    fields->addRow(QStringLiteral("打几折"), discount);
    fields->addRow(QStringLiteral("备注说明"), Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_categoryLine);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzddkh::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormxzddkh::SpeedButton1Click);
    // activated fires for the user's choice only. When fillFrom selects the stored grade, the
    // customer's own discount is therefore not replaced by the grade's.
    connect(cbfydj, &QComboBox::activated, this, &TFormxzddkh::cbfydjChange);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TFormxzddkh::Memo1Change);

    Formxzddkh = this;
}

TFormxzddkh::~TFormxzddkh()
{
    if (Formxzddkh == this)
        Formxzddkh = nullptr;
}

// Resets the form for a new customer. The category is left alone, so customers entered one after
// another go into the same one.
void TFormxzddkh::ini()
{
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, ezdbh})
        edit->clear();
    Memo1->clear();
    ezk->setText(NoDiscount);
    // Nothing is preselected; save refuses the record until the user has answered this.
    cbfy->setCurrentIndex(-1);
    m_pointsLoaded = false;
    cbfydj->clear();
    RunCommand(this, [this] {
        DataSet &qcx = *dbhouse->qcx;
        // qcx is shared by the queries of this form, so each use closes it before setting new SQL
        // and again when finished.
        qcx.close();
        qcx.setSql("select * from dd_fydjb order by fydj ");
        qcx.open();
        for (qcx.first(); !qcx.eof(); qcx.next())
            cbfydj->addItem(qcx.text("fydj"));
        qcx.close();
    });
    // A combo box selects the first item added to it while empty, which would give a new customer
    // the first grade unasked.
    cbfydj->setCurrentIndex(-1);
}

void TFormxzddkh::setCategory(const CategoryValues &category)
{
    m_category = category;
    lblNodeCaption->setText(category.lblNodeCaption);
    m_categoryLine->show();
}

// Copies a stored row into the form. With memberFields false the membership, grade and discount
// stay as ini left them, so the user has to choose the membership before saving. The points are
// loaded either way.
void TFormxzddkh::fillFrom(const DataSet &row, bool memberFields)
{
    const std::pair<QLineEdit *, const char *> fields[] = {
        {Edit1, "khbh"}, {Edit2, "khmc"}, {Edit3, "lxr"},  {Edit4, "khdz"},   {Edit5, "lxdh"}, {Edit7, "khyh"},
        {Edit8, "gszh"}, {Edit9, "gssh"}, {Edit6, "czhm"}, {ezdbh, "zdkhbh"}, {Edit10, "jf"}};
    for (const auto &[edit, column] : fields)
        edit->setText(row.text(column));
    Memo1->setPlainText(row.text("bzsm"));
    // Tells save that Edit10 holds the customer's real points, so an update may write them.
    m_pointsLoaded = true;
    if (!memberFields)
        return;
    // findText gives -1 for a text missing from the list, which leaves the box without a
    // selection. For the membership that means save will ask for it.
    cbfy->setCurrentIndex(cbfy->findText(row.text("sffy")));
    cbfydj->setCurrentIndex(cbfydj->findText(row.text("fydj")));
    ezk->setText(row.text("zk"));
}

void TFormxzddkh::SpeedButton1Click()
{
    RunCommand(this, [this] {
        Edit1->setText(NextCustomerCode());
        // Both columns start with the same code; only the visible one can be edited.
        ezdbh->setText(Edit1->text());
    });
}

void TFormxzddkh::cbfydjChange()
{
    const QString grade = cbfydj->currentText();
    if (grade.isEmpty()) {
        // The empty field is turned into NoDiscount by save.
        ezk->clear();
        return;
    }
    RunCommand(this, [this, &grade] {
        DataSet &qcx = *dbhouse->qcx;
        qcx.close();
        qcx.setSql("select * from dd_fydjb where fydj= :fydj order by fydj ");
        qcx.setParam("fydj", grade);
        qcx.open();
        // Covers a grade that is no longer in the table as well as one stored without a discount.
        ezk->setText(qcx.isEmpty() || qcx.value("zk").isNull() ? NoDiscount : qcx.text("zk"));
        qcx.close();
    });
}

void TFormxzddkh::Memo1Change()
{
    const QString text = Memo1->toPlainText();
    if (text.size() <= RemarkLength)
        return;
    // Setting the text emits textChanged and enters this method again, but with 252 characters it
    // returns at the check above. A pasted text of 300 characters loses its last 48.
    Memo1->setPlainText(text.left(RemarkLength));
    // setPlainText puts the cursor at the start, so without this the user would go on typing in
    // front of the remark.
    Memo1->moveCursor(QTextCursor::End);
}

void TFormxzddkh::BitBtn1Click()
{
    RunCommand(this, [this] { save(); });
}

void TFormxzddkh::save()
{
    // Trimming serves the check alone: a code of blanks is refused, but an accepted one is stored
    // as typed.
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("客户编号不能为空！"), this);
        return;
    }
    if (Edit2->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("客户名称不能为空！"), this);
        return;
    }
    if (Edit5->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("联系电话不能为空！"), this);
        Edit5->setFocus();
        return;
    }
    if (cbfy->currentIndex() < 0) {
        Dialogs::message(QStringLiteral("是否会员不能为空！"), this);
        cbfy->setFocus();
        return;
    }
    if (Edit10->text().isEmpty())
        Edit10->setText("0");
    if (ezk->text().isEmpty())
        ezk->setText(NoDiscount);

    MasterRecordSave record;
    record.table = "dd_khmcb";
    record.categoryTable = "jf_qyb";
    record.codeField = "khbh";
    record.codeCaption = QStringLiteral("客户编号");
    record.code = Edit1->text();
    record.updateQuestion = QStringLiteral("存在相同的客户编号，您确定要更新原来的记录吗？");
    // The update does not name ye, lb, jiid or the fid columns, so an existing customer keeps
    // those values. The insert sets them, with ye starting at 0.
    record.updateSql = "update dd_khmcb  set khmc= :khmc,khdz= :khdz,lxr= :lxr,pyzjh= :pyzjh,lxdh= :lxdh  "
                       ",bzsm= :bzsm,khyh= :khyh,gszh= :gszh,gssh= :gssh,czhm= :czhm,zdkhbh= :zdkhbh,jf= :jf,"
                       "sffy= :sffy,fydj= :fydj,zk= :zk where khbh= :khbh  ";
    record.insertSql = "insert into dd_khmcb(khbh,khmc,khdz,lxr,pyzjh,lxdh,lb,jiid,fid,fid2,fid3,fid4,fid5,fid6,"
                       "fid7,fid8,bzsm,khyh,gszh,gssh,czhm,zdkhbh,jf,sffy,ye,fydj,zk)"
                       " values(:khbh,:khmc,:khdz,:lxr,:pyzjh,:lxdh,:lb,:jiid,:fid,:fid2,:fid3,:fid4,:fid5,:fid6,"
                       ":fid7,:fid8,:bzsm,:khyh,:gszh,:gssh,:czhm,:zdkhbh,:jf,:sffy,:ye,:fydj,:zk)";
    // Holds the values for both statements, keyed by parameter name. pyzjh is derived from the
    // name at each save, so it follows a renamed customer.
    record.values = {{"khmc", Edit2->text()},
                     {"khdz", Edit4->text()},
                     {"lxr", Edit3->text()},
                     {"pyzjh", PinyinInitials(Edit2->text())},
                     {"lxdh", Edit5->text()},
                     {"bzsm", Memo1->toPlainText()},
                     {"khyh", Edit7->text()},
                     {"gszh", Edit8->text()},
                     {"gssh", Edit9->text()},
                     {"czhm", Edit6->text()},
                     {"zdkhbh", ezdbh->text()},
                     {"jf", Edit10->text().toDouble()},
                     {"sffy", cbfy->currentText()},
                     {"ye", 0},
                     {"fydj", cbfydj->currentText()},
                     {"zk", ezk->text().toDouble()}};
    // A new customer's form holds no points: answering the update question
    // from it must not wipe the stored customer's points.
    if (!m_pointsLoaded)
        record.keepOnUpdate = QStringList{"jf"};
    record.category = m_category;
    // Hands over the customer list's dataset to be refreshed by the save.
    record.refresh = dbhouse->qkhcx;

    switch (SaveMasterRecord(record, this)) {
    // An update ends the dialog with Accepted, which tells the caller that the customer was
    // changed.
    case SaveOutcome::Updated:
        Dialogs::message(QStringLiteral("修改成功！"), this);
        accept();
        break;
    case SaveOutcome::Inserted:
        // Clears the points flag along with the fields, so the next record counts as new again.
        ini();
        Dialogs::message(QStringLiteral("新增成功！"), this);
        break;
    // The dialog stays open with everything the user entered.
    case SaveOutcome::NotSaved:
        break;
    }
}
