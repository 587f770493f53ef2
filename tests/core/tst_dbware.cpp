/*
 * Checks the shared datasets of dbhouse and the rules they apply when a row is posted or removed:
 * line amounts, running totals, stock status, compensation and ticks that stay local. A test
 * usually puts rows in through a connection or a DataSet, lets the dataset do its work, and reads
 * the result back by SQL, from its fields or from an editor callback. The globals
 * EditingReservation and CompensationMode choose between behaviours, so they are set before the
 * post that depends on them. The last tests cover the report data and the conversion of field
 * texts.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/report/reportlayout.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>

class TestDbware : public QObject
{
    Q_OBJECT

    struct EditorProbe
    {
        // The start value differs from any total, so a callback that never ran can be told from
        // one that sent "0" or empty text.
        QString total = "untouched";
        QString lineAmounts = "untouched";
        Tdbhouse::DocumentEditor editor()
        {
            // The first callback takes the line amounts, the second the total with fees. Both
            // capture the probe's address, so it must stay in place as long as totals may be sent
            // to it.
            return {[this](const QString &t) { lineAmounts = t; }, [this](const QString &t) { total = t; }};
        }
    };

    static void postLine(DataSet &lines, const QString &table, const QVariantMap &values)
    {
        // One dataset serves several tables in turn, such as dd_ckmxblsdd and then dd_ckmxbls, so
        // it is closed before its SQL changes. It stays open after the post, which lets a test go
        // on to remove the line.
        lines.close();
        lines.setSql("select * from " + table + " order by iid");
        lines.open();
        lines.append();
        // A QVariantMap runs in key order, so dj is set before sl and ts however the caller lists
        // them. The amount must therefore not depend on the order in which fields are filled.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            lines.setValue(it.key(), it.value());
        lines.post();
    }

private slots:
    void ticksStayOnThePc_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("slip headers of the status windows") << "qckhzcx" << "dd_ckhzb" << "xsdh";
        QTest::newRow("stock rows of the limits window") << "qbj" << "dd_kcb" << "spbh";
    }

    // Two PCs list the same rows: each one's ticks, single or all at once,
    // reach neither the table nor the other PC.
    void ticksStayOnThePc()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, table);
        QFETCH(QString, key);
        DbFixture fixture;
        for (const char *code : {"A1", "A2", "A3"})
            dbhouse->adoconn.execute("insert into " + table + " (" + key + ", ckmc) values (:k, :c)",
                                     {{"k", code}, {"c", QStringLiteral("总仓")}});
        DataSet &mine = dataSet == "qbj" ? *dbhouse->qbj : *dbhouse->qckhzcx;
        const QString listing = "select * from " + table + " order by " + key;
        mine.setSql(listing);
        mine.open();
        // A second connection with its own name stands for the other PC: it shares the stored rows
        // but none of the first dataset's memory.
        Connection otherPc("tick_other_pc");
        otherPc.openLike(dbhouse->adoconn);
        DataSet theirs(dataSet, &otherPc);
        // Both datasets use the same list of local fields, set before opening, so the two PCs
        // treat the tick column alike.
        theirs.setLocalFields(mine.localFields());
        theirs.setSql(listing);
        theirs.open();

        mine.locate(key, "A2");
        mine.edit();
        mine.setValue("sfxz", true);
        mine.post();
        // Ticks all three rows at once; the edit below then clears A1, so both ways of changing a
        // tick are used before the requery.
        theirs.setLocalValues("sfxz", true);
        theirs.locate(key, "A1");
        theirs.edit();
        theirs.setValue("sfxz", false);
        theirs.post();
        // The rows are read afresh, so their own ticks are gone. Had the tick on A2 reached the
        // table, it would show up here.
        theirs.requery();
        mine.first();

        // Reads by row number, which leaves the current record where it is.
        const auto ticks = [](const DataSet &rows) {
            QList<bool> listed;
            for (int row = 0; row < rows.recordCount(); ++row)
                listed << rows.value(row, "sfxz").toBool();
            return listed;
        };
        // The tick on A2 survives its own post and everything the other PC did.
        QCOMPARE(ticks(mine), (QList<bool>{false, true, false}));
        QCOMPARE(ticks(theirs), (QList<bool>{false, false, false}));
        // The table has a real sfxz column, so this makes sure that posting left it unticked in
        // every row.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from " + table + " where sfxz = :t", {{"t", true}}).toInt(),
                 0);
        mine.close();
    }

    void lineAmountIsComputedWhenPosted_data()
    {
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<double>("amount");
        QTest::newRow("three days") << QVariant(3) << 75.0;
        // Missing days count as 0, so 2 * 12.5 * 0 gives an amount of 0 and not null. With three
        // days it is 2 * 12.5 * 3 = 75.
        QTest::newRow("no days") << QVariant() << 0.0;
    }

    void lineAmountIsComputedWhenPosted()
    {
        QFETCH(QVariant, days);
        QFETCH(double, amount);
        DbFixture fixture;
        postLine(*dbhouse->qckbd, "dd_ckmxbls", {{"spbh", "80001"}, {"sl", 2}, {"dj", 12.5}, {"ts", days}});
        QCOMPARE(dbhouse->adobd.scalar("select je from dd_ckmxbls where spbh='80001'").toDouble(), amount);
    }

    void stockInLineAmountAndTotals()
    {
        DbFixture fixture;
        QString quantity, total;
        // The callback gets the summed quantity first and the summed amount second, both as text.
        // Stock-in lines have no days: the amounts are 0.12 and 3 * 2 = 6, and the quantities add
        // up to 1 + 3 = 4.
        dbhouse->registerStockInEditor([&](const QString &q, const QString &a) { quantity = q; total = a; });
        postLine(*dbhouse->qrkbd, "dd_rkmxbls", {{"spbh", "80001"}, {"sl", 1}, {"dj", 0.125}});
        postLine(*dbhouse->qrkbd, "dd_rkmxbls", {{"spbh", "80002"}, {"sl", 3}, {"dj", 2}});
        QCOMPARE(quantity, QString("4"));
        QCOMPARE(total, QString("6.12"));   // 0.125 is a tie and rounds to even: 0.12
    }

    void runningTotalGoesToTheEditorTheFlagNames()
    {
        DbFixture fixture;
        EditorProbe slip, reservation;
        dbhouse->registerSlipEditor(slip.editor());
        dbhouse->registerReservationEditor(reservation.editor());

        // The flag must be set before posting, because the post itself sends the totals to the
        // editor it names.
        EditingReservation = true;
        postLine(*dbhouse->qckbd, "dd_ckmxblsdd", {{"sl", 1}, {"dj", 10}, {"ts", 2}});
        postLine(*dbhouse->qqtls, "x_qtfylsbdd", {{"fymc", "运费"}, {"je", 5.5}});
        // The line gives 1 * 10 * 2 = 20 and the fee adds 5.5. The line amounts alone stay at 20,
        // since fees count just in the total.
        QCOMPARE(reservation.total, QString("25.5"));
        QCOMPARE(reservation.lineAmounts, QString("20"));
        QCOMPARE(slip.total, QString("untouched"));

        EditingReservation = false;
        postLine(*dbhouse->qckbd, "dd_ckmxbls", {{"sl", 2}, {"dj", 12.5}, {"ts", 3}});
        // The fee dataset is still open on the reservation's 5.5, yet the total is 75 and not
        // 80.5: fees must come from the slip's own table, which is empty so far.
        QCOMPARE(slip.total, QString("75"));
        postLine(*dbhouse->qqtls, "x_qtfylsb", {{"fymc", "运费"}, {"je", 5}});
        QCOMPARE(slip.total, QString("80"));

        // Deleting the last line leaves the fees alone; deleting the fees leaves "0".
        dbhouse->qckbd->first();
        dbhouse->qckbd->remove();
        QCOMPARE(slip.total, QString("5"));
        dbhouse->qqtls->first();
        dbhouse->qqtls->remove();
        QCOMPARE(slip.total, QString("0"));
        // The slip's posts and removals must not reach the reservation editor, which is still
        // registered.
        QCOMPARE(reservation.total, QString("25.5"));
    }

    void noEditorOpenMeansNoTotals()
    {
        DbFixture fixture;
        EditorProbe slip;
        dbhouse->registerSlipEditor(slip.editor());
        // Posting has to work without an editor too, for the line is stored whether or not anyone
        // shows its total.
        dbhouse->unregisterSlipEditor();
        postLine(*dbhouse->qckbd, "dd_ckmxbls", {{"sl", 1}, {"dj", 1}, {"ts", 1}});
        QCOMPARE(slip.total, QString("untouched"));
    }

    void stockStatusAgainstLimits_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("status");
        QTest::newRow("above upper") << 101.0 << "过量";
        // The limits are 100 and 10. The upper one still counts as normal, while the lower one
        // already counts as short.
        QTest::newRow("at upper") << 100.0 << "正常";
        QTest::newRow("above lower") << 11.0 << "正常";
        QTest::newRow("at lower") << 10.0 << "不足";
        QTest::newRow("negative") << -5.0 << "不足";
    }

    void stockStatusAgainstLimits()
    {
        QFETCH(double, quantity);
        QFETCH(QString, status);
        DbFixture fixture;
        dbhouse->adoconn.execute("insert into dd_spmcb (spbh, spmc, jhdj) values ('80001', '长袍', 20)");
        dbhouse->adoconn.execute("insert into dd_kcb (spbh, ckmc, kcsl, sx, xx) values ('80001', '总仓', :q, 100, 10)",
                                 {{"q", quantity}});
        // qkcr is opened with the query it already holds, which brings in the purchase price from
        // dd_spmcb.
        dbhouse->qkcr->open();
        QCOMPARE(dbhouse->qkcr->recordCount(), 1);
        QCOMPARE(dbhouse->qkcr->text("kczt2"), status);
        // The stock value is quantity times purchase price, so 101 pieces at 20 give 2020, and a
        // negative stock of -5 gives -100.
        QCOMPARE(dbhouse->qkcr->number("expr1001"), quantity * 20);
    }

    void compensationPricesGoodsNotReturned_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sfsg");
        QTest::addColumn<double>("sfje");
        // Five pieces went out and three came back, so two are missing: 2 * 20 = 40.
        QTest::newRow("ended-status window open") << 1 << "是" << 40.0;
        QTest::newRow("closed") << 0 << "否" << 0.0;
    }

    void compensationPricesGoodsNotReturned()
    {
        QFETCH(int, mode);
        QFETCH(QString, sfsg);
        QFETCH(double, sfje);
        DbFixture fixture;
        dbhouse->adoconn.execute("insert into dd_spmcb (spbh, spmc, jhdj) values ('80001', '长袍', 20)");
        dbhouse->adoconn.execute("insert into dd_ckmxb (xsdh, spbh, sl) values ('CK2612120010001', '80001', 5)");
        // The mode is a global read by the dataset's own handling, so it is set before the line is
        // edited and posted.
        CompensationMode = mode;
        DataSet &lines = *dbhouse->qckmxcx;
        lines.setSql("select * from dd_ckmxb where xsdh= :xsdh ");
        lines.setParam("xsdh", "CK2612120010001");
        lines.open();
        lines.edit();
        lines.setValue("ghsl", 3);
        lines.post();
        QCOMPARE(dbhouse->adoconn.scalar("select sfsg from dd_ckmxb").toString(), sfsg);
        QCOMPARE(dbhouse->adoconn.scalar("select sfje from dd_ckmxb").toDouble(), sfje);
        // The returned quantity is stored in both modes; the mode decides just whether the missing
        // goods are priced.
        QCOMPARE(dbhouse->adoconn.scalar("select ghsl from dd_ckmxb").toDouble(), 3.0);
    }

    void reportDatasetsFollowTheirHeader()
    {
        DbFixture fixture;
        Connection &local = dbhouse->adobd;
        local.execute("insert into tb_khb (zdjh) values ('CK1_1')");
        local.execute("insert into tb_khb (zdjh) values ('CK1_2')");
        // The lines go in with the second header first and a2 before a1, so the expected order can
        // come only from the link to the header and the sorting by ixh.
        local.execute("insert into tb_mxb (zdjh, ixh, spmc) values ('CK1_2', 2, 'b2')");
        local.execute("insert into tb_mxb (zdjh, ixh, spmc) values ('CK1_1', 2, 'a2')");
        local.execute("insert into tb_mxb (zdjh, ixh, spmc) values ('CK1_1', 1, 'a1')");
        dbhouse->qkh->open();
        dbhouse->qdd->open();
        QStringList seen;
        // The inner loop relies on qdd being limited to the current header of qkh: each step of
        // the outer loop must give it that header's lines, two for CK1_1 and one for CK1_2.
        for (dbhouse->qkh->first(); !dbhouse->qkh->eof(); dbhouse->qkh->next())
            for (dbhouse->qdd->first(); !dbhouse->qdd->eof(); dbhouse->qdd->next())
                seen << dbhouse->qdd->text("spmc");
        QCOMPARE(seen, QStringList({"a1", "a2", "b2"}));

        // The report links read every staged row, whatever the header's current row.
        QTemporaryDir dir;
        const QString file = dir.filePath("t.rmf");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(R"(<report><page width="100" height="100"/>
            <data master="qkhdb_s" detail="qdddb_s" key="zdjh" order="ixh"/>
            <band kind="master" height="10"><text x="0" y="0" w="50" h="5">{zdjh}</text></band>
            <band kind="detail" height="10"><text x="0" y="0" w="50" h="5">{spmc}</text></band>
            </report>)");
        // Closing writes the buffered text to disk before the report loads the file by name.
        out.close();
        Report report;
        QVERIFY(report.loadFromFile(file));
        QVERIFY(report.prepare());
        QStringList printed;
        // Pages, bands and items are walked in layout order, so the list shows each header
        // directly followed by its own lines.
        for (const LaidPage &page : report.layout().pages)
            for (const LaidBand &band : page.bands)
                for (const LaidItem &item : band.items)
                    printed << item.text;
        QCOMPARE(printed, QStringList({"CK1_1", "a1", "a2", "CK1_2", "b2"}));
    }

    // Texts of the editors' fields: numbers read back from what a field holds,
    // dates written as the program writes them.
    void fieldTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("fraction") << "-0.5" << true << -0.5;
        QTest::newRow("a point first") << ".25" << true << 0.25;
        QTest::newRow("spaces around") << " 7 " << true << 7.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("a lone point") << "." << false << 0.0;
        QTest::newRow("a comma") << "1,5" << false << 0.0;
        QTest::newRow("letters") << "1x" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("beyond a double") << "1e999" << false << 0.0;
    }

    void fieldTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        const std::optional<double> read = StrToFloat(text);
        // Text that is no number gives an empty optional and not 0, so a caller can tell it from a
        // typed zero. It is dereferenced just when a value is there.
        QCOMPARE(read.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*read, number);
        // A time of exactly midnight is left out, so it reads like a plain date. Otherwise the
        // hour has no leading zero but minutes and seconds do, as in 8:05:09, and an invalid date
        // gives empty text.
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2026, 5, 3), QTime(0, 0))), QString("2026-05-03"));
        QCOMPARE(DateTimeToStr(QDateTime(QDate(2026, 5, 3), QTime(8, 5, 9))), QString("2026-05-03 8:05:09"));
        QCOMPARE(DateTimeToStr(QDateTime()), QString());
    }
};

CHENGHE_DB_TEST_MAIN(TestDbware)
#include "tst_dbware.moc"
