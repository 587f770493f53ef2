/*
 * Exercises the connection to the photo share and the choice between share and program folder for
 * pictures, against a real test server. Before each test a settings file with the server's port is
 * written and a new TGlobal is put into the global Settings; the tests then change its fields and
 * call ConnectShare, DisconnectShare or PictureBase. Results are checked on disk, past the picture
 * store.
 */
#include "core/Global.h"
#include "core/netcon.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/files/inifile.h"
#include "errorof.h"
#include "testmain.h"
#include "testshare.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The photo share as the goods windows reach it: the settings name the
// server, the account and whether pictures live there; the settings file's
// [share] section gives the test server's port.
class TestNetcon : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    TGlobal *m_settings = nullptr;

private slots:
    void initTestCase()
    {
        if (const QString why = TestShare::unavailableReason(); !why.isEmpty())
            QFAIL(qPrintable(why));
    }

    void init()
    {
        // Pictures kept locally go below the program folder, so it points at the temporary folder
        // and nothing is written beside the real program.
        ProgramFolder::setPath(m_folder.path());
        QDir(m_folder.path()).mkpath("path");
        const QString ini = m_folder.filePath("chenghe.ini");
        IniFile file(ini);
        file.writeString("share", "port", QString::number(TestShare::port()));
        file.save();
        // The settings object is built only after the file is saved, so the port is on disk before
        // anything can ask for it.
        m_settings = new TGlobal(ini);
        Settings = m_settings;
        Settings->ss_scml = TestShare::serverRoot();
        Settings->ss_scyh = TestShare::user();
        Settings->ss_scmm = TestShare::password();
    }

    void cleanup()
    {
        // The global pointer is cleared before the object goes, so it never points at deleted
        // settings.
        Settings = nullptr;
        delete m_settings;
        ProgramFolder::setPath({});
    }

    void connectShareReportsRefusals_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");   // empty: connected
        QTest::newRow("right password") << "path" << TestShare::password() << QString();
        QTest::newRow("wrong password") << "path" << "wrong" << QStringLiteral("用户名或密码不对");
        QTest::newRow("unknown share") << "nosuchshare" << TestShare::password() << QStringLiteral("无法连接网络共享");
    }

    void connectShareReportsRefusals()
    {
        QFETCH(QString, share);
        QFETCH(QString, password);
        QFETCH(QString, error);
        const QString remote = Settings->ss_scml + "\\" + share;
        bool connected = false;
        const QString got = errorOf([&] { connected = ConnectShare(remote, Settings->ss_scyh, password); });
        if (error.isEmpty()) {
            QCOMPARE(got, QString());
            QVERIFY(connected);
        } else {
            // The text must give the reason and also name the share that was tried.
            QVERIFY2(got.contains(error) && got.contains(remote), qPrintable(got));
        }
        DisconnectShare(remote);
    }

    void disconnectingWhatIsNotConnectedIsNoError()
    {
        DisconnectShare(PhotoShareName());
        DisconnectShare("\\\\nohost\\path");
    }

    void picturesGoWhereTheSettingSays_data()
    {
        QTest::addColumn<QString>("sfwl");
        QTest::addColumn<bool>("onShare");
        QTest::newRow("否: the program folder") << QStringLiteral("否") << false;
        QTest::newRow("是: the share") << QStringLiteral("是") << true;
        QTest::newRow("anything but 否: the share") << QString() << true;
    }

    void picturesGoWhereTheSettingSays()
    {
        QFETCH(QString, sfwl);
        QFETCH(bool, onShare);
        Settings->ss_sfwl = sfwl;
        // The process number makes the folder name, for example 91234 for process 1234, so test
        // programs running at once do not meet in one folder on the share.
        const QString goods = QString("9%1").arg(QCoreApplication::applicationPid());
        const QString stored = "path\\" + goods + "\\1.jpg";
        // As the goods editor saves: renew the share connection, ignoring failures, then write.
        try {
            DisconnectShare(PhotoShareName());
            ConnectShare(PhotoShareName(), Settings->ss_scyh, Settings->ss_scmm);
        } catch (const AppError &) {
        }
        const PictureStore base = PictureBase();
        QCOMPARE(base.isShare(), onShare);
        base.makeFolder("path\\" + goods);
        base.write(stored, "picture");
        // On the share the leading "path" is not part of the folder below TestShare::folder(),
        // while the local file keeps it.
        const QString shareFile = TestShare::folder() + "/" + goods + "/1.jpg";
        const QString localFile = m_folder.filePath("path/" + goods + "/1.jpg");
        QCOMPARE(QFile::exists(shareFile), onShare);
        QCOMPARE(QFile::exists(localFile), !onShare);
        QCOMPARE(base.read(stored), QByteArray("picture"));
        QVERIFY(base.remove(stored));
        // rmdir takes only an empty folder, so this also proves the picture is gone. The local
        // copy's folder goes with the temporary folder.
        if (onShare)
            QVERIFY(QDir(TestShare::folder()).rmdir(goods));
    }

    void aWrongSharePasswordFailsThePictureNotTheProgram()
    {
        Settings->ss_sfwl = QStringLiteral("是");
        Settings->ss_scmm = "wrong";
        // The store is made inside the lambda, so a refusal is caught whether it comes from
        // PictureBase or from read.
        const QString error = errorOf([] { PictureBase().read("path\\80001\\1.jpg"); });
        QVERIFY2(error.contains(QStringLiteral("用户名或密码不对")), qPrintable(error));
    }
};

CHENGHE_TEST_MAIN(TestNetcon)
#include "tst_netcon.moc"
