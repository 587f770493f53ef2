#include "core/dbware.h"
#include "platform/db/dberror.h"
#include "responder.h"
#include "slipeditor.h"
#include "sliptest.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QGuiApplication>

using namespace SlipTest;

namespace {

Connection &shared()
{
    return dbhouse->adoconn;
}

int storedSlips()
{
    return shared().scalar("select count(*) from dd_ckhzb").toInt();
}

double stockOf(const QString &code)
{
    return shared().scalar("select kcsl from dd_kcb where spbh = :s and ckmc = :c",
                           {{"s", code}, {"c", QStringLiteral("总仓")}}).toDouble();
}

// 李四 rents two goods from 总仓 for 3 days.
void writeTwoLines(TFormxzck &f)
{
    takeCustomer(f, "K002");
    f.Edit23->setText("3");
    typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
    typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
}

// What the editor still shows of the slip the operator typed.
void checkTheSlipStays(TFormxzck &f, const QString &number)
{
    QCOMPARE(f.Edit2->text(), number);
    QCOMPARE(f.Edit21->text(), QString("K002"));
    QCOMPARE(dbhouse->adobd.scalar("select count(*) from dd_ckmxbls where spbh <> ''").toInt(), 2);
}

}

class TestSaveFailures : public QObject
{
    Q_OBJECT

private slots:
    // Another PC holds the stock rows (on SQLite the whole file) far longer
    // than the bound: the save gives up once the bound has passed, without
    // waiting a second time, tells the operator in Chinese, writes nothing
    // and leaves the window as it was; once the lock is gone it saves.
    void aSaveBehindALongLockGivesUpInTime()
    {
        Shop shop;
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        const QString number = f.Edit2->text();
        ScriptedResponder responder;
        Connection otherPc("otherpc");
        otherPc.openLike(shared());
        // Begun by hand: the other PC is not this window's transaction (nor its busy cursor).
        otherPc.execute(otherPc.backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
        otherPc.execute("update dd_kcb set kcsl = kcsl + 1");
        QElapsedTimer waited;
        waited.start();
        f.BitBtn6->click();
        const qint64 ms = waited.elapsed();
        QVERIFY2(ms >= LockWaitSeconds * 1000 - 500 && ms < 2 * LockWaitSeconds * 1000, qPrintable(QString::number(ms)));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("数据库正忙，请稍后再试！")});
        QVERIFY(!responder.requests.last().detail.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        checkTheSlipStays(f, number);
        otherPc.execute("ROLLBACK");
        QCOMPARE(storedSlips(), 0);
        QCOMPARE(stockOf("80001"), 10.0);
        f.BitBtn6->click();
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(storedSlips(), 1);
        QCOMPARE(stockOf("80001"), 8.0);
    }

    // The data file cannot be written (a read-only file or folder, as a full
    // disk refuses too): the box says so in Chinese, SQLite's words and the
    // statement only behind its details; nothing is written.
    void anUnwritableFileIsToldInChineseWithTheDetailApart()
    {
        Shop shop;
        if (shared().backend() != Backend::SQLite)
            QSKIP("the embedded database's file is the one refused");
        Editor editor;
        TFormxzck &f = editor.form;
        writeTwoLines(f);
        const QString number = f.Edit2->text();
        ScriptedResponder responder;
        shared().execute("PRAGMA query_only = 1");
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("数据库无法写入，请检查磁盘空间和数据文件夹的写入权限！")});
        const QString detail = responder.requests.last().detail;
        QVERIFY2(detail.contains("readonly"), qPrintable(detail));
        // SQLite refuses the transaction's start already.
        QVERIFY2(detail.contains("BEGIN IMMEDIATE"), qPrintable(detail));
        checkTheSlipStays(f, number);
        shared().execute("PRAGMA query_only = 0");
        QCOMPARE(storedSlips(), 0);
        QCOMPARE(stockOf("80001"), 10.0);
    }
};

CHENGHE_DB_TEST_MAIN(TestSaveFailures)
#include "tst_savefailures.moc"
