#include "app/allwindows.h"
#include "core/dbware.h"
#include "core/main.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>

namespace {

void addRows()
{
    Connection &db = dbhouse->adoconn;
    db.execute("insert into dd_khmcb(khbh,khmc,lb,jiid) values('K001','甲客户','所有',0),('K002','乙客户','所有',0)");
    db.execute("insert into dd_gysmcb(gysbh,gysmc,lb,jiid) values('S001','甲供应商','所有',0),('S002','乙供应商','所有',0)");
    db.execute("insert into dd_spmcb(spbh,spmc,lb,jiid) values('80001','长袍','所有',0),('80002','短褂','所有',0)");
    db.execute("insert into dd_ywyb(xm,lxdh) values('张三','1'),('李四','2')");
    db.execute("insert into dd_ckmcb(ckbh,ckmc,sfzck) values('09','备用仓','否')");
    // Long enough that the customer, supplier and goods lists read a first
    // screen and the rest as the grid asks for it.
    Transaction transaction(db);
    for (int i = 3; i < 3 + 2 * DataGrid::ScreenRows; ++i) {
        const QString n = QString::number(i);
        db.execute("insert into dd_khmcb(khbh,khmc,lb,jiid) values(:b,:m,'所有',0)",
                   {{"b", "K" + n.rightJustified(3, '0')}, {"m", QStringLiteral("客户") + n}});
        db.execute("insert into dd_gysmcb(gysbh,gysmc,lb,jiid) values(:b,:m,'所有',0)",
                   {{"b", "S" + n.rightJustified(3, '0')}, {"m", QStringLiteral("供应商") + n}});
        db.execute("insert into dd_spmcb(spbh,spmc,lb,jiid) values(:b,:m,'所有',0)",
                   {{"b", QString::number(80000 + i)}, {"m", QStringLiteral("服装") + n}});
    }
    transaction.commit();
}

// A category tree for each list, deep enough to take several statements.
void addCategories()
{
    Connection &db = dbhouse->adoconn;
    for (const char *table : {"jf_qyb", "jf_qybgys", "jf_qybsp"})
        for (int id = 1; id <= 6; ++id)
            db.execute(QString("insert into %1 (ID,PID,Caption2,kmh,kmm) values(:id,:pid,:c,:k,:c)").arg(table),
                       {{"id", id}, {"pid", id > 3 ? id - 3 : 0}, {"c", QStringLiteral("类别%1").arg(id)},
                        {"k", QString::number(id)}});
}

// The workers' statements wait at the gate while the test lives.
struct HeldWorkers
{
    HeldWorkers() { WorkerGate::hold(); }
    ~HeldWorkers() { WorkerGate::release(); }
};

// The connections the workers opened of their own that are still open.
QStringList workerConnections()
{
    QStringList open;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith("treefill") || name == "background")
            open << name;
    return open;
}

}

class TestProgramClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterAllWindows();
    }

    // Deleting a row in a master-data list, then closing the program: the
    // program ends without a word (the exit backup is written as ever).
    void closingAfterADelete_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::newRow("客户管理") << "s_khgl" << "dd_khmcb";
        QTest::newRow("供应商管理") << "s_gysgl" << "dd_gysmcb";
        QTest::newRow("产品资料登记") << "s_spsz" << "dd_spmcb";
        QTest::newRow("业务员管理") << "s_ywygl" << "dd_ywyb";
        QTest::newRow("仓库名称设置") << "N2" << "dd_ckmcb";
    }

    void closingAfterADelete()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        MainWindowFixture fixture;
        addRows();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);
        const QMdiSubWindow *child = Formmain->MdiArea->activeSubWindow();
        QVERIFY(child);
        QWidget *list = child->widget();
        const int before = dbhouse->adoconn.scalar("select count(*) from " + table).toInt();

        // The last listed row, which is neither the operator's warehouse nor a category.
        auto *grid = list->findChild<DataGrid *>();
        QVERIFY(grid);
        QVERIFY(grid->model()->rowCount() > 0);
        grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
        QPushButton *remove = nullptr;
        for (QPushButton *button : list->findChildren<QPushButton *>())
            if (button->text().startsWith(QStringLiteral("删除")) && button->text() != QStringLiteral("删除类别")
                && button->text() != QStringLiteral("全部删除"))
                remove = button;
        QVERIFY(remove);
        responder.answer(true);
        remove->click();
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from " + table).toInt(), before - 1);
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？")});

        // As the program ends: the main window closes, then goes with its windows.
        // Its list closed with it, before the connections, as the window's own
        // close does: a grid that still asks for rows while the program ends (a
        // late layout, a scroll) finds nothing to read on a closed connection.
        DataSet *rows = grid->dataSet();
        const QPointer<DataGrid> lateGrid(grid);
        Formmain->close();
        QVERIFY(!Formmain->isVisible());
        QVERIFY(!rows->isActive());
        if (lateGrid && lateGrid->model()->canFetchMore({}))
            lateGrid->model()->fetchMore({});
        QCoreApplication::processEvents();
        delete Formmain;
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("您确定要删除你选择的这条记录吗？")});
    }

    // Closing the program, or the window, while its worker still reads on a
    // connection of its own (a list's category tree, the stock view's
    // totals), held before its statement: the worker stops, the program's
    // connections close after it, and nothing is said.
    void closingWhileAWorkerReads_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("program");   // else the window alone first
        const QList<std::pair<QString, QString>> windows{{QStringLiteral("客户管理"), "s_khgl"},
                                                         {QStringLiteral("供应商管理"), "s_gysgl"},
                                                         {QStringLiteral("产品资料登记"), "s_spsz"},
                                                         {QStringLiteral("库存管理"), "N3"}};
        for (const auto &[caption, command] : windows) {
            QTest::addRow("%s, the program", qPrintable(caption)) << command << true;
            QTest::addRow("%s, the window", qPrintable(caption)) << command << false;
        }
    }

    void closingWhileAWorkerReads()
    {
        QFETCH(QString, command);
        QFETCH(bool, program);
        MainWindowFixture fixture;
        addRows();
        addCategories();
        ScriptedResponder responder;
        HeldWorkers held;
        LogInAsAdminAndRun(fixture, command);
        QMdiSubWindow *child = Formmain->MdiArea->activeSubWindow();
        QVERIFY(child);
        // The worker has its connection and waits to read.
        QTRY_COMPARE_WITH_TIMEOUT(WorkerGate::waiting(), 1, 60000);

        if (!program) {
            child->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
            // Stopped, not let through: the gate still holds.
            QTRY_COMPARE_WITH_TIMEOUT(WorkerGate::waiting(), 0, 60000);
        }
        Formmain->close();
        QVERIFY(!dbhouse->adoconn.isOpen());
        QCOMPARE(WorkerGate::waiting(), 0);
        QCOMPARE(workerConnections(), QStringList{});
        QCoreApplication::processEvents();
        delete Formmain;
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList{});
    }
};

CHENGHE_DB_TEST_MAIN(TestProgramClose)
#include "tst_programclose.moc"
