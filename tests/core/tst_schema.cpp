/*
 * Checks how the shared store and the PC's local store are created, completed from older layouts,
 * seeded and guarded by unique keys. The declared tables come from DefineSchema, run once; each
 * test then starts with an empty shared store on the backend under test and a new local SQLite
 * file. Tests of older stores build a cut-down table first, run the initialisation and compare
 * what came out. The last tests run the program's own --init-db command on a separate home folder.
 * Some checks read query plans or the catalog and so run on one backend only.
 */
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/ddl.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Tables with their columns, and the unique and plain indexes, as the store reports them.
QStringList layout(const Connection &db)
{
    // Each list is sorted, so two stores compare equal whatever order their tables and columns
    // were made in. Column types and defaults are not part of the text.
    QStringList lines;
    QStringList tables = Ddl::existingTables(db);
    tables.sort();
    for (const QString &table : tables) {
        QStringList columns = Ddl::existingColumns(db, table);
        columns.sort();
        lines << table + ": " + columns.join(',');
    }
    // Indexes are told apart by name prefix, ux_ for unique and ix_ for plain; one with another
    // prefix appears in neither line.
    QStringList unique = Ddl::existingIndexes(db).filter(QRegularExpression("^ux_"));
    unique.sort();
    QStringList plain = Ddl::existingIndexes(db).filter(QRegularExpression("^ix_"));
    plain.sort();
    return lines << "unique: " + unique.join(',') << "plain: " + plain.join(',');
}

// The condition is pasted into the statement as it is, so values that vary belong in the
// parameters, named without their colon.
int count(const Connection &db, const QString &table, const QString &where = {},
          const QVariantMap &parameters = {})
{
    return db.scalar("select count(*) from " + table + (where.isEmpty() ? "" : " where " + where),
                     parameters).toInt();
}

// Row counts of the tables the initialisation fills itself; a second run that seeded again would
// raise them.
QMap<QString, int> seedCounts(const Connection &shared)
{
    QMap<QString, int> counts;
    for (const char *table : {"fcd", "scd", "userk", "yhqxb", "dd_yfgsmcb", "dd_jfcsb", "chenghe_schema"})
        counts[table] = count(shared, table);
    return counts;
}

void writeFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    // On failure QVERIFY marks the test failed but returns only from this helper, so the caller
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

}

