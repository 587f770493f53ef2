/*
 * Shows slips together with the receipts booked against them, and adds, deletes, exports and
 * prints those receipts. It is a DocumentList set up by receivablesKind(): the base class lists
 * the slips, and the first detail page is bound to dbhouse->qhkmxcx, which holds the receipts of
 * one slip. Adding or deleting a receipt is followed by a new query of the slips and a reload of
 * the receipts, in that order. Radio buttons narrow the slips by whether they are paid.
 */
#include "finance/ywdyskgl.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "documents/docprint.h"
#include "finance/receiptstore.h"
#include "finance/xzysk.h"
#include "masterdata/command.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "slips/ckgl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

TFormywdyskgl *Formywdyskgl = nullptr;

namespace {

using Footer = DataGrid::Footer;

// Shared by the preview and the designer, so a layout edited with 收款单报表设计 is the one 收款单打印 uses.
const QString ReceiptTemplate = QStringLiteral("stpt.rmf");

DocumentListKind receivablesKind()
{
    // Starts from the slip list's own description and alters a local copy, so what is not set
    // below stays as in that list.
    DocumentListKind kind = SlipListKind();
    kind.caption = QStringLiteral("业务单应收款管理");
    // Relies on SlipListKind() supplying at least one header column, with the one to be renamed in
    // first place.
    kind.headerColumns.first().title = QStringLiteral("是否租赁结束");
    kind.headerColumns.first().width = 90;   // room for the longer title
    kind.documentCommands = false;
    kind.hint = QStringLiteral("提示：先在订单汇总列表中选择一条要收款的记录，然后点下面的“新增单个收款”按钮！");
    // The query has two placeholders: `param` names the one for the slip number, and `fixedParams`
    // supplies :bz, so that rows of dd_hkb with another bz are left out. A name changed in the SQL
    // has to change there as well.
    kind.firstPage = DocumentListKind::FirstPage{
        .title = QStringLiteral("应收款管理"),
        .data = dbhouse->qhkmxcx,
        .sql = "select * from dd_hkb where qkdh= :qkdh and bz= :bz order by zddh  ",
        .param = "qkdh",
        .fixedParams = {{"bz", QStringLiteral("应收款")}},
        .columns = {
            ShowDocNosWhole(ListColumn("zddh", QStringLiteral("自动编号"), 110, Footer::Text), "CW", 5),
            ListColumn("khbh", QStringLiteral("客户编号"), 80),
            ListColumn("khmc", QStringLiteral("客户名称"), 140),
            ListColumn("sffy", QStringLiteral("是否会员"), 60),
            ListColumn("fydj", QStringLiteral("会员等级"), 70),
            ListColumn("zy", QStringLiteral("摘要"), 160),
            ListColumn("hkje", QStringLiteral("收款金额"), 90, Footer::Sum),
            ListColumn("skfs", QStringLiteral("结算方式"), 80),
            ListColumn("djrq", QStringLiteral("日期"), 120),
            ListColumn("bzsm", QStringLiteral("备注"), 140),
            ListColumn("czy", QStringLiteral("操作员"), 70),
        },
    };
    return kind;
}

}

TFormywdyskgl::TFormywdyskgl()
    : DocumentList(receivablesKind(), nullptr)
{
    Formywdyskgl = this;
    rbb1 = new QRadioButton(QStringLiteral("所有"), GroupBox1);
    rbb1->setObjectName("rbb1");
    // Set before the connections are made; besides, setChecked emits no `clicked`, so the default
    // does not close the list. The three buttons exclude one another because they share the parent
    // GroupBox1.
    rbb1->setChecked(true);
    rbb2 = new QRadioButton(QStringLiteral("已付清"), GroupBox1);
    rbb2->setObjectName("rbb2");
    rbb3 = new QRadioButton(QStringLiteral("未付清"), GroupBox1);
    rbb3->setObjectName("rbb3");
    auto *paidState = new QHBoxLayout;
    for (QRadioButton *button : {rbb1, rbb2, rbb3}) {
        paidState->addWidget(button);
        // A new state lists nothing until the next query.
        connect(button, &QRadioButton::clicked, this, [this] {
            setFooters(false, true);
            kind().headers->close();
        });
    }
    filterGrid->addLayout(paidState, 1, 6);

    Label7 = new QLabel(QStringLiteral("提示：先选择上面一条业务单记录再点“新增收款”按钮！"), firstPanel);
    Label7->setObjectName("Label7");
    Label7->setStyleSheet("color: red");
    const auto button = [this](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, firstPanel);
        made->setObjectName(name);
        made->setAutoDefault(false);
        return made;
    };
    spSkinButton9 = button("spSkinButton9", QStringLiteral("新增单个收款"));
    spSkinButton14 = button("spSkinButton14", QStringLiteral("删除收款"));
    spSkinButton15 = button("spSkinButton15", QStringLiteral("导出收款"));
    spSkinButton16 = button("spSkinButton16", QStringLiteral("收款单打印"));
    spSkinButton17 = button("spSkinButton17", QStringLiteral("收款单报表设计"));
    auto *panel = new QHBoxLayout(firstPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Label7);
    for (QPushButton *command : {spSkinButton9, spSkinButton14, spSkinButton15, spSkinButton16, spSkinButton17})
        panel->addWidget(command);
    panel->addStretch(1);

    connect(spSkinButton9, &QPushButton::clicked, this, &TFormywdyskgl::spSkinButton9Click);
    connect(spSkinButton14, &QPushButton::clicked, this, &TFormywdyskgl::spSkinButton14Click);
    connect(spSkinButton15, &QPushButton::clicked, this, [this] { exportGrid(DBGridEh2); });
    connect(spSkinButton16, &QPushButton::clicked, this, &TFormywdyskgl::spSkinButton16Click);
    connect(spSkinButton17, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { DesignReport(rmkdst, ReceiptTemplate, this); }); });
}

