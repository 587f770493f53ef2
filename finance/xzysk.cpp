/*
 * Takes in a receipt against one slip. loadSlip() fills in the slip, its customer and a
 * provisional number; the operator adds amount, method, summary and date; saving checks these and
 * hands a ReceiptRecord to SaveReceipt(). The store decides on the slip, the unpaid amount, the
 * balance and the number, and its answer goes back into the fields. m_settled carries the press of
 * 结清 over to the save. The slip has to be loaded first, as saving refuses while the read-only slip
 * and customer fields are empty.
 */
#include "finance/xzysk.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "documents/docprint.h"
#include "finance/dczyxx.h"
#include "finance/receiptstore.h"
#include "masterdata/command.h"
#include "masterdata/masterlookup.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

TFormxzysk *Formxzysk = nullptr;

namespace {

const QString Yes = QStringLiteral("是");

// A number field's text, empty as "0".
QString numberText(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : FloatToStr(value.toDouble());
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Text that does not convert counts as 0, so a member whose balance cannot be read cannot cover a
// positive amount.
double shownNumber(const QLineEdit *field)
{
    return StrToFloat(field->text()).value_or(0);
}

}

TFormxzysk::TFormxzysk(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    Formxzysk = this;
    setWindowTitle(QStringLiteral("新增应收款"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout;
    int row = 0;
    int column = 0;
    // Lays the fields out two to a row, with three grid columns for each: the first has its label
    // in column 0 and its edit in 1, the second in 3 and 4. Column 2 stays free for a button.
    const auto field = [&](const char *name, const QString &caption, bool readOnly, QLabel **label = nullptr) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setReadOnly(readOnly);
        auto *title = new QLabel(caption, this);
        if (label)
            *label = title;
        grid->addWidget(title, row, column * 3, Qt::AlignRight);
        grid->addWidget(edit, row, column * 3 + 1);
        if (++column == 2) {
            column = 0;
            ++row;
        }
        return edit;
    };
    const auto button = [this](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, this);
        made->setObjectName(name);
        made->setAutoDefault(false);
        return made;
    };
    Edit1 = field("Edit1", QStringLiteral("业务编号"), true, &Label1);
    Edit3 = field("Edit3", QStringLiteral("客户编号"), true);
    Edit2 = field("Edit2", QStringLiteral("客户名称"), true);
    Edit11 = field("Edit11", QStringLiteral("联系电话"), true);
    esffy = field("esffy", QStringLiteral("是否会员"), true);
    eye = field("eye", QStringLiteral("会员余额"), true);
    efydj = field("efydj", QStringLiteral("会员等级"), true);
    Edit4 = field("Edit4", QStringLiteral("本张单据总欠"), true);
    Edit5 = field("Edit5", QStringLiteral("本张单据已收款"), true);
    Edit6 = field("Edit6", QStringLiteral("自动单号"), true);
    Edit7 = field("Edit7", QStringLiteral("手填单号"), false);
    // Document numbers show whole; a number typed by hand gets the room of one made.
    ShowDocNosWhole(Edit1, "CK", 4);
    ShowDocNosWhole(Edit6, "CW", 5);
    ShowDocNosWhole(Edit7, "CW", 5);
    ComboBox5 = new QComboBox(this);
    ComboBox5->setObjectName("ComboBox5");
    // A method typed by hand is used for this receipt but, with NoInsert, is not added to the
    // list.
    ComboBox5->setEditable(true);
    ComboBox5->setInsertPolicy(QComboBox::NoInsert);
    ComboBox5->setMaxVisibleItems(18);
    // Eleven fields come before, so row is 5 and column 1, which puts the method in grid columns 3
    // and 4 beside Edit7. It is not made by field(), so row and column are moved on by hand.
    grid->addWidget(new QLabel(QStringLiteral("结算方式"), this), row, column * 3, Qt::AlignRight);
    grid->addWidget(ComboBox5, row, column * 3 + 1);
    ++row;
    column = 0;
    // The amount, the summary and the date, each with its button beside it.
    const auto besideField = [&](QPushButton *beside) {
        // Expects the field just made to be the first of its row: field() has then set column to 1
        // and left row alone, so the button lands beside it and the next field starts a new row.
        grid->addWidget(beside, row, 2);
        ++row;
        column = 0;
    };
    Edit9 = field("Edit9", QStringLiteral("本次收款金额"), false, &Label9);
    RefuseBadNumberOnLeaving(Edit9, QStringLiteral("收款金额"), NumberKind::Total);
    BitBtn2 = button("BitBtn2", QStringLiteral("结清"));
    besideField(BitBtn2);
    Edit8 = field("Edit8", QStringLiteral("收款摘要"), false);
    Edit8->setMaxLength(255);
    BitBtn4 = button("BitBtn4", QStringLiteral("选择"));
    besideField(BitBtn4);
    Edit10 = field("Edit10", QStringLiteral("登记日期"), false);
    BitBtn1 = button("BitBtn1", ">>>");
    besideField(BitBtn1);

    spSkinButton3 = button("spSkinButton3", QStringLiteral("打印预览"));
    spSkinButton1 = button("spSkinButton1", QStringLiteral("保存"));
    spSkinButton2 = button("spSkinButton2", QStringLiteral("返回"));
    auto *commands = new QHBoxLayout;
    commands->addStretch(1);
    for (QPushButton *command : {spSkinButton3, spSkinButton1, spSkinButton2})
        commands->addWidget(command);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(commands);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { PickDate(Edit10, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &TFormxzysk::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormxzysk::BitBtn4Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormxzysk::spSkinButton1Click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormxzysk::spSkinButton3Click);
    connect(spSkinButton2, &QPushButton::clicked, this, &QDialog::reject);
    // 结清 holds only while the amount is the unpaid amount it copied.
    connect(Edit9, &QLineEdit::textEdited, this, [this] { m_settled = false; });
}

TFormxzysk::~TFormxzysk()
{
    // Only the dialog the pointer still names may clear it.
    if (Formxzysk == this)
        Formxzysk = nullptr;
}

// Reads the row the dataset stands on; the caller has to place it on the wanted slip and call this
// before the operator can save.
void TFormxzysk::loadSlip(const DataSet &slips)
{
    Edit1->setText(slips.text("xsdh"));
    Edit3->setText(slips.text("khbh"));
    Edit2->setText(slips.text("khmc"));
    Edit11->setText(slips.text("lxdh"));
    Edit4->setText(numberText(slips.value("wfkje")));
    Edit5->setText(numberText(slips.value("yfkje")));
    QSqlQuery customer = dbhouse->adoconn.run("select * from dd_khmcb where khbh= :khbh ", {{"khbh", Edit3->text()}});
    // Without a customer row the three member fields keep what they held, which is nothing in a
    // new dialog, and the receipt is treated as a non-member's.
    if (customer.next()) {
        esffy->setText(customer.value("sffy").toString());
        eye->setText(numberText(customer.value("ye")));
        efydj->setText(customer.value("fydj").toString());
    }
    // Only a proposal: nothing here reserves the number, and the store may save under a later one.
    Edit6->setText(NextPaymentNo());
    Edit10->setText(Clock::today().toString("yyyy-MM-dd"));
}

void TFormxzysk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow() rebuilds the method list and sets 现金 again, so running it on a later show would
    // lose the method already chosen.
    if (FirstShow(event, m_shown))
        FormShow();
}

void TFormxzysk::FormShow()
{
    RunCommand(this, [this] {
        ComboBox5->clear();
        DataSet &qcx = *dbhouse->qcx;
        // The dataset belongs to dbhouse, not to this dialog, so it is closed before its statement
        // is replaced and again once the names are copied.
        qcx.close();
        qcx.setSql("select * from dd_fzb where bz= :bz order by nr ");
        qcx.setParam("bz", QStringLiteral("结算方式"));
        qcx.open();
        for (qcx.first(); !qcx.eof(); qcx.next())
            ComboBox5->addItem(qcx.text("nr"));
        qcx.close();
    });
    // Has to follow the filling, as the first item added to an empty box becomes the current one.
    // The box is editable, so it takes this text even when the list lacks it.
    ComboBox5->setCurrentText(QStringLiteral("现金"));
}

// Goes by the field shown, not by the database; any text but 是, an empty one included, means no
// member.
bool TFormxzysk::member() const
{
    return esffy->text() == Yes;
}

void TFormxzysk::refuse(const QString &message, QLineEdit *field)
{
    Dialogs::message(message, this);
    field->setFocus();
}

void TFormxzysk::BitBtn2Click()
{
    // setText() does not emit textEdited, so this copy does not itself clear the flag set next;
    // typing in Edit9 afterwards does.
    Edit9->setText(Edit4->text());
    m_settled = true;
}

void TFormxzysk::BitBtn4Click()
{
    RunCommand(this, [this] {
        DataSet &qcwzy = *dbhouse->qcwzy;
        qcwzy.close();
        qcwzy.setSql("select * from x_zyb where zymc like :zymc order by zymc ");
        // What is typed serves as the beginning of the phrase; an empty summary gives "%" and so
        // does not narrow the search.
        qcwzy.setParam("zymc", Edit8->text() + "%");
        qcwzy.open();
        SearchFirst(
            qcwzy, LookupRule::TakeSingleMatch,
            [this] {
                // Created only when the lookup asks for a choice, and destroyed as soon as it
                // closes.
                const auto dialog = std::make_unique<TFormdczyxx>(this);
                return dialog->exec();
            },
            [this](const DataSet &phrase) { Edit8->setText(phrase.text("zymc")); });
    });
}

// Checks the fields, stores the receipt, then acts on the outcome. Each refusal returns with the
// dialog open, so the operator can correct the entry and save again.
void TFormxzysk::spSkinButton1Click()
{
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("单据号不能为空！"), Edit1);
    if (Edit2->text().isEmpty())
        return refuse(QStringLiteral("名称不能为空！"), Edit2);
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("编号不能为空！"), Edit3);
    if (Edit9->text().isEmpty())
        return refuse(QStringLiteral("金额不能为空！"), Edit9);
    if (const QString refusal = NumberRefusal(NumberKind::Total, QStringLiteral("收款金额"), Edit9->text());
        !refusal.isEmpty())
        return refuse(refusal, Edit9);
    const std::optional<double> amount = StrToFloat(Edit9->text());
    if (!amount)
        return refuse(QStringLiteral("收款金额不是有效的数字！"), Edit9);
    if (Edit10->text().trimmed().isEmpty())
        return refuse(QStringLiteral("登记日期不能为空！"), Edit10);
    const QDateTime date = Sql::toDateTime(Edit10->text());
    if (!date.isValid())
        return refuse(QStringLiteral("登记日期格式不对，格式如：2028-09-01"), Edit10);
    // Checked here against the balance shown; the store checks again against
    // what is stored when it runs.
    if (member() && *amount > shownNumber(eye))
        return refuse(QStringLiteral("此客户余额不足支付本次收款金额，请先充值！"), Edit9);

    // The read-only fields are passed on as shown, so the receipt records the customer data the
    // operator saw; amount and date go in converted.
    ReceiptRecord receipt{.number = Edit6->text(),
                          .handNumber = Edit7->text(),
                          .slip = Edit1->text(),
                          .customer = Edit3->text(),
                          .customerName = Edit2->text(),
                          .phone = Edit11->text(),
                          .summary = Edit8->text(),
                          .method = ComboBox5->currentText(),
                          .amount = *amount,
                          .date = date,
                          .operatorCode = CurrentUserCode,
                          .member = esffy->text(),
                          .grade = efydj->text(),
                          .settledUnpaid = std::nullopt};
    // Sent only if the amount still is the copied one. An amount typed by hand goes without it, so
    // a part payment is not held against the unpaid amount shown.
    if (m_settled)
        receipt.settledUnpaid = shownNumber(Edit4);
    // Stays empty if SaveReceipt() does not return a result, which sets a failure apart from the
    // refusals handled below.
    std::optional<ReceiptSaved> stored;
    // NextPaymentNo is passed as a function, not as a value, so the store can ask for a fresh
    // number if the one shown is taken.
    RunCommand(this, [&] { stored = SaveReceipt(dbhouse->adoconn, receipt, NextPaymentNo); });
    if (!stored)
        return;
    const ReceiptSaved &saved = *stored;
    using Outcome = ReceiptSaved::Outcome;
    switch (saved.outcome) {
    case Outcome::SlipGone:
        return refuse(QStringLiteral("业务单%1已不存在，可能已被删除！").arg(Quoted(Edit1->text())), Edit9);
    case Outcome::ShortOfBalance:
        // The next save is checked against this figure. With 500 shown, 300 stored and 400 typed,
        // the check above passes, the store refuses and the field turns to 300.
        eye->setText(FloatToStr(saved.balance));
        return refuse(QStringLiteral("此客户余额不足支付本次收款金额，请先充值！"), Edit9);
    case Outcome::UnpaidChanged:
        Edit4->setText(FloatToStr(saved.unpaid));
        Edit5->setText(FloatToStr(saved.paid));
        // Edit9 still holds the old amount. If 200 was copied and 50 has been paid elsewhere,
        // Edit4 now shows 150 and Edit9 200, so 结清 has to be pressed again to copy the new figure.
        m_settled = false;
        return refuse(QStringLiteral("本张单据的欠款已被其他电脑改变，已刷新为%1，请重新结清后再保存！")
                          .arg(Edit4->text()),
                      Edit9);
    case Outcome::Saved:
        break;
    }
    // The receipt is already stored at this point; the message only tells the operator which
    // number it got.
    if (saved.number != Edit6->text()) {
        Edit6->setText(saved.number);
        Dialogs::message(QStringLiteral("收款单号已被占用，已改为%1").arg(saved.number), this);
    }
    // A phrase not remembered cannot undo the stored receipt.
    const QString phrase = Edit8->text();
    if (!phrase.isEmpty()) {
        try {
            // Counted first so that a summary used before is not added again; a new one can then
            // be found through 选择.
            if (dbhouse->adoconn.scalar("select count(*) as expr1001 from x_zyb where zymc= :zymc ", {{"zymc", phrase}})
                    .toInt()
                == 0)
                dbhouse->adoconn.execute("insert into x_zyb(zymc) values(:zymc)", {{"zymc", phrase}});
        } catch (const AppError &) {
        }
    }
    Dialogs::message(QStringLiteral("数据保存成功！"), this);
    // The only place that accepts the dialog, so an accepted result means a receipt was stored.
    accept();
}

// The receipt as typed; nothing is stored.
void TFormxzysk::spSkinButton3Click()
{
    if (Edit9->text().isEmpty())
        return refuse(QStringLiteral("金额不能为空！"), Edit9);
    if (const QString refusal = NumberRefusal(NumberKind::Total, QStringLiteral("收款金额"), Edit9->text());
        !refusal.isEmpty())
        return refuse(refusal, Edit9);
    const std::optional<double> amount = StrToFloat(Edit9->text());
    // The preview works with the balance shown and does not ask the database for a newer one.
    const double balance = shownNumber(eye);
    RunCommand(this, [&] {
        // Staged before the preview, which then shows these values. For a member with a balance of
        // 500 and an amount of 120, after is 380; for anyone else it is 0.
        StageReceipt({.date = Edit10->text(),
                      .payer = Edit2->text(),
                      .customer = Edit3->text(),
                      .number = Edit6->text(),
                      .amount = *amount,
                      .summary = Edit8->text(),
                      .method = ComboBox5->currentText(),
                      .member = esffy->text(),
                      .grade = efydj->text(),
                      .before = balance,
                      .after = member() ? balance - *amount : 0});
        PreviewReport(rmkdst, QStringLiteral("stpt.rmf"), this);
    });
}
