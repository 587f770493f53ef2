/*
 * Lets the operator search the reservation headers and pick one. The constructor builds the filter
 * fields, three buttons and a read-only grid over dbhouse->qckhzcx2. The first show fills in a
 * date range and runs the same BitBtn1Click() as the 查询 button, and each run replaces the rows of
 * that data set. The dialog itself reports just a result code through done(); the choice is the
 * data set's current row, and since the data set belongs to dbhouse it outlives the dialog.
 */
#include "reservations/dcydcx.h"

#include "core/CommonFuncs.h"
#include "core/FormFrame.h"
#include "core/dbware.h"
#include "documents/docfilter.h"
#include "masterdata/command.h"
#include "masterdata/dckhtqb.h"
#include "platform/base/clock.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formbehaviour.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormdcydcx *Formdcydcx = nullptr;

TFormdcydcx::TFormdcydcx(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("预定记录查询"));

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, GroupBox1);
        b->setObjectName(name);
        // Qt makes push buttons in a dialog auto-default, so Enter in a search field would press
        // one of them. Switching that off keeps Enter from starting a query or closing the picker
        // by accident.
        b->setAutoDefault(false);
        return b;
    };
    Options options;
    options.numberPrefix = "DD";
    createFilter(
        GroupBox1,
        [](const QString &text, QWidget *owner, const std::function<void(const DataSet &)> &take) {
            return LookUpCustomer(text, CustomerMatch::ListFilter, owner, take);
        },
        "khmc", options);
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn5 = button("BitBtn5", QStringLiteral("确定"));
    BitBtn6 = button("BitBtn6", QStringLiteral("返回"));

    dbgrid333 = new DataGrid(this);
    dbgrid333->setObjectName("dbgrid333");
    dbgrid333->setRowSelect(true);
    dbgrid333->setEnterMovesOn(false);
    dbgrid333->setColumns({ShowDocNosWhole({.field = "xsdh", .title = QStringLiteral("预定单号"), .width = 120,
                                            .readOnly = true},
                                           "DD", 4),
                           {.field = "ksrq", .title = QStringLiteral("预定计划开始日期"), .width = 120, .readOnly = true},
                           {.field = "sfwc", .title = QStringLiteral("是否已租赁"), .width = 70, .readOnly = true},
                           {.field = "khbh", .title = QStringLiteral("客户编号"), .width = 80, .readOnly = true},
                           {.field = "khmc", .title = QStringLiteral("客户名称"), .width = 140, .readOnly = true},
                           {.field = "lxdh", .title = QStringLiteral("联系电话"), .width = 100, .readOnly = true},
                           {.field = "sffy", .title = QStringLiteral("是否会员"), .width = 60, .readOnly = true},
                           {.field = "djje", .title = QStringLiteral("定金金额"), .width = 80, .readOnly = true},
                           {.field = "xmmc", .title = QStringLiteral("项目名称"), .width = 140, .readOnly = true},
                           {.field = "xmdz", .title = QStringLiteral("项目地址"), .width = 140, .readOnly = true},
                           {.field = "xmfzr", .title = QStringLiteral("项目负责人"), .width = 80, .readOnly = true},
                           {.field = "xmfzrdh", .title = QStringLiteral("项目负责人电话"), .width = 100,
                            .readOnly = true},
                           {.field = "jsrq", .title = QStringLiteral("结束日期"), .width = 120, .readOnly = true},
                           {.field = "ts", .title = QStringLiteral("天数"), .width = 50, .readOnly = true},
                           {.field = "zllb", .title = QStringLiteral("租赁项目类别"), .width = 100, .readOnly = true},
                           {.field = "drq", .title = QStringLiteral("登记日期"), .width = 90, .readOnly = true},
                           {.field = "bzsm", .title = QStringLiteral("备注说明"), .width = 160, .readOnly = true}});
    dbgrid333->setDataSet(dbhouse->qckhzcx2);

    auto *filters = new QGridLayout(GroupBox1);
    placeFilter(filters, 0, QStringLiteral("客户编号或名称"), QStringLiteral("预订单号"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn6);
    filters->addLayout(buttons, 1, 4, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(dbgrid333, 1);
    setFixedSize(1000, 560);
    // The pointers are read at this moment, so the call has to follow the creation of the filter
    // fields, the buttons and the grid.
    GiveTabOrder({Edit2, Edit3, Edit4, Edit5, Edit1, BitBtn1, BitBtn5, BitBtn6, dbgrid333});

    connect(BitBtn1, &QPushButton::clicked, this, &TFormdcydcx::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { done(Chosen); });
    connect(BitBtn6, &QPushButton::clicked, this, &TFormdcydcx::reject);

    Formdcydcx = this;
}

TFormdcydcx::~TFormdcydcx()
{
    // A picker created later has already put itself in the global; its pointer must survive the
    // end of this one.
    if (Formdcydcx == this)
        Formdcydcx = nullptr;
}

void TFormdcydcx::reject()
{
    // Escape and the close box arrive here as well. QDialog::reject() would end with 0, which is
    // neither of the two results the callers are told to expect.
    done(NotChosen);
}

void TFormdcydcx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the dialog again must not run FormShow() a second time, as that would overwrite the
    // dates the operator typed and move the current row.
    if (!FirstShow(event, m_shown))
        return;
    CentreOnScreen(this);
    FormShow();
}

// Opens on the reservations registered in the last 45 days.
void TFormdcydcx::FormShow()
{
    const QDate today = Clock::today();
    // The dates go into the fields before the query runs, since it takes its range from them.
    // Opened on 2024-03-31, the picker starts with 2024-02-15 to 2024-03-31.
    Edit2->setText(today.addDays(-45).toString("yyyy-MM-dd"));
    Edit3->setText(today.toString("yyyy-MM-dd"));
    BitBtn1Click();
}

void TFormdcydcx::BitBtn1Click()
{
    RunCommand(this, [this] {
        DataSet &qckhzcx2 = *dbhouse->qckhzcx2;
        // The same data set serves each search, so the previous result is closed before its
        // statement is replaced.
        qckhzcx2.close();
        qckhzcx2.setSql("select * from dd_ddhzb where  (khbh like :khbh or khmc like :khmc or pyzjh like :pyzjh or "
                        "lxdh like :lxdh )");
        const QString customer = Edit4->text();
        // The customer code matches from its start, the other three columns anywhere: "12" becomes
        // "12%" for khbh and "%12%" for khmc, pyzjh and lxdh. An empty field gives "%" and "%%",
        // which match every value except null.
        qckhzcx2.setParam("khbh", customer + "%");
        for (const char *field : {"khmc", "pyzjh", "lxdh"})
            qckhzcx2.setParam(field, "%" + customer + "%");
        // The remaining conditions extend the where clause. The parentheses around the four
        // alternatives keep them one group beside those conditions, and "order by" can be appended
        // only after the last of them.
        restrictQuery(qckhzcx2, "xsdh");
        qckhzcx2.addSql(" order by xsdh ");
        qckhzcx2.open();
    });
}