TFormywdyskgl::~TFormywdyskgl()
{
    if (Formywdyskgl == this)
        Formywdyskgl = nullptr;
}

// The payment filter is added on top of the base list's own conditions. With neither 已付清 nor 未付清
// chosen, the last case applies and paid and unpaid slips are both listed.
void TFormywdyskgl::restrictHeaders(DataSet &headers)
{
    DocumentList::restrictHeaders(headers);
    RestrictByPayment(headers, rbb2->isChecked()   ? PaymentFilter::Paid
                               : rbb3->isChecked() ? PaymentFilter::Unpaid
                                                   : PaymentFilter::All);
}

bool TFormywdyskgl::hasReceiptRow() const
{
    // Asks for an open data set first; a closed one counts as having no receipt, and deleting and
    // printing then do nothing.
    const DataSet &receipts = *dbhouse->qhkmxcx;
    return receipts.isActive() && !receipts.isEmpty();
}

// Against the highlighted slip, reached by a click or the keys; afterwards
// the list returns to the slip clicked last, showing the receipts of the
// slip received against.
void TFormywdyskgl::spSkinButton9Click()
{
    if (!hasHeaderRow())
        return;
    // Copied now because requeryAt reads the slips again and may leave another one current. For
    // example, if slip A was clicked and the keys then moved to B, the receipt goes to B, the list
    // returns to A, and loadDetails shows the receipts of B.
    const QString slip = kind().headers->text("xsdh");
    RunCommand(this, [this] {
        // The editor lives only inside this action and is destroyed when it ends, also by an
        // exception. loadSlip has to run before exec() so that the editor opens with the slip's
        // values.
        const auto editor = std::make_unique<TFormxzysk>(this);
        editor->setWindowTitle(QStringLiteral("新增应收款管理"));
        editor->Label1->setText(QStringLiteral("销售编号"));
        editor->Label9->setText(QStringLiteral("收款金额"));
        editor->loadSlip(*kind().headers);
        editor->exec();
    });
    requeryAt(SelectedDocNo);
    RunCommand(this, [this, &slip] { loadDetails(slip); });
}

void TFormywdyskgl::spSkinButton14Click()
{
    if (!hasReceiptRow())
        return;
    // Both numbers are copied while the receipt is still the current row; after the delete and the
    // reload the data set no longer holds it.
    const QString number = dbhouse->qhkmxcx->text("zddh");
    const QString slip = dbhouse->qhkmxcx->text("qkdh");
    if (!Dialogs::question(QStringLiteral("您确定要删除自动单号为：") + number + QStringLiteral("记录吗？"), this))
        return;
    RunCommand(this, [&number] { DeleteReceipt(dbhouse->adoconn, number); });
    // Returns to the slip the deleted receipt belonged to, not to the one clicked last as after
    // adding.
    requeryAt(slip);
    RunCommand(this, [this, &slip] { loadDetails(slip); });
}

void TFormywdyskgl::spSkinButton16Click()
{
    if (!hasReceiptRow())
        return;
    RunCommand(this, [this] {
        const DataSet &receipt = *dbhouse->qhkmxcx;
        // The balances before and after are taken from the receipt only if its sffy reads exactly
        // 是. A member's receipt with qye 500 and hye 380 prints those figures; for another
        // customer both are set to 0.
        const bool member = receipt.text("sffy") == QStringLiteral("是");
        // Fills the report's data from the stored receipt and so has to come before the preview is
        // opened.
        StageReceipt({.date = DateTimeToStr(receipt.value("djrq").toDateTime()),
                      .payer = receipt.text("khmc"),
                      .customer = receipt.text("khbh"),
                      .number = receipt.text("zddh"),
                      .amount = receipt.number("hkje"),
                      .summary = receipt.text("zy"),
                      .method = receipt.text("skfs"),
                      .member = receipt.text("sffy"),
                      .grade = receipt.text("fydj"),
                      .before = member ? receipt.number("qye") : 0,
                      .after = member ? receipt.number("hye") : 0});
        PreviewReport(rmkdst, ReceiptTemplate, this);
    });
}
