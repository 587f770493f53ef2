/*
 * Lists the grades through the shared data set qywycx and sends changes and deletions to
 * GradeStore by iid. The hidden query button is the one place that sets the query: the first show
 * and every deletion click it, while a change only requeries. The set is open from the first show
 * until the window closes, and the handlers that need a current row check hasRows() first.
 */
#include "finance/fydjgl.h"

#include "core/FormFrame.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "finance/gradestore.h"
#include "finance/xgfydj.h"
#include "finance/xzfydj.h"
#include "masterdata/command.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormfydjgl *Formfydjgl = nullptr;

TFormfydjgl::TFormfydjgl(QWidget *parent)
    : QWidget(parent)
{
    // Closing destroys the window, and the destructor then clears Formfydjgl, so the pointer does
    // not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会员等级设置"));
    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto button = [conditions](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, conditions);
        made->setObjectName(name);
        return made;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    // Hidden from the operator but still clicked by code, so its connection below must stay.
    BitBtn1->hide();
    BitBtn2 = button("BitBtn2", QStringLiteral("新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("修改"));
    BitBtn4 = button("BitBtn4", QStringLiteral("删除"));
    BitBtn5 = button("BitBtn5", QStringLiteral("导出Excel"));
    BitBtn6 = button("BitBtn6", QStringLiteral("返回"));

    dbgrid3 = new DataGrid(this);
    dbgrid3->setObjectName("dbgrid3");
    dbgrid3->setColumns({{.field = "fydj", .title = QStringLiteral("会员等级"), .width = 158, .readOnly = true},
                         {.field = "zk", .title = QStringLiteral("打几折"), .width = 152, .readOnly = true}});
    dbgrid3->setDataSet(dbhouse->qywycx);
    dbgrid3->setRowSelect(true);

    auto *row = new QHBoxLayout(conditions);
    for (QPushButton *command : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        row->addWidget(command);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(dbgrid3, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormfydjgl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormfydjgl::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormfydjgl::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormfydjgl::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormfydjgl::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    Formfydjgl = this;
}

TFormfydjgl::~TFormfydjgl()
{
    if (Formfydjgl == this)
        Formfydjgl = nullptr;
}

void TFormfydjgl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list loads when the window is first shown, not in the constructor; m_shown keeps later
    // shows from loading it again.
    if (FirstShow(event, m_shown))
        BitBtn1->click();
}

void TFormfydjgl::closeEvent(QCloseEvent *event)
{
    // The set belongs to dbhouse and outlives this window, so it is closed here explicitly.
    dbhouse->qywycx->close();
    QWidget::closeEvent(event);
}

bool TFormfydjgl::hasRows() const
{
    // The active test comes first, so a closed set is never asked whether it is empty.
    return dbhouse->qywycx->isActive() && !dbhouse->qywycx->isEmpty();
}

void TFormfydjgl::BitBtn1Click()
{
    RunCommand(this, [] {
        DataSet &qywycx = *dbhouse->qywycx;
        qywycx.close();
        qywycx.setSql("select * from dd_fydjb  order by fydj ");
        qywycx.open();
    });
}

// 新增: the dialog refreshes the list after each grade it saves.
void TFormfydjgl::BitBtn2Click()
{
    TFormxzfydj dialog(this);
    dialog.iniClick();
    dialog.exec();
}

// 修改 the current grade; the list is read again from its start.
void TFormfydjgl::BitBtn3Click()
{
    if (!hasRows())
        return;
    DataSet &qywycx = *dbhouse->qywycx;
    // Taken before the dialog runs: the update then goes to the grade shown in the dialog,
    // whatever row is current when it ends.
    const qlonglong iid = qywycx.integer("iid");
    TFormxgfydj dialog(this);
    // Called before the edits are filled, so that the values set below are what the dialog opens
    // with.
    dialog.iniClick();
    dialog.Edit1->setText(qywycx.text("fydj"));
    dialog.Edit2->setText(FloatToStr(qywycx.number("zk")));
    if (dialog.exec() != TFormxgfydj::Confirmed)
        return;
    RunCommand(this, [&] {
        const std::optional<double> discount = StrToFloat(dialog.Edit2->text());
        // The dialog's text is converted only here, after it was confirmed. Text that is no
        // number, such as "abc", gives no value and throws before anything is written; a number
        // must still pass the discount rule below.
        if (!discount)
            throw AppError(QStringLiteral("打几折“%1”不是有效的数字！").arg(Quoted(dialog.Edit2->text())));
        if (const QString refusal = NumberRefusal(NumberKind::Discount, QStringLiteral("打几折"), *discount);
            !refusal.isEmpty())
            throw AppError(refusal);
        const bool changed = GradeStore::change(dbhouse->adoconn, iid, dialog.Edit1->text(), *discount);
        // Read again before the result is judged, so that a grade found gone has also left the
        // list when the message appears.
        qywycx.requery();
        if (!changed)
            throw AppError(GradeStore::goneMessage());
    });
}

void TFormfydjgl::BitBtn4Click()
{
    if (!hasRows())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    // Read after the question was answered and before the list is reloaded, since the reload moves
    // the current row.
    const qlonglong iid = dbhouse->qywycx->integer("iid");
    RunCommand(this, [this, iid] {
        if (!GradeStore::remove(dbhouse->adoconn, iid))
            Dialogs::message(GradeStore::goneMessage(), this);
    });
    // Reloads whether or not the row was still there, so a grade deleted on another PC disappears
    // as well.
    BitBtn1->click();
}

void TFormfydjgl::BitBtn5Click()
{
    if (hasRows())
        ExportDataSetToXls(*dbhouse->qywycx, *dbgrid3);
}
