#include "platform/base/apperror.h"
#include "platform/files/gbk.h"
#include "platform/files/xlsbiffwriter.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

quint16 word(const QByteArray &data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

QByteArray formatText(const XlsRecordRead &record)
{
    return record.data.mid(1, quint8(record.data[0]));
}

}

class TestXlsBiffWriter : public QObject
{
    Q_OBJECT

private slots:
    void fileIsBofCodePageFormatsCellsEof()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("out.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsWriteFormat(xls, "yyyy-mm-dd hh:mm:ss");
        XlsWriteLabel(xls, 0, 0, "客户编号");
        XlsWriteNumber(xls, 1, 2, 12.5);
        XlsCloseFile(xls);

        QString error;
        const QList<XlsRecordRead> records = readXlsRecords(name, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(records.size(), 1 + 1 + 1 + 21 + 1 + 2 + 1);

        QCOMPARE(records[0].type, quint16(9));
        QCOMPARE(records[0].data.size(), 4);
        QCOMPARE(word(records[0].data, 0), quint16(5));
        QCOMPARE(word(records[0].data, 2), quint16(0x10));

        QCOMPARE(records[1].type, quint16(66));
        QCOMPARE(records[1].data.size(), 2);
        QCOMPARE(word(records[1].data, 0), quint16(936));

        QCOMPARE(records[2].type, quint16(31));
        QCOMPARE(word(records[2].data, 0), quint16(21));
        QList<QByteArray> formats;
        for (int i = 3; i < 3 + 22; ++i) {
            QCOMPARE(records[i].type, quint16(30));
            QCOMPARE(records[i].data.size(), 1 + quint8(records[i].data[0]));
            formats.append(formatText(records[i]));
        }
        QCOMPARE(formats[0], QByteArray("General"));
        QCOMPARE(formats[4], QByteArray("#,##0.00"));
        QCOMPARE(formats[9], QByteArray("0%"));
        QCOMPARE(formats[12], QByteArray("m/d/yy"));
        QCOMPARE(formats[20], QByteArray("m/d/yy h:mm"));
        QCOMPARE(formats[21], QByteArray("yyyy-mm-dd hh:mm:ss"));
        QCOMPARE(records[24].data.size(), 20);

        QCOMPARE(records.last().type, quint16(10));
        QCOMPARE(records.last().data.size(), 0);

        const QList<XlsCellRead> cells = xlsCells(records);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].type, quint16(4));
        QCOMPARE(cells[0].value.toByteArray(), QByteArray("\xBF\xCD\xBB\xA7\xB1\xE0\xBA\xC5"));
        QCOMPARE(cells[1].type, quint16(3));
        QCOMPARE(cells[1].row, quint16(1));
        QCOMPARE(cells[1].column, quint16(2));
        QCOMPARE(cells[1].value.toDouble(), 12.5);
    }

    void attributeBytesAreCopiedIntoEveryCell_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("shaded");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("top");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << false << false << 0 << 0 << false << false << false << 0 << false
                               << false << QByteArray("\x00\x00\x00", 3);
        QTest::newRow("hidden locked") << true << false << 0 << 0 << false << false << false << 0
                                       << false << false << QByteArray("\x80\x00\x00", 3);
        QTest::newRow("locked") << false << true << 0 << 0 << false << false << false << 0 << false
                                << false << QByteArray("\x40\x00\x00", 3);
        QTest::newRow("font 2 format 21") << false << false << 2 << 21 << false << false << false << 0
                                          << false << false << QByteArray("\x00\x95\x00", 3);
        QTest::newRow("every border") << false << false << 0 << 0 << true << true << true << 3 << true
                                      << true << QByteArray("\x00\x00\xFB", 3);
        QTest::newRow("left only") << false << false << 0 << 0 << false << false << false << 1 << true
                                   << false << QByteArray("\x00\x00\x09", 3);
    }

    void attributeBytesAreCopiedIntoEveryCell()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, locked);
        QFETCH(int, font);
        QFETCH(int, format);
        QFETCH(bool, shaded);
        QFETCH(bool, bottom);
        QFETCH(bool, top);
        QFETCH(int, alignment);
        QFETCH(bool, left);
        QFETCH(bool, right);
        QFETCH(QByteArray, expected);

        QTemporaryDir dir;
        const QString name = dir.filePath("a.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsSetCellProtection(xls, hidden, locked);
        XlsSetCellFontFormat(xls, font, format);
        XlsSetCellStyle(xls, shaded, bottom, top, alignment, left, right);
        XlsWriteInteger(xls, 0, 0, 1);
        XlsWriteNumber(xls, 0, 1, 1.5);
        XlsWriteLabel(xls, 0, 2, "x");
        XlsCloseFile(xls);

        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(name, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cells.size(), 3);
        for (const XlsCellRead &cell : cells)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(cell.attributes), 3), expected);
    }

    void integerOutsideSixteenBitsBecomesNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("type");
        QTest::newRow("0") << qint64(0) << 2;
        QTest::newRow("300") << qint64(300) << 2;
        QTest::newRow("65535") << qint64(65535) << 2;
        QTest::newRow("65536") << qint64(65536) << 3;
        QTest::newRow("-1") << qint64(-1) << 3;
        QTest::newRow("3000000000") << qint64(3000000000) << 3;
    }

    void integerOutsideSixteenBitsBecomesNumber()
    {
        QFETCH(qint64, value);
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString name = dir.filePath("i.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsWriteInteger(xls, 7, 3, value);
        XlsCloseFile(xls);

        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(name, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cells.size(), 1);
        QCOMPARE(int(cells[0].type), type);
        QCOMPARE(cells[0].row, quint16(7));
        QCOMPARE(cells[0].column, quint16(3));
        QCOMPARE(cells[0].value.toDouble(), double(value));
    }

    void longLabelIsCutBetweenCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("255 ascii") << QString(255, 'a') << 255;
        QTest::newRow("300 ascii") << QString(300, 'a') << 255;
        QTest::newRow("odd start, chinese") << "a" + QString(200, QChar(0x6F14)) << 255;
        QTest::newRow("even start, chinese") << "ab" + QString(200, QChar(0x6F14)) << 254;
        QTest::newRow("empty") << QString() << 0;
    }

    void longLabelIsCutBetweenCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QTemporaryDir dir;
        const QString name = dir.filePath("l.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsWriteLabel(xls, 0, 0, text);
        XlsCloseFile(xls);

        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(name, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(cells.size(), 1);
        QVERIFY(cells[0].value.isValid());
        const QByteArray stored = cells[0].value.toByteArray();
        QCOMPARE(stored.size(), bytes);
        // Whole characters only: the stored bytes decode to a prefix of the text.
        const QString decoded = Gbk::decode(stored);
        QCOMPARE(decoded, text.left(decoded.size()));
    }

    // A character GBK lacks is written as '?' and its cell counted, column by
    // column; a '?' of the text itself is no loss.
    void labelsThatLoseCharactersAreCounted_data()
    {
        QTest::addColumn<QStringList>("column0");
        QTest::addColumn<QStringList>("column2");
        QTest::addColumn<QStringList>("stored");   // column 0, then column 2
        QTest::addColumn<QString>("notice");
        const QString emoji = QString::fromUcs4(U"\U0001F600"), extB = QString::fromUcs4(U"\U00020000");
        QTest::newRow("all in GBK") << QStringList{"张三", "a?b"} << QStringList{"演出服·红"}
                                    << QStringList{"张三", "a?b", "演出服·红"} << QString();
        QTest::newRow("emoji, mark, extension B")
            << QStringList{"张" + emoji + "三", QChar(0x200F) + QString("abc") + QChar(0x200E), "王" + extB}
            << QStringList{"ok", emoji + emoji}
            << QStringList{"张?三", "?abc?", "王?", "ok", "??"}
            << QStringLiteral("有 4 个单元格含有 Excel 文件存不下的字符（如表情符号、少见的生僻字、文字方向符），"
                              "这些字符在文件中写成了“?”：“姓名”列 3 个，“备注”列 1 个。");
    }

    void labelsThatLoseCharactersAreCounted()
    {
        QFETCH(QStringList, column0);
        QFETCH(QStringList, column2);
        QFETCH(QStringList, stored);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString name = dir.filePath("lost.xls");
        XlsFile xls = XlsCreateFile(name);
        for (int row = 0; row < column0.size(); ++row)
            XlsWriteLabel(xls, quint16(row), 0, column0[row]);
        for (int row = 0; row < column2.size(); ++row)
            XlsWriteLabel(xls, quint16(row), 2, column2[row]);
        XlsCloseFile(xls);
        const QStringList titles{"姓名", "电话", "备注"};
        QCOMPARE(XlsLostCharactersNotice(xls, [&](quint16 column) { return titles.value(column); }), notice);

        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(name, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList read;
        for (int row = 0; row < column0.size(); ++row)
            read << xlsCellText(cells, row, 0);
        for (int row = 0; row < column2.size(); ++row)
            read << xlsCellText(cells, row, 2);
        QCOMPARE(read, stored);
    }

    void existingFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("r.xls");
        {
            QFile old(name);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(10000, 'z'));
        }
        XlsFile xls = XlsCreateFile(name);
        XlsWriteLabel(xls, 0, 0, "new");
        XlsCloseFile(xls);
        QString error;
        const QList<XlsRecordRead> records = readXlsRecords(name, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(records.first().type, quint16(9));
        QCOMPARE(records.last().type, quint16(10));
    }

    void fileThatCannotBeCreatedThrowsAndWritesNothing()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("missing-folder/x.xls");
        try {
            XlsFile xls = XlsCreateFile(name);
            QFAIL("no error for a file in a missing folder");
        } catch (const AppError &e) {
            QVERIFY(e.message().contains(name));
        }
        QVERIFY(!QFile::exists(name));
    }

    void unfinishedFileLeavesTheOldOneInPlace()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("keep.xls");
        {
            QFile old(name);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        {
            XlsFile xls = XlsCreateFile(name);
            XlsWriteLabel(xls, 0, 0, "never closed");
        }
        QFile kept(name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    void realReaderSeesTheCellsAndChineseText()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("real.xls");
        XlsFile xls = XlsCreateFile(name);
        XlsWriteFormat(xls, "yyyy-mm-dd hh:mm:ss");
        XlsWriteLabel(xls, 0, 0, "客户编号");
        XlsWriteLabel(xls, 0, 2, "演出服装（红）");
        XlsWriteInteger(xls, 1, 0, 300);
        XlsWriteInteger(xls, 1, 1, 70000);
        XlsWriteNumber(xls, 1, 2, 12.5);
        XlsWriteLabel(xls, 2, 0, "2025-12-10");
        XlsCloseFile(xls);

        QString error;
        const QJsonObject book = readXlsWithXlrd(name, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(book["encoding"].toString(), QString("cp936"));
        const QJsonArray rows = book["rows"].toArray();
        QCOMPARE(rows.size(), 3);
        const auto cell = [&rows](int r, int c) { return rows[r].toArray()[c].toArray(); };
        QCOMPARE(cell(0, 0)[1].toString(), QString("客户编号"));
        QCOMPARE(cell(0, 1)[0].toInt(), 0);   // empty
        QCOMPARE(cell(0, 2)[1].toString(), QString("演出服装（红）"));
        QCOMPARE(cell(1, 0)[1].toDouble(), 300.0);
        QCOMPARE(cell(1, 1)[1].toDouble(), 70000.0);
        QCOMPARE(cell(1, 2)[1].toDouble(), 12.5);
        QCOMPARE(cell(2, 0)[0].toInt(), 1);   // text
        QCOMPARE(cell(2, 0)[1].toString(), QString("2025-12-10"));
    }
};

CHENGHE_TEST_MAIN(TestXlsBiffWriter)
#include "tst_xlsbiffwriter.moc"
