#include "core/dbware.h"
#include "core/initdb.h"
#include "freeport.h"
#include "mainwindowfixture.h"
#include "platform/db/dberror.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/slipeditor.h"

#include <QFile>
#include <QProcess>

#include <memory>

#include <pwd.h>
#include <unistd.h>

using namespace SlipTest;

namespace {

// A small PostgreSQL server of this test's own, stopped and started while the
// program is logged in to it: the shared test server stays up for the tests
// running beside this one. Runs the server's programs as postgres when root.
class OwnServer
{
public:
    // Why the server could not be made or started; empty when it runs.
    QString start()
    {
        m_bin = qEnvironmentVariable("CHENGHE_PG_BIN");
        if (!m_dir.isValid())
            return "no folder for the server";
        m_data = m_dir.path();
        if (geteuid() == 0) {
            const passwd *postgres = getpwnam("postgres");
            if (!postgres || chown(QFile::encodeName(m_data).constData(), postgres->pw_uid, postgres->pw_gid) != 0)
                return "the folder cannot be given to postgres";
        }
        m_port = FreeLoopbackPort();
        if (m_port == 0)
            return "no free port";
        if (const QString why = run("initdb", {"-D", m_data, "-U", "sa", "--auth=trust", "-E", "UTF8",
                                               "--locale=C.UTF-8", "-N"});
            !why.isEmpty())
            return why;
        return startAgain();
    }

    QString startAgain()
    {
        return run("pg_ctl", {"-D", m_data, "-l", m_data + "/server.log", "-w", "-t", "30", "-o",
                              QString("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories=%2 "
                                      "-c fsync=off -c max_connections=20")
                                  .arg(m_port)
                                  .arg(m_data),
                              "start"});
    }

    // As an administrator stops it: the sessions are ended at once.
    QString stop() { return run("pg_ctl", {"-D", m_data, "-m", "fast", "-w", "-t", "30", "stop"}); }

    int port() const { return m_port; }
    bool running() const { return QFile::exists(m_data + "/postmaster.pid"); }

private:
    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = m_bin + "/" + program;
        if (geteuid() == 0)
            process.start("runuser", QStringList{"-u", "postgres", "--", path} + arguments);
        else
            process.start(path, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return program + " failed: " + QString::fromLocal8Bit(process.readAll());
        return {};
    }

    QTemporaryDir m_dir;
    QString m_bin, m_data;
    int m_port = 0;
};

int stored(const QString &table, const QString &number)
{
    return dbhouse->adoconn.scalar("select count(*) from " + table + " where xsdh = :n", {{"n", number}}).toInt();
}

// The goods lines the operator typed, as the working table holds them.
int typedLines()
{
    return dbhouse->adobd.scalar("select count(*) from dd_ckmxbls where spbh <> ''").toInt();
}

}

class TestReconnect : public QObject
{
    Q_OBJECT

    OwnServer server;

    // Logged in as admin through the login dialog, with 李四 renting two goods
    // in the slip editor, not yet saved.
    struct LoggedInWithASlip
    {
        MainWindowFixture fixture;
        PinnedClock clock;
        std::unique_ptr<Editor> editor;

        LoggedInWithASlip()
        {
            fixture.show();
            LogIn(fixture, "admin", DefaultAdminPassword());
            // After the login, which takes the PC's warehouse from its settings.
            addShop();
            addGoods();
            editor = std::make_unique<Editor>();
            TFormxzck &f = editor->form;
            takeCustomer(f, "K002");
            f.Edit23->setText("3");
            typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
            typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
        }
    };

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("CHENGHE_PG_BIN"))
            QSKIP("needs PostgreSQL's programs (CHENGHE_PG_BIN): run it through ./test.sh");
        const QString why = server.start();
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Every database of the fixtures is made on this server.
        qputenv("CHENGHE_TEST_BACKEND", "postgresql");
        qputenv("CHENGHE_PG_HOST", "127.0.0.1");
        qputenv("CHENGHE_PG_PORT", QByteArray::number(server.port()));
        qputenv("CHENGHE_PG_USER", "sa");
    }

    void cleanupTestCase()
    {
        if (server.running())
            server.stop();
    }

    void init()
    {
        if (!server.running())
            QVERIFY(server.startAgain().isEmpty());
    }

    // The server restarted while the operator typed: the save reaches it again
    // on its own, without a word, and so does the next read after another restart.
    void aRestartedServerIsReachedAgain()
    {
        LoggedInWithASlip pc;
        QVERIFY(LoggedIn);
        ScriptedResponder responder;
        const QString number = pc.editor->form.Edit2->text();
        QVERIFY(server.stop().isEmpty());
        QVERIFY(server.startAgain().isEmpty());
        pc.editor->form.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(stored("dd_ckhzb", number), 1);
        QCOMPARE(stored("dd_ckmxb", number), 2);
        QCOMPARE(dbhouse->adoconn.scalar("select kcsl from dd_kcb where spbh = '80001' and ckmc = :c",
                                         {{"c", QStringLiteral("总仓")}}).toDouble(), 8.0);

        QVERIFY(server.stop().isEmpty());
        QVERIFY(server.startAgain().isEmpty());
        DataSet &list = *dbhouse->qkhcx;
        list.close();
        list.setSql("select * from dd_khmcb order by khbh");
        list.open();
        QCOMPARE(list.recordCount(), 4);
        QCOMPARE(responder.texts(), QStringList());
    }

    // While the server is down the save is told once, in Chinese, with the
    // server's words only as detail, and what the operator typed stays; the
    // first save once the server is back stores it.
    void aServerStillDownIsToldAndTheEntriesStay()
    {
        LoggedInWithASlip pc;
        TFormxzck &f = pc.editor->form;
        ScriptedResponder responder;
        const QString number = f.Edit2->text();
        QVERIFY(server.stop().isEmpty());
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{DbError::text(DbError::Kind::Disconnected)});
        QVERIFY(!responder.requests.last().detail.isEmpty());
        QCOMPARE(f.Edit2->text(), number);
        QCOMPARE(f.Edit21->text(), QString("K002"));
        QCOMPARE(typedLines(), 2);

        QVERIFY(server.startAgain().isEmpty());
        f.BitBtn6->click();
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(stored("dd_ckhzb", number), 1);
        QCOMPARE(stored("dd_ckmxb", number), 2);
    }
};

CHENGHE_TEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
