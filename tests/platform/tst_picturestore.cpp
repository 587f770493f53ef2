/*
 * Runs the same picture-store operations twice, once on a temporary local folder and once on a
 * network share. The global data table names the two places, and before each test row a fresh
 * store and a new goods folder name are set up for the place in turn. The tests call the store
 * with stored paths such as path\G\1.jpg and check the outcome from behind it, in the disk folder
 * that stands for "path". The failure tests provoke a refusal and check the wording of the error
 * that comes out.
 */
#include "platform/base/apperror.h"
#include "platform/files/picturestore.h"
#include "errorof.h"
#include "filefaults.h"
#include "freeport.h"
#include "testmain.h"
#include "testshare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// Encodes a picture of one flat colour in memory, so a test has real JPEG bytes without a sample
// file. JPEG is lossy: the colour read back is close to the one asked for, not equal to it.
QByteArray jpeg(const QColor &colour, int width = 16, int height = 8)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Reads past the store, straight from the disk. A file that cannot be opened gives the same empty
// array as an empty file, so a comparison proves something only when the expected bytes are not
// empty.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// While it lives, a folder is read-only (to root too, with WithoutOverride).
struct ReadOnlyFolder
{
    // Mode 0555 still lets the folder be listed and entered but no entry be made in it. The
    // destructor sets 0755 whatever the mode was before, so that later steps and the removal of
    // the temporary folder can work in it again.
    explicit ReadOnlyFolder(const QString &folder) : name(QFile::encodeName(folder)) { ::chmod(name, 0555); }
    ~ReadOnlyFolder() { ::chmod(name, 0755); }
    QByteArray name;
};

}

// The same operations on the program folder and on the photo share. On the
// share the stored path's first folder, "path", is the share itself.
class TestPictureStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_local;
    // The place of the current run, for tests that make sense on one side only and skip the other.
    QString m_where;
    // Optional because the store can be built only once the place is known; openStore() replaces
    // it before each test row.
    std::optional<PictureStore> m_store;
    QString m_disk;   // the folder on disk that "path" stands for

    // A fresh goods folder per test, so runs against one share do not meet.
    QString m_goods;

    // Sets the store, the disk folder and the goods folder together; they must always belong to
    // the same place, or the checks on disk would look elsewhere than the store writes.
    void openStore()
    {
        QFETCH_GLOBAL(QString, where);
        m_where = where;
        static int serial = 0;
        // The process number keeps two runs apart and the serial keeps the rows of one run apart.
        // Process 41234 at its fifth row gives "8" + "234" + "5", so 82345.
        m_goods = QString("8%1%2").arg(QCoreApplication::applicationPid() % 1000).arg(++serial);
        if (where == "local") {
            // The local store starts one level above "path", so that folder has to exist first:
            // makeFolder() makes one level at a time, as the row "folder two levels deep" shows.
            QDir(m_local.path()).mkpath("path");
            m_store = PictureStore::localFolder(m_local.path());
            m_disk = m_local.filePath("path");
            return;
        }
        // A failure inside init() makes Qt Test pass over the test function, so no test goes on
        // with a store left from the run before.
        if (const QString why = TestShare::unavailableReason(); !why.isEmpty())
            QFAIL(qPrintable(why));
        m_store = PictureStore::share(TestShare::serverRoot(), TestShare::user(), TestShare::password(),
                                      TestShare::port());
        m_disk = TestShare::folder();
    }

