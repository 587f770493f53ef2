/*
 * Shows rental slips with their detail lines and fees, and moves the goods of ticked slips into
 * stock or back out. endedKind describes captions, columns and the ended flag, and SlipStatusList
 * builds the window from that; the class adds a stock filter, two commands and a progress bar.
 * Edits in DBGrid2 go through postLine, which moveTicked also calls before it touches stock.
 * CompensationMode and m_lineGuard are set in showEvent and released in closeEvent, so line edits
 * between the two run under the guard. The datasets belong to dbhouse, not to the window.
 */
#include "slips/ywjscx.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "slips/sfjsts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

TFormywjscx *Formywjscx = nullptr;

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Builds the description that the base constructor consumes, so it has to be a free function: no
// member of the window exists yet when it runs.
SlipStatusKind endedKind()
{
    using Footer = DataGrid::Footer;
    const auto shown = [](const char *field, const QString &title, int width, Footer footer = Footer::None) {
        return StatusColumn(field, title, width, footer);
    };
    SlipStatusKind kind;
    kind.list = SlipStatusListKind(QStringLiteral("业务结束状态查询(产品归还管理)"),
                                   QStringLiteral("业务单明细列表(归还明细)"), QStringLiteral("租赁日期从"));
    kind.list.linesEditable = true;
    kind.flagLabel = QStringLiteral("是否结束");
    kind.flag = SlipFlag::Ended;
    kind.setCaption = QStringLiteral("结束状态设置");
    kind.list.headerColumns = {
        {.field = "sfxz", .title = QStringLiteral("选择"), .width = 40, .checkBox = true, .footer = Footer::Text,
         .footerText = QStringLiteral("合计:")},
        shown("sfwc", QStringLiteral("是否结束(归还)"), 90),
        ShowDocNosWhole(shown("xsdh", QStringLiteral("业务单号"), 135), "CK", 4),
        shown("khbh", QStringLiteral("客户编号"), 80),
        shown("khmc", QStringLiteral("客户名称"), 140),
        shown("lxr", QStringLiteral("联系人"), 70),
        shown("sffy", QStringLiteral("是否会员"), 60),
        shown("fydj", QStringLiteral("会员等级"), 70),
        shown("xmmc", QStringLiteral("项目名称"), 140),
        shown("xmdz", QStringLiteral("项目地址"), 140),
        shown("xmfzr", QStringLiteral("项目负责人"), 80),
        shown("xmfzrdh", QStringLiteral("项目负责人电话"), 100),
        shown("ksrq", QStringLiteral("租赁开始日期"), 120),
        shown("jsrq", QStringLiteral("租赁结束日期"), 120),
        shown("ts", QStringLiteral("天数"), 50),
        shown("zllb", QStringLiteral("租赁项目类别"), 100),
        shown("dzje", QStringLiteral("不含税金额合计"), 100, Footer::Sum),
        shown("yhje", QStringLiteral("优惠金额"), 80, Footer::Sum),
        shown("yhhje", QStringLiteral("优惠后金额"), 90, Footer::Sum),
        shown("djje", QStringLiteral("定金金额"), 80, Footer::Sum),
        shown("slz", QStringLiteral("税率"), 50),
        shown("se", QStringLiteral("税额"), 80, Footer::Sum),
        shown("jshjje", QStringLiteral("含税合计金额"), 100, Footer::Sum),
        shown("hjyskje", QStringLiteral("合计应收款金额"), 100, Footer::Sum),
        shown("drq", QStringLiteral("登记日期"), 120),
        shown("sfzdrk", QStringLiteral("是否自动入库了"), 90),
        shown("bzsm", QStringLiteral("备注说明"), 160),
    };
    // The tooltip background of the current palette marks ghsl, the column the operator fills in.
    // It is read once here, so a later palette change does not reach a window already built.
    const QColor typed = QPalette().color(QPalette::ToolTipBase);
    kind.list.lineColumns = {
        ShowDocNosWhole(shown("xsdh", QStringLiteral("业务单号"), 135, Footer::Text), "CK", 4),
        shown("spbh", QStringLiteral("产品编号"), 80),
        shown("spmc", QStringLiteral("产品名称"), 140),
        shown("xhgg", QStringLiteral("型号规格"), 90),
        shown("dw", QStringLiteral("单位"), 50),
        shown("sl", QStringLiteral("租赁数量"), 70),
        {.field = "ghsl", .title = QStringLiteral("归还数量"), .width = 70, .background = typed},
        {.field = "sfje", .title = QStringLiteral("损坏金额"), .width = 80, .footer = Footer::Sum},
        shown("dj", QStringLiteral("租赁单价/天"), 80),
        shown("ts", QStringLiteral("天数"), 50),
        shown("je", QStringLiteral("租赁金额"), 90, Footer::Sum),
    };
    kind.list.feeColumns = {
        shown("fymc", QStringLiteral("其他费用名称"), 200, Footer::Text),
        shown("je", QStringLiteral("金额"), 90, Footer::Sum),
        shown("bzsm", QStringLiteral("备注"), 240),
    };
    kind.flagDialog = [](QWidget *owner) { return new TFormsfjsts(owner); };
    return kind;
}

}

