/*
 * Round-trips settings through an ini file in a fresh temporary folder: a TGlobal reads the path
 * it is given, and its destructor writes the file. The inner braces around a TGlobal are therefore
 * part of the test, since the text on disk is final only once they close. The cases compare field
 * values, the raw text left behind and the file's permissions. The last two cases turn to the
 * settings path derived from a program path and to the order in which scripted dialog answers are
 * used.
 */
#include "core/Global.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/files/gbk.h"
#include "responder.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened gives an empty string, so the caller's comparison is what fails.
// Without QIODevice::Text the line ends arrive unconverted, which the "\r\n" checks need.
QString readText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Takes bytes, not text, so that a case can choose the encoding. It returns void because a failing
// QVERIFY leaves through a bare return.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Names stand in file order with repeats kept, so a size of 58 also shows that no key was written
// twice. The cut is at the first '=', so "a=b=c" gives "a"; section lines have no '=' and drop
// out.
QStringList keyLines(const QString &text)
{
    QStringList keys;
    for (const QString &line : text.split("\r\n", Qt::SkipEmptyParts))
        if (line.contains('='))
            keys.append(line.left(line.indexOf('=')));
    return keys;
}

}

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void noFileWritesEveryKeyInOneJudgeSection()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        {
            // The path does not exist yet, so the values compared here are the defaults.
            TGlobal settings(ini);
            QCOMPARE(settings.str_server, QString("127.0.0.1"));
            QCOMPARE(settings.strsjlx, QString("普通收据"));
            QCOMPARE(settings.ss_scyh, QString("Administrator"));
            QCOMPARE(settings.strdyhs, QString("5"));
        }
        const QString text = readText(ini);
        QVERIFY(text.startsWith("[Judge]\r\n"));
        QCOMPARE(text.count('['), 1);
        const QStringList keys = keyLines(text);
        // 58 keys, written once each; the phone goes before the address and
        // the server key, written twice, stays one line.
        QCOMPARE(keys.size(), 58);
        QCOMPARE(keys.first(), QString("str_zg"));
        QVERIFY(keys.indexOf("strgsdh") < keys.indexOf("strgsdz"));
        QCOMPARE(keys.indexOf("ss_scml"), keys.indexOf("ss_ws") + 1);
        QCOMPARE(keys.last(), QString("ss_sfwl"));
    }

    // The file may hold the database's and the share's passwords: its owner's
    // only, also when it was readable by everyone before.
    void theFileIsItsOwnersOnly()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        // Qt reports the current user's rights in separate User flags beside the Owner ones; they
        // are masked out to leave owner, group and others. A new QFileInfo for each call avoids
        // cached permissions.
        const auto permissions = [&ini] {
            return QFileInfo(ini).permissions()
                   & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        {
            TGlobal settings(ini);
            settings.ss_scmm = "secret";
        }
        QCOMPARE(permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther));
        {
            TGlobal settings(ini);
        }
        QCOMPARE(permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void existingFileKeepsItsShapeAndForeignLines()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        // One file covers several shapes at once: a section before and one after, a header and
        // keys in other letter case, an empty value and a key the program does not know.
        writeBytes(ini, "[other]\r\nkeep=me\r\n\r\n[JUDGE]\r\nSTR_SERVER=\r\nStrDyhs=7\r\n"
                        "mystery=42\r\n\r\n[tail]\r\nx=1\r\n");
        {
            TGlobal settings(ini);
            QCOMPARE(settings.str_server, QString());   // empty stays empty
            QCOMPARE(settings.strdyhs, QString("7"));
            QCOMPARE(settings.strgsmc, QString("澄禾软件"));
            settings.strdyhs = "280";
        }
        const QString text = readText(ini);
        // The header keeps its own spelling, while a known key is rewritten in lower case:
        // "STR_SERVER=" becomes "str_server=".
        QVERIFY(text.startsWith("[other]\r\nkeep=me\r\n\r\n[JUDGE]\r\n"));
        QVERIFY(text.contains("\r\nstr_server=\r\n"));
        QVERIFY(text.contains("\r\nstrdyhs=280\r\n"));
        QVERIFY(text.contains("\r\nmystery=42\r\n"));
        QVERIFY(text.endsWith("[tail]\r\nx=1\r\n"));
        QCOMPARE(text.count("str_server="), 1);
        // Three brackets are [other], [JUDGE] and [tail]: no second judge section was added.
        QCOMPARE(text.count("[", Qt::CaseInsensitive), 3);
        // New keys join the judge section, after its own lines, before [tail].
        QVERIFY(text.indexOf("ss_sfwl=") < text.indexOf("[tail]"));
        QVERIFY(text.indexOf("mystery=") < text.indexOf("str_zg="));
        // Loading once more shows that the empty server was stored as empty and did not fall back
        // to 127.0.0.1.
        QCOMPARE(TGlobal(ini).str_server, QString());
    }

    // Whatever a field held, each value comes back as it was and the other keys stay.
    void awkwardValuesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        // Written raw, this value would read back as a new section with its own str_ckmc line,
        // which is why the test also sets str_ckmc and checks it afterwards.
        QTest::newRow("a line break") << QStringLiteral("第一行\n[judge]\nstr_ckmc=假仓库");
        QTest::newRow("a Windows line break") << QStringLiteral("a\r\nb");
        QTest::newRow("blanks around") << QStringLiteral("  192.168.0.9 ");
        QTest::newRow("quotes around") << QStringLiteral("\"引号\"");
        // The text is \\srv\p"ath\n with a backslash and the letter n at its end, not a line
        // break; escaping on write and unescaping on read must tell the two apart.
        QTest::newRow("backslashes and a quote") << QStringLiteral("\\\\srv\\p\"ath\\n");
        QTest::newRow("plain") << QStringLiteral("\\\\127.0.0.1");
    }

    void awkwardValuesReadBackUnchanged()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        {
            TGlobal settings(ini);
            settings.str_ckmc = QStringLiteral("总仓");
            settings.str_server = value;
        }
        const TGlobal settings(ini);
        QCOMPARE(settings.str_server, value);
        QCOMPARE(settings.str_ckmc, QStringLiteral("总仓"));
        QCOMPARE(settings.strdyhs, QString("5"));
        const QString text = readText(ini);
        QCOMPARE(keyLines(text).size(), 58);
        QCOMPARE(text.split("\r\n").filter(QRegularExpression("^\\[")).size(), 1);
    }

    // A file written elsewhere with a plain line is read as it stands.
    void plainLinesKeepTheirBackslashes()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        writeBytes(ini, "[judge]\r\nss_scml=\\\\srv\\new\r\nstrautopath=C:\\backup\\\r\n");
        const TGlobal settings(ini);
        QCOMPARE(settings.ss_scml, QStringLiteral("\\\\srv\\new"));
        QCOMPARE(settings.strautopath, QStringLiteral("C:\\backup\\"));
    }

    void gbkFileIsRead()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("chenghe.ini");
        writeBytes(ini, Gbk::encode("[judge]\r\nstrgsmc=澄禾演出服装\r\nstr_ckmc=总仓库\r\n"));
        TGlobal settings(ini);
        QCOMPARE(settings.strgsmc, QString("澄禾演出服装"));
        QCOMPARE(settings.str_ckmc, QString("总仓库"));
        // Saved explicitly, because the text is read while the object is still alive.
        settings.SaveSettings();
        QVERIFY(readText(ini).contains("str_ckmc=总仓库"));   // written back as UTF-8
    }

    void unwritableFileRaisesErrorNamingIt()
    {
        QTemporaryDir dir;
        // A folder that does not exist cannot take the file, whoever runs the test.
        const QString ini = dir.filePath("gone/chenghe.ini");
        // Declared outside the block so that it still catches the dialog raised when settings is
        // destroyed. The explicit save throws and shows nothing, which leaves one request in
        // total.
        ScriptedResponder responder;
        {
            TGlobal settings(ini);
            settings.str_server = "10.0.0.6";
            try {
                settings.SaveSettings();
                QFAIL("saving an unwritable settings file succeeded");
            } catch (const AppError &error) {
                QVERIFY(error.message().contains(ini));
            }
        }
        // The destructor's save fails too and is reported, not thrown.
        QCOMPARE(responder.requests.size(), 1);
        QVERIFY(responder.lastText().contains(ini));
        QVERIFY(!QFile::exists(ini));
    }

    void settingsFileFollowsTheProgramName()
    {
        ProgramFolder::setPath("/opt/shop");
        QCOMPARE(ProgramFolder::settingsFileFor("/opt/shop/chenghe"), QString("/opt/shop/chenghe.ini"));
        QCOMPARE(ProgramFolder::settingsFileFor("/opt/shop/zl2.exe"), QString("/opt/shop/zl2.ini"));
        // The path is static state that outlasts this case, so it is emptied again.
        ProgramFolder::setPath({});
    }

    // A message uses up no answer: the queued true goes to the first question although a message
    // comes before it. The fourth call finds the queue empty, gets false and is counted in
    // unanswered.
    void responderAnswersInOrderAndCountsUnanswered()
    {
        ScriptedResponder responder;
        responder.answer(true).answer(QString("新名字"));
        Dialogs::message("已保存");
        QVERIFY(Dialogs::question("删除吗？"));
        QCOMPARE(Dialogs::prompt("改名", "名称"), std::optional<QString>("新名字"));
        QVERIFY(!Dialogs::question("再问一次？"));
        QCOMPARE(responder.unanswered, 1);
        QCOMPARE(responder.requests[1].title, QString("询问"));
        QCOMPARE(responder.texts(), QStringList({"已保存", "删除吗？", "名称", "再问一次？"}));
    }
};

CHENGHE_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
