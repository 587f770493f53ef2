#include "core/dbware.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/main.h"
#include "mainwindowfixture.h"
#include "platform/base/programfolder.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/slipeditor.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace SlipTest;

namespace {

const QString RemadeNote = QStringLiteral("本机工作文件 dat/djdb.mdb 丢失或损坏，已重新建立；尚未保存的单据明细需要重新录入。");

QString workingFile()
{
    return ProgramFolder::file("dat/djdb.mdb");
}

// What happens to the PC's working file behind the program's back.
void spoil(const QString &fault)
{
    if (fault == "removed") {
        QVERIFY(QFile::remove(workingFile()));
        return;
    }
    QFile file(workingFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (fault == "not a database")
        file.write(QByteArray("这不是数据库").repeated(2000));
}

// An operator who reads each box for longer than the login timer's second
// before closing it, noting its text then.
struct SlowReader
{
    explicit SlowReader(QStringList &seen)
    {
        Dialogs::setResponder([&seen](const Dialogs::Request &request) {
            QTest::qWait(1500);
            seen << request.text;
            return QVariant(true);
        });
    }
    ~SlowReader() { Dialogs::setResponder({}); }
};

void faults_data(bool atStart)
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("removed") << "removed";
    QTest::newRow("not a database") << "not a database";
    if (atStart)
        QTest::newRow("emptied") << "emptied";
}

}

class TestWorkingFile : public QObject
{
    Q_OBJECT

private slots:
    // While the program runs: 新增 makes the file again and opens the editor
    // with its blank lines, the operator is told once, and the slip saves.
    void aSpoiledFileIsMadeAgainAtItsNextUse_data() { faults_data(false); }

    void aSpoiledFileIsMadeAgainAtItsNextUse()
    {
        QFETCH(QString, fault);
        Shop shop;
        ScriptedResponder responder;
        spoil(fault);
        Editor editor;
        TFormxzck &f = editor.form;
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QTRY_COMPARE(responder.texts(), QStringList{RemadeNote});
        QVERIFY(QFile::exists(workingFile()));
        QCOMPARE(StoreProblem(dbhouse->adobd, true), QString());

        takeCustomer(f, "K002");
        f.Edit23->setText("3");
        typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
        f.BitBtn6->click();
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ckmxb where spbh = '80001'").toInt(), 1);
    }

    // At the next start: the file is made again before the login, with the
    // note, and the program goes on to the login.
    void aSpoiledFileIsMadeAgainAtTheNextStart_data() { faults_data(true); }

    void aSpoiledFileIsMadeAgainAtTheNextStart()
    {
        QFETCH(QString, fault);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        dbhouse->adobd.close();
        spoil(fault);
        fixture.show();
        // A file that opens but is no database is made again by its first statement.
        QTRY_COMPARE(responder.texts(), QStringList{RemadeNote});
        QVERIFY(dbhouse->adobd.isOpen());
        QCOMPARE(StoreProblem(dbhouse->adobd, true), QString());
        QCOMPARE(Settings->strdyhs, QString("280"));   // the show step went on
        QCOMPARE(dbhouse->adobd.execute("delete from dd_ckmxbls"), 0);
    }

    // As the program starts, its login timer running: the operator reads the
    // note, slowly, before the login is shown; the login never comes up over
    // a note still open.
    void theNoteIsReadBeforeTheLogin_data() { faults_data(true); }

    void theNoteIsReadBeforeTheLogin()
    {
        QFETCH(QString, fault);
        MainWindowFixture fixture;
        dbhouse->adobd.close();
        spoil(fault);
        QStringList seen;   // in the order the operator finished with them
        SlowReader reader(seen);
        QTimer login;
        login.setInterval(5);
        QObject::connect(&login, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<Tloginfm *>(QApplication::activeModalWidget())) {
                login.stop();
                seen << "login";
                TypeAndLogIn(*dialog, fixture.server(), "admin", DefaultAdminPassword());
            }
        });
        login.start();
        Formmain->Timer3->start();   // as the program starts
        Formmain->show();
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains("login"), 10000);
        QCOMPARE(seen, (QStringList{RemadeNote, "login"}));
        QVERIFY(LoggedIn);
    }
};

CHENGHE_TEST_MAIN(TestWorkingFile)
#include "tst_workingfile.moc"
