/*
 * Lists stored recharges by search text and date range, and starts adding, changing, deleting and
 * exporting them. The rows live in the shared data set dbhouse->qfyczcx, which the grid displays
 * and the recharge dialog also reads again after a save. The query sits behind the hidden BitBtn3:
 * the first show, the visible query button and the end of a recharge, change or confirmed delete
 * all click it. Changes go through the recharge store by the row's iid, never through the grid, so
 * the list has to be queried again to show them.
 */
#include "finance/ykczcx.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/Pickdate.h"
#include "core/dbware.h"
#include "documents/docfilter.h"
#include "finance/rechargestore.h"
#include "finance/xgykcz.h"
#include "finance/ykcz.h"
#include "masterdata/command.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/fieldbutton.h"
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

TFormykczcx *Formykczcx = nullptr;

namespace {

using Footer = DataGrid::Footer;

}

TFormykczcx::TFormykczcx(QWidget *parent)
    : QWidget(parent)
{
    // Closing the window also deletes it, and the destructor then resets Formykczcx.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会员充值管理"));
    auto *panel = new QGroupBox(this);
    const auto edit = [panel](const char *name) {
        auto *made = new QLineEdit(panel);
        made->setObjectName(name);
        return made;
    };
    const auto button = [panel](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, panel);
        made->setObjectName(name);
        made->setAutoDefault(false);
        return made;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    BitBtn1 = button("BitBtn1", ">>>");
    BitBtn2 = button("BitBtn2", ">>>");
    BitBtn3 = button("BitBtn3", QStringLiteral("查询"));
    spSkinButton1 = button("spSkinButton1", QStringLiteral("查询"));
    spSkinButton3 = button("spSkinButton3", QStringLiteral("充值"));
    spSkinButton8 = button("spSkinButton8", QStringLiteral("充值修改"));
    spSkinButton4 = button("spSkinButton4", QStringLiteral("充值删除"));
    spSkinButton6 = button("spSkinButton6", QStringLiteral("导出Excel"));
    spSkinButton2 = button("spSkinButton2", QStringLiteral("退出"));
    // BitBtn1 and BitBtn2 appear while their date field has the focus. BitBtn3 stays hidden, but
    // click() works on a hidden button, so it can serve as the common entry to the query.
    for (QPushButton *hidden : {BitBtn1, BitBtn2, BitBtn3})
        hidden->hide();

    dbgrid1 = new DataGrid(this);
    dbgrid1->setObjectName("dbgrid1");
    const auto column = [](const char *field, const QString &title, int width, Footer footer = Footer::None) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true, .footer = footer};
    };
    // The footer of the first column holds the word 合计 as a label for the sums under the two
    // amount columns.
    DataGrid::Column code = column("khbh", QStringLiteral("客户编号"), 122, Footer::Text);
    code.footerText = QStringLiteral("合计：");
    dbgrid1->setColumns({code, column("khmc", QStringLiteral("客户名称"), 202),
                         column("fydj", QStringLiteral("会员等级"), 105), column("lxdh", QStringLiteral("联系电话"), 105),
                         column("bcje", QStringLiteral("本次充值金额"), 145, Footer::Sum),
                         column("kxhje", QStringLiteral("本次可消费金额"), 116, Footer::Sum),
                         column("drq", QStringLiteral("日期"), 105), column("bzsm", QStringLiteral("备注"), 309)});
    dbgrid1->setDataSet(dbhouse->qfyczcx);
    dbgrid1->setRowSelect(true);

    auto *filters = new QGridLayout(panel);
    filters->addWidget(new QLabel(QStringLiteral("输入会员编号或姓名或手机号"), panel), 0, 0);
    filters->addWidget(Edit1, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("充值日期从"), panel), 0, 2);
    filters->addWidget(Edit2, 0, 3);
    filters->addWidget(BitBtn1, 0, 4);
    filters->addWidget(new QLabel(QStringLiteral("到"), panel), 0, 5);
    filters->addWidget(Edit3, 0, 6);
    filters->addWidget(BitBtn2, 0, 7);
    auto *commands = new QHBoxLayout;
    for (QPushButton *command : {BitBtn3, spSkinButton1, spSkinButton3, spSkinButton8, spSkinButton4, spSkinButton6,
                                 spSkinButton2})
        commands->addWidget(command);
    commands->addStretch();
    filters->addLayout(commands, 1, 0, 1, 8);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(dbgrid1, 1);

    ShowButtonWhileFocused(Edit2, BitBtn1);
    ShowButtonWhileFocused(Edit3, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        PickDate(Edit2, this);
        BitBtn1->hide();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        PickDate(Edit3, this);
        BitBtn2->hide();
    });
    connect(BitBtn3, &QPushButton::clicked, this, &TFormykczcx::BitBtn3Click);
    // Forwards to the hidden button instead of calling the slot, so there is a single connection
    // to BitBtn3Click.
    connect(spSkinButton1, &QPushButton::clicked, BitBtn3, &QPushButton::click);
    connect(spSkinButton3, &QPushButton::clicked, this, &TFormykczcx::spSkinButton3Click);
    connect(spSkinButton8, &QPushButton::clicked, this, &TFormykczcx::spSkinButton8Click);
    connect(spSkinButton4, &QPushButton::clicked, this, &TFormykczcx::spSkinButton4Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormykczcx::spSkinButton6Click);
    connect(spSkinButton2, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
    connect(dbgrid1, &DataGrid::cellClicked, this, &TFormykczcx::dbgrid1CellClick);

    Formykczcx = this;
}