private slots:
    // A global table: each test function runs once per row here, and one with its own table runs
    // once per pair of rows.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("local") << QString("local");
        QTest::newRow("share") << QString("share");
    }

    void init() { openStore(); }

    // Takes one file through its whole life. After each change the store's own answer is checked,
    // and the disk is looked at as well after the write and the removal, so a store that merely
    // agreed with itself would not pass.
    void writeReadDelete()
    {
        const QByteArray picture = jpeg(Qt::red);
        const QString stored = "path\\" + m_goods + "\\1.jpg";
        QVERIFY(!m_store->exists("path\\" + m_goods));
        m_store->makeFolder("path\\" + m_goods);
        m_store->makeFolder("path\\" + m_goods);   // an existing folder is fine
        QVERIFY(!m_store->exists(stored));

        m_store->write(stored, picture);
        QVERIFY(m_store->exists(stored));
        QCOMPARE(fileBytes(m_disk + "/" + m_goods + "/1.jpg"), picture);
        QCOMPARE(m_store->read(stored), picture);
        // Either separator names the same file.
        QCOMPARE(m_store->read("path/" + m_goods + "/1.jpg"), picture);
        const QImage image = m_store->readImage(stored);
        QCOMPARE(image.size(), QSize(16, 8));
        // Red need only come within 8 of 255, because the JPEG coding shifts the colour a little.
        QVERIFY(qAbs(image.pixelColor(4, 4).red() - 255) < 8);

        // Writing again replaces the file whole.
        const QByteArray smaller = jpeg(Qt::blue, 4, 4);
        m_store->write(stored, smaller);
        QCOMPARE(m_store->read(stored), smaller);

        // remove() returns true when it took a file away and false when there was none, which the
        // second call below relies on.
        QVERIFY(m_store->remove(stored));
        QVERIFY(!m_store->exists(stored));
        QVERIFY(!QFile::exists(m_disk + "/" + m_goods + "/1.jpg"));
        QVERIFY(!m_store->remove(stored));
    }

    void chineseAndOddNamesRoundTrip()
    {
        m_store->makeFolder("path\\" + m_goods);
        // The blank, the percent sign and the hash are there because they change their meaning in
        // a URL or a format string. arg() replaces %1 alone; "%#" has no digit after the percent
        // sign and stays as it is.
        const QString name = QStringLiteral("path\\%1\\演出服 100%#.jpg").arg(m_goods);
        m_store->write(name, "bytes");
        QCOMPARE(fileBytes(m_disk + "/" + m_goods + QStringLiteral("/演出服 100%#.jpg")), QByteArray("bytes"));
        QCOMPARE(m_store->read(name), QByteArray("bytes"));
        QVERIFY(m_store->remove(name));
    }

    // The paths keep %1 for the goods folder, because Qt Test calls this function before init()
    // has chosen the folder for the row; the test fills it in.
    void failuresNameTheFile_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("named");   // what the message must name
        QTest::newRow("read a missing file") << "read" << "path\\%1\\none.jpg" << "none.jpg";
        // The stored path is written with backslashes, yet the message has to show x/1.jpg with a
        // slash. The last row, in contrast, expects its backslash kept.
        QTest::newRow("write into a missing folder") << "write" << "path\\%1\\x\\1.jpg" << "x/1.jpg";
        QTest::newRow("folder two levels deep") << "makeFolder" << "path\\%1\\a\\b" << "a/b";
        QTest::newRow("a file that is no picture") << "readImage" << "path\\%1\\text.jpg" << "text.jpg";
        // The two ".." steps undo the goods folder and "path", so the name ends up beside "path"
        // and not inside it.
        QTest::newRow("a path leaving the base") << "read" << "path\\%1\\..\\..\\secret.jpg" << "..\\secret.jpg";
    }

    void failuresNameTheFile()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, named);
        const QString stored = path.arg(m_goods);
        m_store->makeFolder("path\\" + m_goods);
        // Gives the readImage row a file that can be read but not decoded. The other rows use it
        // too: it must still be there to remove after the failed operation.
        m_store->write("path\\" + m_goods + "\\text.jpg", "not a picture");
        const QString error = errorOf([&] {
            if (operation == "read")
                m_store->read(stored);
            else if (operation == "write")
                m_store->write(stored, "x");
            else if (operation == "makeFolder")
                m_store->makeFolder(stored);
            else
                m_store->readImage(stored);
        });
        QVERIFY2(error.contains(named), qPrintable(error));
        QVERIFY(m_store->remove("path\\" + m_goods + "\\text.jpg"));
        // A write into a missing folder must fail without making the folder on the way.
        QVERIFY(!m_store->exists("path\\" + m_goods + "\\x"));
    }

    // What the share or the folder refuses is told in words, with the file:
    // a share that is down (nothing answers on its port), a wrong password,
    // a file that is not there. The system's own words are only the detail.
    void refusalsAreToldInWords_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("told");
        QTest::newRow("the share is down") << "down" << QStringLiteral("服务器拒绝连接");
        QTest::newRow("a wrong password") << "password" << QStringLiteral("用户名或密码不对");
        QTest::newRow("a missing file") << "missing" << QStringLiteral("文件或文件夹不存在");
    }

    void refusalsAreToldInWords()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, told);
        // A closed port and a wrong password exist on a server only, so the local run keeps just
        // the missing file.
        if (m_where == "local" && refusal != "missing")
            QSKIP("a refusal of the share's own");
        // A copy, so that the rows which swap in another store leave the one from init() as it
        // was.
        PictureStore store = *m_store;
        if (refusal == "down") {
            const int port = FreeLoopbackPort();
            QVERIFY(port > 0);
            store = PictureStore::share("\\\\127.0.0.1", TestShare::user(), TestShare::password(), port);
        } else if (refusal == "password") {
            store = PictureStore::share(TestShare::serverRoot(), TestShare::user(), "wrong", TestShare::port());
        }
        const QString stored = "path\\" + m_goods + "\\none.jpg";
        // Both stay empty when read() does not throw, and an empty message then fails the first
        // check below.
        QString message, detail;
        try {
            store.read(stored);
        } catch (const AppError &error) {
            message = error.message();
            detail = error.detail();
        }
        QVERIFY2(message.contains(told) && message.contains(store.location(stored)), qPrintable(message));
        // The location is cut out first because it holds Latin letters itself, such as "path" and
        // "jpg". In the rest no three Latin letters may follow each other, so a system text or the
        // word "errno" in the message would be caught.
        QVERIFY2(!QString(message).remove(store.location(stored)).contains(QRegularExpression("[A-Za-z]{3}")),
                 qPrintable(message));
        QVERIFY2(detail.startsWith("errno "), qPrintable(detail));
    }

    // A folder on this PC has no account: what it refuses is told by the
    // folder's path and why (its rights, a full disk, a folder missing or a
    // file in its place), never as a user name or password.
    void aLocalFolderTellsItsRefusalsAsAFolders_data()
    {
        QTest::addColumn<QString>("refusal");
        // G is a placeholder that the test replaces by the current goods folder, for the same
        // reason as %1 in the table further up.
        QTest::addColumn<QString>("folder");   // under the goods folder G
        QTest::addColumn<QString>("told");
        QTest::newRow("making a folder in a read-only one") << "read-only base" << "G"
                                                           << QStringLiteral("不能建立照片文件夹 %1：没有权限");
        QTest::newRow("writing into a read-only folder") << "read-only goods" << "G"
                                                         << QStringLiteral("不能写入照片文件夹 %1：没有权限");
        QTest::newRow("a full disk") << "full" << "G" << QStringLiteral("不能写入照片文件夹 %1：磁盘已满");
        QTest::newRow("writing into a missing folder") << "missing" << "G/x"
                                                       << QStringLiteral("不能写入照片文件夹 %1：文件或文件夹不存在");
        QTest::newRow("a plain file in the folder's place") << "plain file" << "G/sub"
                                                             << QStringLiteral("不能建立照片文件夹 %1：路径中有一项不是文件夹");
    }

    // Brings about one refusal per row and compares the message with the folder's real path on
    // disk. In the row "read-only base" the goods folder is never made; listing a folder that does
    // not exist gives an empty list, so the last check holds there too.
    void aLocalFolderTellsItsRefusalsAsAFolders()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, folder);
        QFETCH(QString, told);
        if (m_where != "local")
            QSKIP("a share's refusals are the server's");
        const QString goods = "path\\" + m_goods;
        const QString picture = goods + "\\1.jpg";
        // In the read-only base it is the making of this very folder that has to fail, so it must
        // not exist beforehand.
        if (refusal != "read-only base")
            m_store->makeFolder(goods);
        QString message, detail;
        const auto attempt = [&](const std::function<void()> &step) {
            try {
                step();
            } catch (const AppError &error) {
                message = error.message();
                detail = error.detail();
            }
        };
        if (refusal == "read-only base" || refusal == "read-only goods") {
            // Declared before the object that gives up root's rights, so it is destroyed after it
            // and the mode is set back last.
            ReadOnlyFolder readOnly(refusal == "read-only base" ? m_disk : m_disk + "/" + m_goods);
            WithoutOverride asNobody(m_disk);
            if (!asNobody.inEffect())
                QSKIP("root cannot give up its rights here");
            attempt([&] {
                if (refusal == "read-only base")
                    m_store->makeFolder(goods);
                else
                    m_store->write(picture, jpeg(Qt::red));
            });
        } else if (refusal == "full") {
            // Room for 10 bytes is less than the headers of a JPEG take, so the write cannot
            // finish.
            FullDisk full(m_disk + "/" + m_goods, 10);
            attempt([&] { m_store->write(picture, jpeg(Qt::red)); });
        } else if (refusal == "missing") {
            attempt([&] { m_store->write(goods + "\\x\\1.jpg", jpeg(Qt::red)); });
        } else {
            QFile plain(m_disk + "/" + m_goods + "/sub");
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            // "sub" is a plain file here, so the folder "more" cannot be made under it.
            attempt([&] { m_store->makeFolder(goods + "\\sub\\more"); });
            // The message names the folder that was to be made, not the file in its way, so the
            // expected path grows by one step: G/sub becomes G/sub/more.
            folder += "/more";
        }
        const QString path = m_disk + "/" + QString(folder).replace("G", m_goods);
        QVERIFY2(message.startsWith(told.arg(path)), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("用户名")) && !message.contains(QStringLiteral("密码")),
                 qPrintable(message));
        QVERIFY2(detail.startsWith("errno "), qPrintable(detail));
        // Nothing was left behind in the goods folder.
        QCOMPARE(QDir(m_disk + "/" + m_goods).entryList(QDir::Files | QDir::Hidden),
                 refusal == "plain file" ? QStringList{"sub"} : QStringList{});
    }
};

// The .moc file is included after this because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
CHENGHE_TEST_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
