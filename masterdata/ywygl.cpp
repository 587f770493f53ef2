/*
 * Lists, searches, edits and deletes salesmen through one dataset, dbhouse->qywycx, which the grid
 * displays and which is not freed with the window. The first show runs a search; after that each
 * search closes the dataset, sets its statement and parameters again and opens it. Edit, delete
 * and export work on what is open in it at that moment and do nothing when it is closed or has no
 * rows.
 */
#include "masterdata/ywygl.h"

#include "core/FormFrame.h"
#include "core/XlsExport.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/xzywy.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormywygl *Formywygl = nullptr;

TFormywygl::TFormywygl(QWidget *parent)
    : QWidget(parent)
{
    // Closing destroys the window, and the destructor then clears Formywygl, so the pointer is not
    // left dangling.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("业务员管理"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("修改"));
    BitBtn4 = button("BitBtn4", QStringLiteral("删除"));
    BitBtn5 = button("BitBtn5", QStringLiteral("导出Excel"));
    BitBtn6 = button("BitBtn6", QStringLiteral("返回"));

    dbgrid3 = new DataGrid(this);
    dbgrid3->setObjectName("dbgrid3");
    // These columns are all read-only: a salesman is changed through the TFormxzywy dialog, not in
    // the grid.
    dbgrid3->setColumns({{.field = "xm", .title = QStringLiteral("姓名"), .width = 100, .readOnly = true},
                         {.field = "lxdh", .title = QStringLiteral("联系电话"), .width = 120, .readOnly = true},
                         {.field = "sfzh", .title = QStringLiteral("身份证号"), .width = 170, .readOnly = true},
                         {.field = "addr", .title = QStringLiteral("住址"), .width = 260, .readOnly = true}});
    dbgrid3->setDataSet(dbhouse->qywycx);
    dbgrid3->setRowSelect(true);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(conditions);
    row->addWidget(new QLabel(QStringLiteral("姓名或电话"), conditions));
    row->addWidget(Edit1);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6})
        row->addWidget(b);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addWidget(dbgrid3, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormywygl::BitBtn1Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormywygl::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormywygl::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormywygl::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormywygl::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormywygl::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    Formywygl = this;
}

TFormywygl::~TFormywygl()
{
    // Compared first because a second window may have replaced the pointer, and that one must stay
    // registered.
    if (Formywygl == this)
        Formywygl = nullptr;
}

void TFormywygl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!FirstShow(event, m_shown))
        return;
    BitBtn1Click();
}

void TFormywygl::closeEvent(QCloseEvent *event)
{
    // The dataset is reached through dbhouse and stays after this window is gone, so its rows have
    // to be let go here.
    dbhouse->qywycx->close();
    QWidget::closeEvent(event);
}

void TFormywygl::query()
{
    DataSet &qywycx = *dbhouse->qywycx;
    qywycx.close();
    qywycx.setSql("select * from dd_ywyb where xm like :xm or lxdh like :lxdh order by xm ");
    // The wildcard is only appended, so 138 becomes 138% and finds phones starting with 138; an
    // empty box becomes % and lists each salesman whose name or phone is not null.
    qywycx.setParam("xm", Edit1->text() + "%");
    qywycx.setParam("lxdh", Edit1->text() + "%");
    qywycx.open();
}

void TFormywygl::BitBtn1Click()
{
    RunCommand(this, [this] { query(); });
}

void TFormywygl::BitBtn2Click()
{
    TFormxzywy editor(this);
    editor.ini();
    editor.exec();
}

void TFormywygl::BitBtn3Click()
{
    DataSet &qywycx = *dbhouse->qywycx;
    if (!qywycx.isActive() || qywycx.isEmpty())
        return;
    TFormxzywy editor(this);
    // ini resets the fields, so it has to come before fillFrom; the other way round the row's
    // values would be wiped.
    editor.ini();
    editor.fillFrom(qywycx);
    editor.exec();
}

void TFormywygl::BitBtn4Click()
{
    DataSet &qywycx = *dbhouse->qywycx;
    if (!qywycx.isActive() || qywycx.isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this))
        return;
    // The iid is read from the current row before query closes the dataset. If the delete throws,
    // query is skipped and the list stays as it was.
    RunCommand(this, [this, &qywycx] {
        dbhouse->adoconn.execute("delete from dd_ywyb where iid= :iid ", {{"iid", qywycx.value("iid")}});
        query();
    });
}

void TFormywygl::BitBtn5Click()
{
    DataSet &qywycx = *dbhouse->qywycx;
    if (qywycx.isActive() && !qywycx.isEmpty())
        ExportDataSetToXls(qywycx, *dbgrid3);
}
