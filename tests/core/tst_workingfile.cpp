#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "mainwindowfixture.h"
#include "platform/base/programfolder.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/slipeditor.h"

#include <QFile>
#include <QTest>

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
};

CHENGHE_TEST_MAIN(TestWorkingFile)
#include "tst_workingfile.moc"
