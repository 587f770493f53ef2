/*
 * Checks how Chinese text is turned into pinyin codes, both from Unicode text and from GBK bytes.
 * Tables of examples fix the codes of whole texts, of malformed byte sequences and of single
 * characters. Two loops then go through whole ranges: one compares the text form with the byte
 * form, the other demands a reading for each common character. No database is needed, and no state
 * passes from one test to the next.
 */
#include "core/HzSpell.h"
#include "platform/files/gbk.h"
#include "testmain.h"

#include <QTest>

class TestHzSpell : public QObject
{
    Q_OBJECT

private slots:
    // A character adds at most one sign to the code: the first of its reading, or nothing if it
    // has none.
    void initialsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("name") << "张三" << "zs";
        QTest::newRow("goods") << "演出服装" << "ycfz";
        QTest::newRow("letters keep their case") << "ABC公司" << "ABCgs";
        QTest::newRow("space has no reading") << "王 五" << "ww";
        QTest::newRow("underscore") << "a_b" << "ab";
        QTest::newRow("slash") << "3/4" << "34";
        // A character with several readings has one fixed reading regardless of the word it stands
        // in: zhang, hang, zhong and le give zhzl.
        QTest::newRow("several readings: first letter fixed") << "长行重乐" << "zhzl";
        // Letters, digits and signs that read as themselves stay between the initials, while the
        // space drops out. The two signs of #2 are kept, and the capital L is not lowered.
        QTest::newRow("mixed") << "红色(L号)#2 舞蹈服!" << "hs(Lh)#2wdf!";
        QTest::newRow("signs without reading") << "',;=\\_{|}~`" << "";
        QTest::newRow("signs read as themselves") << "\"@!#$%&()*+-.:<>?[]^" << "\"@!#$%&()*+-.:<>?[]^";
        QTest::newRow("full-width letter and digit") << "Ａ１" << "A1";
        QTest::newRow("full-width brackets") << "（ａ）［ｚ］" << "(a)[z]";
        QTest::newRow("full-width comma and yuan") << "，￥" << "";
        // The sign is read as a number and only its first digit enters the code, so twelve gives
        // 1, as do the circled ten and the roman twelve below.
        QTest::newRow("number with full stop") << "⒓" << "1";
        QTest::newRow("circled ten") << "⑩" << "1";
        QTest::newRow("roman twelve") << "Ⅻ" << "1";
        QTest::newRow("small roman nine") << "ⅸ" << "9";
        QTest::newRow("parenthesised ideographic three") << "㈢" << "3";
        // Greek letters are read by their names, so omega gives o, theta t and psi p.
        QTest::newRow("omega") << "Ω" << "o";
        QTest::newRow("theta") << "Θ" << "t";
        QTest::newRow("small psi") << "ψ" << "p";
        QTest::newRow("row A1 signs") << "。【】" << "";
        QTest::newRow("rare character") << "亍" << "c";
        QTest::newRow("character outside GBK") << "\U0001F600好" << "h";
        QTest::newRow("question mark beside it") << "\U0001F600?好" << "?h";
        QTest::newRow("empty") << "" << "";
    }

    void initialsOfText()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(PinyinInitials(text), code);
    }

    void initialsOfBytes_data()
    {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QByteArray>("code");
        // D5 C5 is a whole character and gives z. The B0 after it has no second byte, so it adds
        // nothing and nothing past the end may be read.
        QTest::newRow("lead byte at the end") << QByteArray("\xD5\xC5\xB0") << QByteArray("z");
        // The byte 0x31 would be the digit 1 on its own, but it is dropped together with the lead
        // byte before it. The literal is split because a following a would otherwise be read as
        // part of the hex escape.
        QTest::newRow("trail below 0x40 drops the pair") << QByteArray("\xB0\x31" "a") << QByteArray("a");
        QTest::newRow("0xFF lead") << QByteArray("\xFF\x41" "b") << QByteArray("b");
        QTest::newRow("0xFF trail") << QByteArray("\xB0\xFF" "c") << QByteArray("c");
        // 0x80 does not take the next byte with it, unlike 0xFF two rows above, so the d survives.
        QTest::newRow("0x80 alone") << QByteArray("\x80" "d") << QByteArray("d");
        QTest::newRow("control bytes") << QByteArray("\t\n\x7F" "e") << QByteArray("e");
        QTest::newRow("symbol row without readings") << QByteArray("\xA4\xA2\xA8\xA2") << QByteArray();
    }

    void initialsOfBytes()
    {
        QFETCH(QByteArray, gbk);
        QFETCH(QByteArray, code);
        // The view selects the overload for GBK bytes; the test before this one uses the overload
        // for text.
        QCOMPARE(PinyinInitials(QByteArrayView(gbk)), code);
    }

    void readingOfCharacter_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("reading");
        QTest::newRow("张") << "张" << "zhang";
        QTest::newRow("三") << "三" << "san";
        QTest::newRow("长") << "长" << "zhang";
        QTest::newRow("行") << "行" << "hang";
        QTest::newRow("重") << "重" << "zhong";
        QTest::newRow("乐") << "乐" << "le";
        QTest::newRow("演") << "演" << "yan";
        QTest::newRow("服") << "服" << "fu";
        // The umlaut is written v after n and l, as in nv and lv, but the readings with a
        // following e keep a plain u: lue and nue.
        QTest::newRow("女 u-umlaut as v") << "女" << "nv";
        QTest::newRow("绿") << "绿" << "lv";
        QTest::newRow("略 keeps ue") << "略" << "lue";
        QTest::newRow("虐") << "虐" << "nue";
        QTest::newRow("traditional 龍") << "龍" << "long";
        QTest::newRow("full-width Q") << "Ｑ" << "Q";
        QTest::newRow("twenty") << "⒇" << "20";
        QTest::newRow("phi") << "φ" << "ph";
        QTest::newRow("A") << "A" << "A";
        QTest::newRow("space") << " " << "";
    }

    void readingOfCharacter()
    {
        QFETCH(QString, character);
        QFETCH(QString, reading);
        const QByteArray bytes = Gbk::encode(character);
        QCOMPARE(QString(PinyinReading(bytes.constData(), int(bytes.size()))), reading);
        // The initial must be the first letter of the full reading. For an empty reading left(1)
        // is empty too, so a character without a reading has no initial either.
        QCOMPARE(QString(PinyinInitialOfChar(bytes.constData(), int(bytes.size()))), reading.left(1));
    }

    // A text's code is that of its GBK bytes, character by character, for
    // every character GBK has; one it lacks has none.
    void everyCharacterReadsAsItsGbkForm()
    {
        // Failures are gathered and reported together as hex codes, so one run shows the whole
        // extent of a change to the readings.
        QStringList wrong;
        // Runs through the 16-bit code points from 1 on. Surrogates are skipped, as half a pair is
        // not a character.
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            const QString character(QChar{c});
            const QByteArray gbk = Gbk::encode(character);
            // A lone question mark from the encoder means that GBK lacks the character, unless the
            // character is the question mark itself.
            const QString expected =
                gbk == "?" && c != u'?' ? QString() : QString::fromLatin1(PinyinInitials(QByteArrayView(gbk)));
            // The second check puts letters on both sides, to catch a character that swallows or
            // changes its neighbours.
            if (PinyinInitials(character) != expected || PinyinInitials("a" + character + "b") != "a" + expected + "b")
                wrong.append(QString::number(uint(c), 16));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(' ')));
    }

    // Every character of GB2312 (rows 0xB0-0xF7) is found by its initials.
    void everyCommonCharacterHasAReading()
    {
        QStringList missing;
        // 72 rows of 94 places make 6768 pairs; the five unused places at the end of row 0xD7 are
        // skipped, which leaves 6763 characters.
        for (int lead = 0xB0; lead <= 0xF7; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                if (lead == 0xD7 && trail > 0xF9)
                    continue;
                const char bytes[2] = {char(lead), char(trail)};
                const QLatin1String reading = PinyinReading(bytes, 2);
                // Six letters are enough for the longest syllables, such as zhuang. Limiting the
                // signs to a to z rules out tone marks, digits and a written umlaut.
                const bool plain = !reading.isEmpty() && reading.size() <= 6
                                   && std::all_of(reading.begin(), reading.end(),
                                                  [](char c) { return c >= 'a' && c <= 'z'; });
                if (!plain)
                    missing.append(QString::number(lead * 256 + trail, 16));
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    }
};

CHENGHE_TEST_MAIN(TestHzSpell)
#include "tst_hzspell.moc"