TFormykczcx::~TFormykczcx()
{
    if (Formykczcx == this)
        Formykczcx = nullptr;
}

void TFormykczcx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list opens already filled; showing the window again later does not have to repeat the
    // query.
    if (FirstShow(event, m_shown))
        BitBtn3->click();
}

void TFormykczcx::closeEvent(QCloseEvent *event)
{
    // The footers are switched off while the data set is still open, before their rows go. The
    // data set comes from dbhouse and is not a child of this window, so it is closed here
    // explicitly.
    dbgrid1->setFootersActive(false);
    dbhouse->qfyczcx->close();
    QWidget::closeEvent(event);
}

bool TFormykczcx::hasRows() const
{
    // The order matters: isEmpty is asked only of an open data set. After a failed query this
    // returns false, which keeps the row commands from acting.
    return dbhouse->qfyczcx->isActive() && !dbhouse->qfyczcx->isEmpty();
}

// The query: the text anywhere in the code, name or phone; a date range
// counts its last day whole.
void TFormykczcx::BitBtn3Click()
{
    // The footers stay off while the rows are replaced and come back after open() has succeeded.
    // If the query fails, the list is left closed and without sums.
    dbgrid1->setFootersActive(false);
    DataSet &qfyczcx = *dbhouse->qfyczcx;
    qfyczcx.close();
    RunCommand(this, [this, &qfyczcx] {
        // setSql starts the text afresh, so date conditions of an earlier query do not pile up.
        // The brackets hold the three alternatives together; without them an added `and` would
        // bind to the phone test alone.
        qfyczcx.setSql("select * from dd_khczb where (khbh like :khbh or khmc like :khmc or lxdh like :lxdh ) ");
        // The same pattern goes to the three fields: "138" becomes "%138%" and finds a phone such
        // as 13800000000 or a code A138. An empty search gives "%%", which matches whatever text
        // is present.
        for (const char *field : {"khbh", "khmc", "lxdh"})
            qfyczcx.setParam(field, "%" + Edit1->text() + "%");
        // An empty date adds neither condition nor parameter, so the range stays open on that
        // side.
        if (!Edit2->text().isEmpty()) {
            qfyczcx.addSql(" and drq>= :rq0 ");
            qfyczcx.setParam("rq0", DateBound(Edit2->text(), false));
        }
        if (!Edit3->text().isEmpty()) {
            qfyczcx.addSql(" and drq<= :rq1 ");
            qfyczcx.setParam("rq1", DateBound(Edit3->text(), true));
        }
        // Has to come last, after the optional conditions, because SQL takes no further `and` of
        // the where clause behind `order by`.
        qfyczcx.addSql("  order by iid ");
        qfyczcx.open();
        dbgrid1->setFootersActive(true);
    });
}

