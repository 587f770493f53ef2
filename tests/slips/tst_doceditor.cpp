/*
 * Calls the shared working-table steps directly, without opening an editor: purging blank rows,
 * stamping the header, and adding, reopening and emptying rows. Each test starts from its own
 * DbFixture, writes through dbhouse->adobd into dd_ckmxbls or x_qtfylsb, runs the step and reads
 * the table back with the SlipTest helpers.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "documents/doceditor.h"
#include "testmain.h"
#include "sliptest.h"

// The working-table steps every document editor shares, on the local file
// (which is SQLite whatever the shared database is).
class TestDocEditor : public QObject
{
    Q_OBJECT

    static void addLine(const QVariantMap &columns)
    {
        // Builds the insert from the map's keys, each with a placeholder of the same name: spmc
        // and sl give "(sl,spmc) values (:sl,:spmc)". A column left out of the map isn't named in
        // the insert, while a null QVariant stores null explicitly.
        QStringList names, values;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            values << ":" + it.key();
        }
        dbhouse->adobd.execute("insert into dd_ckmxbls (" + names.join(',') + ") values (" + values.join(',') + ")",
                               columns);
    }

    static QStringList names(const QString &table, const QString &field)
    {
        // Null and empty text both come out as "" here, so tests that must tell them apart count
        // with an SQL condition instead.
        QStringList values;
        for (const QVariantMap &row : SlipTest::working(table))
            values << row.value(field).toString();
        return values;
    }

private slots:
    // A line needs a goods name and a quantity other than 0; code, price and
    // days are not looked at. A fee needs an amount, not a name.
    void blankRowsArePurged()
    {
        DbFixture fixture;
        addLine({{"spmc", QStringLiteral("上衣")}, {"sl", 2}});
        addLine({{"spmc", QString("")}, {"sl", 2}, {"spbh", "80001"}});
        addLine({{"sl", 2}});
        addLine({{"spmc", QStringLiteral("裤子")}, {"sl", 0}});
        addLine({{"spmc", QStringLiteral("帽子")}});
        addLine({{"spmc", QStringLiteral("自带道具")}, {"sl", 1}, {"dj", QVariant()}, {"ts", QVariant()}});
        // A negative quantity is not 0, so this line stays; the purge must not test for "greater
        // than 0".
        addLine({{"spmc", QStringLiteral("退回")}, {"sl", -1}});
        PurgeBlankLines("dd_ckmxbls");
        QCOMPARE(names("dd_ckmxbls", "spmc"), (QStringList{QStringLiteral("上衣"), QStringLiteral("自带道具"),
                                                           QStringLiteral("退回")}));

        // 0 and null both count as no amount and go; 10.5 and -3 stay although their names are
        // empty.
        for (const QVariant &amount : {QVariant(10.5), QVariant(0), QVariant(), QVariant(-3)})
            dbhouse->adobd.execute("insert into x_qtfylsb (djh, fymc, je) values ('CK1', '', :je)", {{"je", amount}});
        PurgeBlankFees("x_qtfylsb");
        QCOMPARE(names("x_qtfylsb", "je"), (QStringList{"10.5", "-3"}));
    }

    void theHeaderIsStampedIntoEveryRow()
    {
        DbFixture fixture;
        addLine({{"spmc", QStringLiteral("上衣")}, {"khmc", QStringLiteral("旧客户")}});
        addLine({{"spmc", QString("")}});
        // The stamp replaces the old customer name and reaches the row without a goods name too.
        // Empty text has to stay empty and a null has to stay null, and the date is compared in
        // its stored text form.
        StampHeader("dd_ckmxbls", {{"khbh", "K001"},
                                   {"khmc", QStringLiteral("张三")},
                                   {"drq", QDateTime(QDate(2026, 5, 10), QTime(0, 0))},
                                   {"htbh", QString("")},
                                   {"ddbh", QVariant()}});
        QCOMPARE(SlipTest::count("dd_ckmxbls", "khbh = 'K001' and khmc = '张三' and drq = '2026-05-10 00:00:00' "
                                               "and htbh = '' and ddbh is null"),
                 2);
    }

    // Blank rows carry the number and the kind's values; they are added to
    // what the table holds.
    void blankRowsCarryTheNumber()
    {
        DbFixture fixture;
        // The keys of blankRow and numberParam together have to cover the placeholders in
        // blankRowSql, as the number is bound separately for each call.
        const WorkingTable fees{.table = "x_qtfylsb",
                                .data = dbhouse->qqtls,
                                .blankRowSql = "insert into x_qtfylsb(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm )",
                                .blankRow = {{"fymc", QString("")}, {"je", QVariant()}, {"bzsm", QString("")}},
                                .numberParam = "djh",
                                .columns = {}};
        AddBlankRows(fees, "CK1", 3);
        AddBlankRows(fees, "CK2", 2);
        QCOMPARE(names("x_qtfylsb", "djh"), (QStringList{"CK1", "CK1", "CK1", "CK2", "CK2"}));
        QCOMPARE(SlipTest::count("x_qtfylsb", "fymc = '' and bzsm = '' and je is null"), 5);
        // Reopening loads the 3 + 2 rows into the dataset and leaves it on the first one.
        ReopenWorkingTable(fees);
        QCOMPARE(dbhouse->qqtls->recordCount(), 5);
        QCOMPARE(dbhouse->qqtls->row(), 0);
        EmptyWorkingTable(fees);
        QCOMPARE(SlipTest::count("x_qtfylsb"), 0);
    }
};

CHENGHE_TEST_MAIN(TestDocEditor)
#include "tst_doceditor.moc"