// The base constructor runs first and creates GroupBox1, DBGrid2 and the shared buttons;
// everything below relies on them.
TFormywjscx::TFormywjscx()
    : SlipStatusList(endedKind(), nullptr)
{
    ComboBox2 = new QComboBox(GroupBox1);
    ComboBox2->setObjectName("ComboBox2");
    ComboBox2->addItems({QStringLiteral("所有"), Yes, No});
    // Positions 0 and 1 put the label and box ahead of the filters the base has already placed;
    // the stretch of 1 gives the spare width to the box.
    statusFilters()->insertWidget(0, new QLabel(QStringLiteral("是否入库了"), GroupBox1));
    statusFilters()->insertWidget(1, ComboBox2, 1);

    spSkinButton1 = command("spSkinButton1", QStringLiteral("钩选好的记录自动入库(归还)"));
    spSkinButton6 = command("spSkinButton6", QStringLiteral("钩选好的记录入库取消"));
    pgg1 = new QProgressBar(GroupBox1);
    pgg1->setObjectName("pgg1");
    pgg1->setValue(0);
    Label1 = new QLabel(QStringLiteral("提示:请先钩先好记录，再点“结束状态设置”"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setStyleSheet("color: red");
    placeCommands({spSkinButton5, spSkinButton2, spSkinButton3, spSkinButton7, spSkinButton1, spSkinButton6, pgg1,
                   Label1, spSkinButton4});

    // Three signals lead to postLine because a line can be left by changing column, by leaving the
    // grid, or merely be clicked. Its result is ignored here; moveTicked is the caller that acts
    // on it.
    connect(DBGrid2, &DataGrid::columnChanged, this, &TFormywjscx::postLine);
    connect(DBGrid2, &DataGrid::focusLeft, this, &TFormywjscx::postLine);
    connect(DBGrid2, &DataGrid::cellClicked, this, &TFormywjscx::postLine);
    connect(spSkinButton1, &QPushButton::clicked, this, &TFormywjscx::spSkinButton1Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &TFormywjscx::spSkinButton6Click);
    Formywjscx = this;
}

TFormywjscx::~TFormywjscx()
{
    // A newer window may already have put itself in the pointer. If A closes, B opens and A is
    // deleted afterwards, the pointer is B and must stay so.
    if (Formywjscx == this)
        Formywjscx = nullptr;
}

// Set on showing and reset on closing, not on destruction: the main window
// may open the next instance before this one is deleted.
void TFormywjscx::showEvent(QShowEvent *event)
{
    // Qt can send several show events to one window, for instance after it was hidden. The test
    // keeps the guard from being built twice, and both settings are in place before the base
    // handles the event.
    if (!m_lineGuard) {
        CompensationMode = 1;
        m_lineGuard.emplace(*dbhouse->qckmxcx);
    }
    SlipStatusList::showEvent(event);
}

void TFormywjscx::closeEvent(QCloseEvent *event)
{
    // The base finishes closing while the mode and the guard still hold; they are dropped after
    // it, in that order.
    SlipStatusList::closeEvent(event);
    CompensationMode = 0;
    m_lineGuard.reset();
}

// Adds the stock condition to a header query under construction. The text starts with "and", so
// the statement must already have a where clause. 所有 adds nothing, while 是 or 否 is bound as the
// value of sfzdrk.
void TFormywjscx::restrictStatus(DataSet &headers) const
{
    if (ComboBox2->currentText() == QStringLiteral("所有"))
        return;
    headers.addSql(" and sfzdrk= :sfzdrk ");
    headers.setParam("sfzdrk", ComboBox2->currentText());
}

void TFormywjscx::showingSlip(const DataSet &headers)
{
    // Limited to slips marked 否: on a slip already put back, the stored quantities are what was
    // booked and must not be filled in again.
    if (headers.text("sfzdrk") == No)
        PrefillReturnedQuantities(dbhouse->adoconn, headers.text("xsdh"));
}

// The current line, also when merely clicked, so that it is marked as set
// here with its damage. A refusal is told and the line stays as typed.
bool TFormywjscx::postLine()
{
    DataSet &lines = *dbhouse->qckmxcx;
    // No open line counts as success, so moveTicked can go on when the line list is closed or
    // empty.
    if (!lines.isActive() || lines.isEmpty())
        return true;
    // Edit mode is entered even if nothing was typed, which gives postRow a row to post after a
    // mere click.
    lines.edit();
    return DBGrid2->postRow();
}


void TFormywjscx::spSkinButton1Click()
{
    if (!hasHeaderRow()
        || !Dialogs::question(QStringLiteral("您确定要把钩先好的记录自动入库吗，自动入库后，库存数量自动增加"), this))
        return;
    moveTicked(true);
}

void TFormywjscx::spSkinButton6Click()
{
    if (!hasHeaderRow() || !Dialogs::question(QStringLiteral("您确定要把钩先好的记录，且已入库的记录，取消吗？"), this))
        return;
    moveTicked(false);
}

// Shared path of both stock commands; the callers have already checked for a row and asked the
// operator. It posts pending edits, collects slip numbers, moves the stock, refreshes, and then
// reports.
void TFormywjscx::moveTicked(bool putBack)
{
    // Pending edits in both grids are posted before the ticks are read. If either post is refused,
    // nothing is moved and the operator stays on the row.
    if (!dbgrid3->postRow() || !postLine())
        return;
    std::optional<SlipsMoved> moved;
    RunCommand(this, [&] {
        checkDates();
        // Putting back takes ticked slips marked 否, cancelling those marked 是, so ticked slips
        // already in the wanted state are left out.
        const QStringList numbers = tickedNumbers(putBack ? No : Yes);
        // The maximum is at least 1 because a QProgressBar with range 0 to 0 shows a busy
        // animation. Three slips give 0 to 3, none gives 0 to 1.
        pgg1->setRange(0, qMax(1, int(numbers.size())));
        pgg1->setValue(0);
        const auto step = [this](int done) {
            pgg1->setValue(done);
            // The loop over the slips holds up the event loop, so the bar is painted at once
            // instead of waiting for the next paint event.
            pgg1->repaint();
        };
        moved = putBack ? PutBackSlips(dbhouse->adoconn, numbers, step)
                        : CancelPutBack(dbhouse->adoconn, numbers, step);
        dbhouse->qckhzcx->first();
        BitBtn1Click();
    });
    // The optional is filled only after the stock call has returned. If the command ended earlier
    // there is no result to report, and just the bar is reset.
    if (moved)
        Dialogs::message(SlipsMovedMessage(*moved, putBack), this);
    pgg1->setValue(0);
}