void TFormykczcx::dbgrid1CellClick()
{
    // Remembers the clicked row for spSkinButton8Click; moving through the list by keys does not
    // come through here.
    if (hasRows())
        SelectedRechargeId = int(dbhouse->qfyczcx->integer("iid"));
}

// 充值
void TFormykczcx::spSkinButton3Click()
{
    {
        // The inner block destroys the dialog before the list is queried again. The date is set
        // before exec() because the dialog does not clear that field when it first shows.
        TFormykcz dialog(this);
        dialog.Edit7->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
        dialog.exec();
    }
    // Runs however the dialog was closed, since several recharges may have been saved before 返回
    // was pressed.
    BitBtn3->click();
}

// 充值修改: the current recharge; afterwards the list returns to the row
// clicked last.
void TFormykczcx::spSkinButton8Click()
{
    if (!hasRows())
        return;
    const DataSet &recharge = *dbhouse->qfyczcx;
    // Copied before the dialog opens, so the change goes to the recharge whose values were loaded,
    // whatever row is current by then.
    const qlonglong iid = recharge.integer("iid");
    {
        TFormxgykcz dialog(this);
        dialog.Edit1->setText(recharge.text("khbh"));
        dialog.Edit2->setText(recharge.text("khmc"));
        dialog.efydj->setText(recharge.text("fydj"));
        dialog.ezk->setText(FloatToStr(recharge.number("zk")));
        dialog.Edit3->setText(FloatToStr(recharge.number("qje")));
        dialog.Edit4->setText(FloatToStr(recharge.number("bcje")));
        dialog.ekxhje->setText(FloatToStr(recharge.number("kxhje")));
        dialog.Edit5->setText(recharge.text("bzsm"));
        dialog.Edit7->setText(DateTimeToStr(recharge.dateTime("drq")));
        if (dialog.exec() == TFormxgykcz::Confirmed) {
            // The entered values are used only after a confirmed close. The operator is filled in
            // here, so the change is stored under the user now logged in.
            RechargeChange change = dialog.change;
            change.operatorName = CurrentUserName;
            RunCommand(this, [this, iid, &change] {
                const RechargeChanged changed = ChangeRecharge(dbhouse->adoconn, iid, change);
                // Three results are told apart: a refusal with its own text, a recharge that no
                // longer exists, and a change that was stored, reported with the new balance.
                if (!changed.refused.isEmpty())
                    Dialogs::message(changed.refused, this);
                else if (!changed.changed)
                    Dialogs::message(RechargeGoneMessage(), this);
                else
                    Dialogs::message(QStringLiteral("修改充值成功\r\n当前余额为：") + FloatToStr(changed.after), this);
            });
        }
    }
    BitBtn3->click();
    // The new query may have failed or returned nothing, for instance when the changed recharge no
    // longer fits the filter, so the rows are checked before the search.
    if (hasRows())
        dbhouse->qfyczcx->locate("iid", SelectedRechargeId);
}

// 充值删除
void TFormykczcx::spSkinButton4Click()
{
    if (!hasRows())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    // Read before the query below replaces the rows.
    const qlonglong iid = dbhouse->qfyczcx->integer("iid");
    RunCommand(this, [this, iid] {
        // False means there was nothing left to delete; the query that follows then also drops the
        // stale row from the list.
        if (!DeleteRecharge(dbhouse->adoconn, iid))
            Dialogs::message(RechargeGoneMessage(), this);
    });
    BitBtn3->click();
}

void TFormykczcx::spSkinButton6Click()
{
    if (hasRows())
        ExportGridToFile(dbgrid1);
}