class TestSchema : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Connection shared{"tst_schema_shared"};
    Connection local{"tst_schema_local"};
    // Numbers both the local files and the home folders, since all tests share one temporary
    // folder and must not find each other's files.
    int serial = 0;

    // Anything other than "local" means the shared store.
    Connection &store(const QString &name) { return name == "local" ? local : shared; }

    // A program folder whose settings file sends the shared database to the backend
    // under test; returns how to reach that shared database.
    QString prepareHome(const QString &home)
    {
        QDir().mkpath(home);
        // With SQLite the path returned is of a file that does not exist yet, and no settings file
        // is written: the command under test creates it. With PostgreSQL an empty database is made
        // here and its name is returned.
        if (TestDb::backend() == Backend::SQLite)
            return home + "/dat/sbzldb.db";
        TestDb::openFreshShared(shared, dir.path());
        const QSqlDatabase db = shared.database();
        const QString name = db.databaseName();
        writeFile(home + "/chenghe.ini",
                  QString("[judge]\nstr_server=%1\n[database]\ndriver=postgresql\nport=%2\ndatabase=%3\n"
                          "user=%4\n")
                      .arg(db.hostName()).arg(db.port()).arg(name, db.userName()));
        // Only the database's name is needed from here on, so the test's own connection is closed
        // before the command starts.
        shared.close();
        return name;
    }

    // Takes what prepareHome returned: a file path for SQLite, a database name for PostgreSQL.
    void openPrepared(Connection &connection, const QString &where)
    {
        if (TestDb::backend() == Backend::SQLite) {
            connection.openSqlite(where);
            return;
        }
        connection.openPostgres(qEnvironmentVariable("CHENGHE_PG_HOST"),
                                qEnvironmentVariable("CHENGHE_PG_PORT").toInt(), where,
                                qEnvironmentVariable("CHENGHE_PG_USER", "sa"), {});
    }

    // A table of an older store, made before the initialisation runs.
    void createByHand(const Schema::Table &table)
    {
        // The table's text columns need the citext type, so the extension has to exist before the
        // table. The statement has no "if not exists", so call this once per database.
        if (shared.backend() == Backend::PostgreSQL)
            shared.execute("CREATE EXTENSION citext");
        shared.execute(Ddl::createTable(shared.backend(), table));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        DefineSchema();
    }

    void init()
    {
        TestDb::openFreshShared(shared, dir.path());
        // The counter goes up first, giving local1.mdb, local2.mdb and so on; despite the ending
        // these are SQLite files.
        local.openSqlite(dir.filePath(QString("local%1.mdb").arg(++serial)), true);
    }

    void cleanup()
    {
        shared.close();
        local.close();
    }

    void initTwiceLeavesOneSchemaAndSeedsOnce()
    {
        InitDatabase(shared, local);

        // Each declared column is looked for in the store its table belongs to. Names are lowered
        // because that is how the store reports them. A column too many would not be noticed here.
        for (const Schema::Table &table : Schema::tables()) {
            const Connection &db = table.store == Schema::Store::Local ? local : shared;
            const QStringList columns = Ddl::existingColumns(db, table.name);
            for (const Schema::Column &column : table.columns)
                QVERIFY2(columns.contains(column.name.toLower()),
                         qPrintable(table.name + "." + column.name + " is missing"));
        }
        QCOMPARE(Ddl::storedVersion(shared), SchemaVersion);
        QCOMPARE(Ddl::storedVersion(local), SchemaVersion);

        const QMap<QString, int> seeded = seedCounts(shared);
        // The 29 rights rows equal the 6 and 23 rows of fcd and scd together. A change to the
        // seeded menus needs these numbers changed too, as well as the later checks for 23 and 29.
        const QMap<QString, int> expected = {{"fcd", 6}, {"scd", 23}, {"userk", 1}, {"yhqxb", 29},
                                             {"dd_yfgsmcb", 1}, {"dd_jfcsb", 1}, {"chenghe_schema", 1}};
        QCOMPARE(seeded, expected);
        QCOMPARE(count(shared, "scd", "ownerename = 'm_ddgl' and funcename = 's_ckdgl' and funccname = '租赁业务管理'"), 1);
        QCOMPARE(count(shared, "yhqxb", "loginuser = 'admin' and funcename = 'N50'"), 1);
        QCOMPARE(count(shared, "userk", "dm = 'admin' and pd = :pd and userid = '001' and grant1 = '所有'",
                       {{"pd", DefaultAdminPassword()}}), 1);
        QCOMPARE(DefaultAdminPassword().size(), 1);
        QCOMPARE(shared.scalar("select jfbl1 from dd_jfcsb").toDouble(), 10.0);
        QCOMPARE(shared.scalar("select jfbl2 from dd_jfcsb").toDouble(), 1.0);

        // What the shop changed or entered survives a second run.
        shared.execute("update userk set pd = '7' where dm = 'admin'");
        shared.execute("insert into dd_khmcb (khbh, khmc) values ('K001', '张三')");
        // Taken after the first run and before the second, so any table, column or index the
        // second run adds or drops shows up.
        const QStringList sharedLayout = layout(shared), localLayout = layout(local);

        InitDatabase(shared, local);

        QCOMPARE(layout(shared), sharedLayout);
        QCOMPARE(layout(local), localLayout);
        QCOMPARE(seedCounts(shared), expected);
        QCOMPARE(shared.scalar("select pd from userk where dm = 'admin'").toString(), QString("7"));
        QCOMPARE(count(shared, "dd_khmcb"), 1);
    }

    void initCompletesAnOlderStore()
    {
        // An older store: the slip lines without their later columns, one menu item lost.
        const Schema::Table *lines = Schema::table("dd_ckmxb");
        QVERIFY(lines);
        // A copy, so cutting columns from it leaves the declared table whole for the
        // initialisation.
        Schema::Table older = *lines;
        older.columns = {*lines->column("iid"), *lines->column("xsdh"), *lines->column("sl")};
        older.uniqueKeys.clear();
        createByHand(older);
        shared.execute("insert into dd_ckmxb (xsdh, sl) values ('CK1', 5)");
        // Two runs, two repairs: this one completes the cut-down table and seeds the menus, the
        // next one has to bring back the menu rows deleted in between.
        InitDatabase(shared, local);
        shared.execute("delete from scd where funcename = 'N14'");
        shared.execute("delete from fcd where ownerename = 'm_help'");

        InitDatabase(shared, local);

        QCOMPARE(Ddl::existingColumns(shared, "dd_ckmxb").size(), lines->columns.size());
        // The old line keeps its number and quantity, and the added columns hold their defaults,
        // not NULL.
        QCOMPARE(count(shared, "dd_ckmxb", "xsdh = 'CK1' and sl = 5 and ghsl = 0 and sfsg = '否' and sfje = 0"), 1);
        QCOMPARE(count(shared, "scd", "ownerename = 'm_help' and funcename = 'N14'"), 1);
        QCOMPARE(count(shared, "fcd", "ownerename = 'm_help' and ownercname = '帮助'"), 1);
        // Bringing back the menu rows must not give admin a second set of rights.
        QCOMPARE(count(shared, "yhqxb", "loginuser = 'admin'"), 29);
    }

    // A store made by the build before the plain indexes comes out as a new one.
    void initBringsAStoreOfTheEarlierVersionUpToDate()
    {
        QList<Schema::Table> earlierShared, earlierLocal;
        // The loop takes each table by value, so clearing its indexes does not touch the declared
        // schema.
        for (Schema::Table table : Schema::tables()) {
            table.indexes.clear();
            table.listOrders.clear();
            (table.store == Schema::Store::Local ? earlierLocal : earlierShared).append(table);
        }
        // Both stores are recorded as version 1, so the initialisation meets a store it has to
        // bring forward and not an empty one.
        Ddl::ensureStore(shared, earlierShared, 1);
        Ddl::ensureStore(local, earlierLocal, 1);
        shared.execute("insert into dd_ckmxb (xsdh, sl) values ('CK1', 5)");
        // Makes sure the store starts without plain indexes; otherwise finding them later would
        // prove nothing.
        QVERIFY(Ddl::existingIndexes(shared).filter(QRegularExpression("^ix_")).isEmpty());

        InitDatabase(shared, local);

        // A second, empty store initialised in one go is the pattern: the upgraded one must end
        // with the same tables, columns and indexes.
        Connection fresh("tst_schema_fresh");
        TestDb::openFreshShared(fresh, dir.path());
        InitSharedDatabase(fresh);
        QCOMPARE(layout(shared), layout(fresh));
        QCOMPARE(Ddl::storedVersion(shared), SchemaVersion);
        QCOMPARE(Ddl::storedVersion(local), SchemaVersion);
        QCOMPARE(count(shared, "dd_ckmxb", "xsdh = 'CK1' and sl = 5"), 1);

        const QStringList indexes = Ddl::existingIndexes(shared);
        // The names are also written out, because two equal layouts could both lack an index.
        for (const char *expected :
             {"ix_dd_ckmxb_xsdh", "ix_x_qtfyb_djh", "ix_dd_ddmxb_xsdh", "ix_x_qtfybdd_djh", "ix_dd_rkmxb_ddbh",
              "ix_dd_dbmxb_djh", "ix_dd_hkb_qkdh", "ix_dd_khczb_khbh", "ix_dd_mxb_ddbh", "ix_dd_ckhzb_sfwc_jsrq",
              "ix_dd_ddhzb_sfwc_ksrq", "ix_dd_ckhzb_drq", "ix_dd_ddhzb_drq", "ix_dd_kcb_ckmc_spbh",
              "ix_dd_spmcb_lb_spbh", "ix_dd_hzb_khmc", "ix_dd_khmcb_jf"})
            QVERIFY2(indexes.contains(expected), expected);
        // What follows reads the wording of SQLite's query plans, which PostgreSQL does not share.
        if (shared.backend() != Backend::SQLite)
            return;
        // One statement with the values bound to it and the index its plan has to name.
        struct Lookup
        {
            QString sql;
            QVariantMap values;
            QString index;
            bool sorted;   // the rows come in the index's order, without a sort
        };
        const QList<Lookup> lookups{
            // Text compares without regard to case; the index must still serve an equality.
            {"select * from dd_ckmxb where xsdh= :xsdh", {{"xsdh", "ck1"}}, "ix_dd_ckmxb_xsdh", false},
            // A slip list's first screen: the slips of its dates, not every slip.
            {"select * from dd_ckhzb where drq>= :rq0 and drq<= :rq1 order by xsdh limit 100 offset 0",
             {{"rq0", QDate(2026, 1, 1)}, {"rq1", QDate(2026, 6, 30)}}, "ix_dd_ckhzb_drq", false},
            // The editors' list of rental categories comes in name order without a sort.
            {"select khmc from dd_hzb  order by khmc  ", {}, "ix_dd_hzb_khmc", true},
            // The login puts negative points back to zero without reading every customer.
            {"update dd_khmcb set jf= :t0 where jf< :t1  ", {{"t0", 0}, {"t1", 0}}, "ix_dd_khmcb_jf", false}};
        for (const Lookup &lookup : lookups) {
            QSqlQuery plan = shared.run("explain query plan " + lookup.sql, lookup.values);
            QString steps;
            // The fourth column of SQLite's plan rows holds the readable step.
            while (plan.next())
                steps += plan.value(3).toString() + ';';
            // SQLite names a TEMP B-TREE step when it has to sort rows itself, so a lookup marked
            // sorted must not show one.
            QVERIFY2(steps.contains(lookup.index) && !(lookup.sorted && steps.contains("TEMP B-TREE")),
                     qPrintable(steps));
        }
    }

    // A title click on a name of a long master list (the list ordered by
    // iid) reads its first screen, and each next one going either way,
    // through an index on PostgreSQL: no plan reads the whole table or
    // sorts all of it, so a click takes as long on a big shop as on a small
    // one. The statements are those the list sends.
    void aTitleClickOnANameReadsThroughAnIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("customers") << "dd_khmcb" << "khbh" << "khmc";
        QTest::newRow("suppliers") << "dd_gysmcb" << "gysbh" << "gysmc";
        QTest::newRow("goods") << "dd_spmcb" << "spbh" << "spmc";
    }

    void aTitleClickOnANameReadsThroughAnIndex()
    {
        QFETCH(QString, table);
        QFETCH(QString, code);
        QFETCH(QString, name);
        if (shared.backend() == Backend::SQLite)
            QSKIP("SQLite sorts the lists' text by a collation no index holds");
        InitSharedDatabase(shared);
        // 30000 rows, of which every 500th, 60 in all, has no name. The md5 texts spread the other
        // names evenly over the index.
        shared.execute(QString("insert into %1 (%2, %3) select 'B' || g, case when g % 500 = 0 then null "
                               "else md5(g::text) end from generate_series(1, 30000) as g")
                           .arg(table, code, name));
        // Gives the planner real row counts and value spreads; without them its choice between
        // index and table scan would rest on guesses.
        shared.execute("analyze " + table);

        const QString paged = "select * from (select * from " + table + " ) as paged";
        const QString up = "\norder by paged." + name + ", paged.iid\nlimit 300";
        const QString down = "\norder by paged." + name + " desc, paged.iid\nlimit 300";
        // Going up, PostgreSQL puts NULL names last, so what follows a row is a greater name, no
        // name at all, or the same name with a higher iid.
        const QString after = QString("((paged.%1 > :pagekey0 or paged.%1 is null)\n or paged.%1 = :pagekey0 and "
                                      "(paged.iid > :pagekey1 or paged.iid is null))").arg(name);
        // Going down, the NULL names came first and are already passed, so only smaller names
        // follow. Within one name iid still rises, hence the same comparison on it as going up.
        const QString before = QString("((paged.%1 < :pagekey0)\n or paged.%1 = :pagekey0 and "
                                       "(paged.iid > :pagekey1 or paged.iid is null))").arg(name);
        // First screen up and down, then next screen up and down. The next screen up joins two
        // limited parts, the named rows from the key on and the rows without a name. The plain
        // comparison with the key beside the longer condition gives the index a place to start,
        // which a condition joined by "or" does not.
        const QStringList statements{
            paged + up,
            paged + down,
            "select * from ((" + paged + "\nwhere paged." + name + " >= :pagekey0 and " + after + up + ")\nunion all\n("
                + paged + "\nwhere paged." + name + " is null" + up + ")) as paged" + up,
            paged + "\nwhere paged." + name + " <= :pagekey0 and " + before + down};
        for (const QString &sql : statements) {
            // A statement with parameters cannot be explained as prepared: the key's values written in.
            QString explained = sql;
            // The names are hexadecimal text, so '8' lies about halfway through them, and a next
            // screen has many rows on either side of it.
            explained.replace(":pagekey0", "'8'").replace(":pagekey1", "15000");
            QSqlQuery plan = shared.run("explain " + explained);
            QString steps;
            while (plan.next())
                steps += plan.value(0).toString() + '\n';
            // A sort of a few rows (those without a name) is bounded; one of the table is not.
            static const QRegularExpression sort("(?<!Incremental )Sort  \\(cost=[^ ]+ rows=(\\d+)");
            // The pattern takes the planner's row estimate of each full sort and passes over
            // incremental ones, which sort only within equal names. The limit of 1000 lies well
            // between the 60 unnamed rows and the 30000 of the table.
            bool sortsAll = false;
            for (const QRegularExpressionMatch &found : sort.globalMatch(steps))
                sortsAll = sortsAll || found.captured(1).toInt() > 1000;
            // A next screen starts in the index at the last name shown.
            const bool starts = !sql.contains(":pagekey0") || steps.contains("Index Cond: (" + name + ' ');
            // The plan must use the index on name and iid, never scan the table, never sort most
            // of it, and for a next screen start at the key. On failure the statement and its plan
            // are printed.
            QVERIFY2(steps.contains(Ddl::indexName(table, {name, "iid"})) && !steps.contains("Seq Scan") && !sortsAll
                         && starts,
                     qPrintable(sql + "\n" + steps));
        }
    }

    void initAddsAMissingAutonumberKeepingTheRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("numberColumn");
        QTest::newRow("reservations") << "dd_ddhzb" << "xsdh";
        QTest::newRow("rental categories") << "dd_hzb" << "ddbh";
        QTest::newRow("transfers") << "dd_dbhzb" << "djh";
    }

    // A header table of an older store without its autonumber gets one, its
    // rows kept and numbered apart, and its unique number.
    void initAddsAMissingAutonumberKeepingTheRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, numberColumn);
        const Schema::Table *headers = Schema::table(table);
        QVERIFY(headers);
        Schema::Table older = *headers;
        // The unique keys and indexes go with the autonumber column, so the older table has only
        // its plain columns.
        older.columns.removeIf([](const Schema::Column &column) { return column.kind == Schema::Kind::AutoId; });
        older.uniqueKeys.clear();
        older.indexes.clear();
        createByHand(older);
        const QString insert = QString("insert into %1 (%2, czy) values (:n, :c)").arg(table, numberColumn);
        // Two rows go in without any iid, as the older table has none to give.
        shared.execute(insert, {{"n", "N1"}, {"c", QStringLiteral("张三")}});
        shared.execute(insert, {{"n", "N2"}, {"c", QStringLiteral("李四")}});

        InitSharedDatabase(shared);

        const QString kept = numberColumn + " = :n and czy = :c and iid is not null";
        // Number and operator are matched together, so rows whose values were mixed up would be
        // found out.
        QCOMPARE(count(shared, table, kept, {{"n", "N1"}, {"c", QStringLiteral("张三")}}), 1);
        QCOMPARE(count(shared, table, kept, {{"n", "N2"}, {"c", QStringLiteral("李四")}}), 1);
        // count(distinct) leaves NULL out, so 2 means both old rows got a number and the numbers
        // differ.
        QCOMPARE(shared.scalar("select count(distinct iid) from " + table).toInt(), 2);
        // A new row must go on from the numbers given to the old ones: a counter starting again at
        // 1 would repeat one, and the distinct count would stay at 2.
        shared.execute(insert, {{"n", "N3"}, {"c", QString()}});
        QCOMPARE(shared.scalar("select count(distinct iid) from " + table).toInt(), 3);
        QVERIFY(Ddl::existingIndexes(shared).contains(Ddl::uniqueIndexName(table, {numberColumn})));
    }

    void initThatCannotCompleteWritesNothing()
    {
        // Operators stored twice under one code cannot take their unique index.
        Schema::Table operators = *Schema::table("userk");
        // Without its unique key the older table accepts the code 'a' twice, which is what the
        // initialisation then stumbles on.
        operators.uniqueKeys.clear();
        createByHand(operators);
        shared.execute("insert into userk (dm, userid) values ('a', '001')");
        shared.execute("insert into userk (dm, userid) values ('a', '002')");
        try {
            InitSharedDatabase(shared);
            QFAIL("duplicate operator codes were given a unique index");
        } catch (const AppError &error) {
            // The message has to name the table, so the shop can tell where the duplicates are.
            QVERIFY2(error.message().contains("userk"), qPrintable(error.message()));
        }
        // No other table was left behind and no version is recorded, so a failed run leaves the
        // store as it was and can be repeated once the duplicates are gone.
        QVERIFY(!Ddl::existingTables(shared).contains("dd_khmcb"));
        QCOMPARE(Ddl::storedVersion(shared), 0);
    }

    void uniqueKeysRefuseDuplicates_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<QVariantList>("second");
        QTest::addColumn<bool>("refused");

        // Shortens the rows for keys of one column; a key of several columns is written out in
        // full, as for the stock rows below.
        const auto one = [](const char *name, const char *table, const char *column, const char *a,
                            const char *b, bool refused) {
            QTest::newRow(name) << QString(table) << QStringList{column} << QVariantList{a}
                                << QVariantList{b} << refused;
        };
        // The key is goods and warehouse together, and G1 and g1 count as one code, so the second
        // row is refused. The same goods in another warehouse is a different row and goes in.
        QTest::newRow("stock row twice") << "dd_kcb" << QStringList{"spbh", "ckmc"}
                                         << QVariantList{"G1", "总仓"} << QVariantList{"g1", "总仓"} << true;
        QTest::newRow("stock row of another warehouse") << "dd_kcb" << QStringList{"spbh", "ckmc"}
                                                        << QVariantList{"G1", "总仓"}
                                                        << QVariantList{"G1", "分仓"} << false;
        one("slip number", "dd_ckhzb", "xsdh", "CK2612120010001", "ck2612120010001", true);
        one("reservation number", "dd_ddhzb", "xsdh", "DD2612120010001", "DD2612120010001", true);
        one("rental category number", "dd_hzb", "ddbh", "DD2612120010001", "DD2612120010001", true);
        one("stock-in number", "dd_rkhzb", "ddbh", "RK2612120010001", "RK2612120010001", true);
        one("transfer number", "dd_dbhzb", "djh", "DB2612120010001", "DB2612120010001", true);
        one("recharge number", "dd_khczb", "djh", "CZ2612120010001", "CZ2612120010001", true);
        one("receipt number", "dd_hkb", "zddh", "CW26121200100001", "CW26121200100001", true);
        one("operator code", "userk", "dm", "op1", "OP1", true);
        one("operator ID", "userk", "userid", "002", "002", true);
        one("customer code", "dd_khmcb", "khbh", "AB01", "ab01", true);
        one("supplier code", "dd_gysmcb", "gysbh", "S01", "S01", true);
        one("goods code", "dd_spmcb", "spbh", "G01", "G01", true);
        one("salesman", "dd_ywyb", "xm", "李四", "李四", true);
        one("category ID", "jf_qybsp", "ID", "3", "3", true);
        // From here on the same value may be stored twice: lines, fees and receipts repeat their
        // slip's number, and a unique index put there by mistake would fail these rows.
        one("slip lines share the number", "dd_ckmxb", "xsdh", "CK1", "CK1", false);
        one("reservation lines share the number", "dd_ddmxb", "xsdh", "DD1", "DD1", false);
        one("fees share the number", "x_qtfyb", "djh", "CK1", "CK1", false);
        one("stock-in lines share the number", "dd_rkmxb", "ddbh", "RK1", "RK1", false);
        one("transfer lines share the number", "dd_dbmxb", "djh", "DB1", "DB1", false);
        one("category lines share the number", "dd_mxb", "ddbh", "DD1", "DD1", false);
        one("receipts of one slip", "dd_hkb", "qkdh", "CK1", "CK1", false);
        one("warehouse names are not checked", "dd_ckmcb", "ckmc", "总仓", "总仓", false);
        one("grade names are not checked", "dd_fydjb", "fydj", "金卡", "金卡", false);
    }

    // The server's tables read from its catalog are the ones its standard
    // view lists: tables and views of the store's schema, none of another.
    void theServersTablesAreThoseItsStandardViewLists()
    {
        if (shared.backend() != Backend::PostgreSQL)
            QSKIP("the catalog query is the server's");
        InitSharedDatabase(shared);
        shared.execute("create view v_probe as select khbh from dd_khmcb");
        shared.execute("create schema other_probe");
        shared.execute("create table other_probe.t_probe (a integer)");
        QStringList listed;
        QSqlQuery standard = shared.run(
            "select table_name from information_schema.tables where table_schema = current_schema()");
        while (standard.next())
            listed << standard.value(0).toString();
        // Neither list comes in a promised order, so both are sorted before they are compared.
        listed.sort();
        QStringList found = Ddl::existingTables(shared);
        found.sort();
        QCOMPARE(found, listed);
        QVERIFY(found.contains("v_probe"));
        QVERIFY(found.contains("dd_khmcb"));
        QVERIFY(!found.contains("t_probe"));
    }

    void uniqueKeysRefuseDuplicates()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantList, first);
        QFETCH(QVariantList, second);
        QFETCH(bool, refused);
        InitDatabase(shared, local);
        // The initialisation may already have put rows in the table, such as admin in userk, so
        // the count is taken relative to this.
        const int before = count(shared, table);

        QStringList names;
        for (int i = 0; i < columns.size(); ++i)
            names << ":c" + QString::number(i);
        // For two columns this gives values(:c0,:c1); the map built below uses the same names
        // without the colon.
        const QString insert = "insert into " + table + " (" + columns.join(',') + ") values (" + names.join(',') + ")";
        const auto values = [&](const QVariantList &row) {
            QVariantMap map;
            for (int i = 0; i < row.size(); ++i)
                map["c" + QString::number(i)] = row[i];
            return map;
        };
        shared.execute(insert, values(first));
        if (refused) {
            try {
                shared.execute(insert, values(second));
                QFAIL("the duplicate was stored");
            } catch (const AppError &error) {
                // The detail must speak of uniqueness, so a failure for another reason, such as a
                // misspelt column, does not pass as a refusal.
                QVERIFY2(error.detail().contains("unique", Qt::CaseInsensitive), qPrintable(error.detail()));
            }
        } else
            shared.execute(insert, values(second));
        // One more row when the second was refused, two when it was taken: for userk with admin in
        // it, 1 becomes 2.
        QCOMPARE(count(shared, table), before + (refused ? 1 : 2));
    }

    void newSlipRowsTakeTheTableDefaults()
    {
        InitDatabase(shared, local);
        // Both rows leave out the columns checked below, so the values found there can only come
        // from the table's defaults.
        shared.execute("insert into dd_ckhzb (xsdh, sfwc, jszt) values ('CK1', :f, :f)", {{"f", "否"}});
        shared.execute("insert into dd_ckmxb (xsdh, spbh, sl) values ('CK1', 'G1', 5)");

        QCOMPARE(shared.scalar("select sfzdrk from dd_ckhzb where xsdh = 'CK1'").toString(), QString("否"));
        QCOMPARE(shared.scalar("select sfxz from dd_ckhzb where xsdh = 'CK1'").toBool(), false);
        // A NULL read with toBool is false as well, so the check above alone could not tell a
        // default from a missing value.
        QVERIFY(!shared.scalar("select sfxz from dd_ckhzb where xsdh = 'CK1'").isNull());
        QSqlQuery line = shared.run("select ghsl, sfsg, sfje from dd_ckmxb where xsdh = 'CK1'");
        QVERIFY(line.next());
        QVERIFY(!line.value(0).isNull() && !line.value(2).isNull());
        QCOMPARE(line.value(0).toDouble(), 0.0);
        QCOMPARE(line.value(1).toString(), QString("否"));
        QCOMPARE(line.value(2).toDouble(), 0.0);

        // The automatic return finds exactly such lines.
        QCOMPARE(shared.execute("update dd_ckmxb set ghsl=sl,sfje=0 where xsdh= :xsdh and ghsl= :t1 and sfsg= :t2",
                                {{"xsdh", "CK1"}, {"t1", 0}, {"t2", "否"}}), 1);
        // Had the defaults been NULL, the comparisons ghsl = 0 and sfsg = '否' would not match and
        // the update would change no row. As it is, the one line's ghsl takes its sl of 5.
        QCOMPARE(shared.scalar("select ghsl from dd_ckmxb where xsdh = 'CK1'").toDouble(), 5.0);
        // Reservations carry none of these columns.
        QVERIFY(!Ddl::existingColumns(shared, "dd_ddmxb").contains("ghsl"));
        QVERIFY(!Ddl::existingColumns(shared, "dd_ddhzb").contains("sfzdrk"));
    }

    // Text that looks like a date is stored as typed in every text column, and
    // becomes a date only in a date column; both through inserts, updates and searches.
    void everyTextColumnStoresDateLikeTextAsTyped()
    {
        InitDatabase(shared, local);
        const QDateTime midnight(QDate(2025, 12, 10), QTime(0, 0));
        // Counts the columns checked, so a schema without any text columns cannot pass unnoticed.
        int textColumns = 0;
        for (const Schema::Table &table : Schema::tables()) {
            Connection &db = table.store == Schema::Store::Local ? local : shared;
            QStringList columns, values, assignments, texts, dates;
            QVariantMap inserted, updated;
            for (const Schema::Column &column : table.columns) {
                // Columns of other kinds are left out of the insert and keep their defaults.
                if (column.kind != Schema::Kind::Text && column.kind != Schema::Kind::DateTime)
                    continue;
                // The names follow the column's place, p0, p1 and so on, and the update uses up0,
                // up1, so both sets stay apart.
                const QString name = "p" + QString::number(columns.size());
                columns << column.name;
                values << ":" + name;
                assignments << column.name + " = :u" + name;
                inserted.insert(name, "2025-12-10");
                // Text columns get another date-like text, this time with a time in it; date
                // columns get an empty text.
                updated.insert("u" + name, column.kind == Schema::Kind::Text ? "2025-12-10 08:30:00" : "");
                (column.kind == Schema::Kind::Text ? texts : dates) << column.name;
            }
            // The row is found again by its first text column, so a table without one cannot be
            // checked this way.
            if (texts.isEmpty())
                continue;
            textColumns += texts.size();
            const QString where = texts.first() + " = :key";
            db.execute("insert into " + table.name + " (" + columns.join(", ") + ") values ("
                           + values.join(", ") + ")",
                       inserted);
            for (const QString &column : std::as_const(texts)) {
                const QString what = table.name + "." + column;
                // Searching for the text must find the row too, so the search value has to be
                // treated as text, as the stored one was.
                QCOMPARE(count(db, table.name, column + " = :v", {{"v", "2025-12-10"}}), 1);
                QVERIFY2(db.scalar("select " + column + " from " + table.name + " where " + where,
                                   {{"key", "2025-12-10"}}).toString() == "2025-12-10",
                         qPrintable(what));
            }
            for (const QString &column : std::as_const(dates))
                QVERIFY2(Sql::toDateTime(db.scalar("select " + column + " from " + table.name + " where " + where,
                                                   {{"key", "2025-12-10"}})) == midnight,
                         qPrintable(table.name + "." + column));

            // The key is bound to the old text although the same statement overwrites that column;
            // the condition is matched against the row as it was. The reads that follow have to
            // look for the new text.
            updated.insert("key", "2025-12-10");
            QCOMPARE(db.execute("update " + table.name + " set " + assignments.join(", ") + " where " + where,
                                updated),
                     1);
            for (const QString &column : std::as_const(texts))
                QVERIFY2(db.scalar("select " + column + " from " + table.name + " where " + where,
                                   {{"key", "2025-12-10 08:30:00"}}).toString() == "2025-12-10 08:30:00",
                         qPrintable(table.name + "." + column));
            // An empty text in a date column is no date.
            for (const QString &column : std::as_const(dates))
                QVERIFY2(db.scalar("select " + column + " from " + table.name + " where " + where,
                                   {{"key", "2025-12-10 08:30:00"}}).isNull(),
                         qPrintable(table.name + "." + column));
        }
        QVERIFY(textColumns > 0);
    }

    void textComparesWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("storeName");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");

        QTest::newRow("customer code") << "shared" << "dd_khmcb" << "khbh" << "AB" << "ab";
        QTest::newRow("goods code, mixed") << "shared" << "dd_spmcb" << "spbh" << "xY-01" << "Xy-01";
        QTest::newRow("operator code") << "shared" << "userk" << "dm" << "Boss" << "BOSS";
        QTest::newRow("working line goods code") << "local" << "dd_ckmxbls" << "spbh" << "ab" << "AB";
    }

    void textComparesWithoutRegardToCase()
    {
        QFETCH(QString, storeName);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        InitDatabase(shared, local);
        Connection &db = store(storeName);
        db.execute("insert into " + table + " (" + column + ") values (:v)", {{"v", stored}});
        // A second, unlike row catches a comparison that would match everything.
        db.execute("insert into " + table + " (" + column + ") values ('other')");

        // The value is tried both written into the statement and bound to it: on PostgreSQL the
        // type of a bound value can decide whether case counts.
        QCOMPARE(count(db, table, column + " = '" + typed + "'"), 1);
        QCOMPARE(count(db, table, column + " = :v", {{"v", typed}}), 1);
        // LIKE has to ignore case as well: "ab" gives the pattern a%, which finds AB but not
        // other.
        QCOMPARE(count(db, table, column + " like :v", {{"v", typed.left(1) + "%"}}), 1);
        // Only the comparison ignores case; what comes back is the text as it was stored.
        QCOMPARE(db.scalar("select " + column + " from " + table + " where " + column + " = :v",
                           {{"v", typed}}).toString(), stored);
    }

    void initDbCommandCreatesBothStores()
    {
        const QString home = dir.filePath(QString("home%1").arg(++serial));
        const QString sharedStore = prepareHome(home);
        QString output;
        QCOMPARE(TestDb::runInitDb(home, &output), 0);
        QVERIFY2(output.contains("数据库已就绪"), qPrintable(output));
        QVERIFY(QFile::exists(home + "/dat/djdb.mdb"));
        // The data and the folder made for it are the owner's only.
        const auto mode = [](const QString &path) {
            // Besides the owner's rights Qt reports those of the current user, which depend on who
            // runs the test, so they are masked out. Rights of group and others stay in and would
            // fail the comparison.
            return QFileInfo(path).permissions()
                   & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        };
        QCOMPARE(mode(home + "/dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(mode(home + "/dat/djdb.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (TestDb::backend() == Backend::SQLite)
            QCOMPARE(mode(sharedStore), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QDir(home + "/backup").exists());   // the backup window's default folder

        Connection made("tst_schema_made");
        // The result is read through a connection of its own, since the command ran apart from the
        // test's connections.
        openPrepared(made, sharedStore);
        QCOMPARE(Ddl::storedVersion(made), SchemaVersion);
        QCOMPARE(count(made, "userk", "dm = 'admin'"), 1);
        Connection madeLocal("tst_schema_made_local");
        madeLocal.openSqlite(home + "/dat/djdb.mdb");
        for (const Schema::Table &table : Schema::tables())
            QVERIFY2(Ddl::existingTables(table.store == Schema::Store::Local ? madeLocal : made)
                         .contains(table.name.toLower()),
                     qPrintable(table.name));
        // Kept to compare with the layout after the command has run a second time on the same
        // folder.
        const QStringList before = layout(made);
        // The shipped templates and sample workbook come into the new folder.
        const QDir shipped(QCoreApplication::applicationDirPath() + "/../bin");
        for (const QString &folder : {QStringLiteral("report"), QStringLiteral("导入模板"), QStringLiteral("操作说明")}) {
            // An empty source folder would make the comparison of file lists pass without a file
            // copied, so that is ruled out first.
            const QStringList files = QDir(shipped.filePath(folder)).entryList(QDir::Files);
            QVERIFY2(!files.isEmpty(), qPrintable(folder));
            QCOMPARE(QDir(home + "/" + folder).entryList(QDir::Files), files);
        }
        // One template is changed and another removed, so the second run meets both cases in one
        // folder.
        writeFile(home + "/report/sdgck1w.rmf", "edited");
        QVERIFY(QFile::remove(home + "/report/sdgck1w_fh.rmf"));

        QCOMPARE(TestDb::runInitDb(home, &output), 0);
        QCOMPARE(layout(made), before);
        // The menu still has its 23 rows, so the second run did not seed it again.
        QCOMPARE(count(made, "scd"), 23);
        // An edited template is kept; a missing one comes back.
        QFile edited(home + "/report/sdgck1w.rmf");
        QVERIFY(edited.open(QIODevice::ReadOnly));
        QCOMPARE(edited.readAll(), QByteArray("edited"));
        QVERIFY(QFile::exists(home + "/report/sdgck1w_fh.rmf"));
        // The output names the file it brought back and not the edited one. The shorter name is
        // not contained in the longer, so the two checks do not disturb each other.
        QVERIFY2(output.contains("report/sdgck1w_fh.rmf") && !output.contains("report/sdgck1w.rmf"),
                 qPrintable(output));
    }

    void initDbCommandReportsAnUnreachableServer()
    {
        const QString home = dir.filePath(QString("home%1").arg(++serial));
        QDir().mkpath(home);
        // Port 1 on loopback: nothing listens there.
        writeFile(home + "/chenghe.ini",
                  "[judge]\nstr_server=127.0.0.1\n[database]\ndriver=postgresql\nport=1\n");
        QString output;
        // The exit code has to tell the caller of the failure, and the output has to name the
        // server that was tried.
        const int code = TestDb::runInitDb(home, &output);
        QVERIFY(code > 0);
        QVERIFY2(output.contains("chenghe --init-db:") && output.contains("127.0.0.1"), qPrintable(output));
        // The PC's own working file is ready all the same.
        QVERIFY(QFile::exists(home + "/dat/djdb.mdb"));
    }
};

CHENGHE_DB_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
