#include "fitcheck.h"
#include "platform/ui/windowtitles.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "goodstest.h"
#include "masterdata/dckcxx.h"
#include "platform/db/ddl.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testdb.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace GoodsTest;
using CustomerTest::choose;
using CustomerTest::clickNode;
using CustomerTest::treeLoaded;

Q_DECLARE_METATYPE(LookupOutcome)

namespace {

// The listed stock rows as "code@warehouse", in the list's order.
QStringList stockRows()
{
    QStringList rows;
    const DataSet &qdckc = *dbhouse->qdckc;
    if (qdckc.isActive())
        for (int row = 0; row < qdckc.recordCount(); ++row)
            rows << qdckc.value(row, "spbh").toString() + "@" + qdckc.value(row, "ckmc").toString();
    return rows;
}

struct Pick
{
    LookupOutcome outcome{};
    QVariantMap taken;
    bool shown = false;
};

// The caller's search for `text` over every warehouse, then the lookup.
Pick lookUp(const QString &text, const std::function<void(TFormdckcxx &)> &operate)
{
    Pick pick;
    pick.shown = withModal(Formdckcxx, operate, [&] {
        SearchStockRows(text);
        pick.outcome = LookUpStockRow(nullptr, [&pick](const DataSet &row) {
            for (const char *field : {"spbh", "spmc", "xhgg", "dw", "xsdj", "lb", "ckmc", "kcsl", "expr1001"})
                pick.taken.insert(field, row.value(field));
        });
    });
    return pick;
}

// The shop of addShop with goods whose texts hold mixed letter case, Chinese,
// and the wildcard characters themselves.
void addSearchShop()
{
    addShop();
    addGoods("AbC123", QStringLiteral("演出服Éclat"), "ycf", "XL_2", QStringLiteral("衬衫"), {4});
    addGoods("abc124", QStringLiteral("舞蹈服"), "wdf", "M", QStringLiteral("衬衫"), {4});
    addGoods("ZZ100", QStringLiteral("红色长裙"), "hscq", QStringLiteral("儿童120"), QStringLiteral("女装"), {2});
    addGoods("QQ999", QStringLiteral("红色短裙"), "hsdq", "S", QStringLiteral("女装"), {2});   // no stock row
    addStock("AbC123", QStringLiteral("总仓"), 3, {{"ph", "Ph%5"}});
    addStock("abc124", QStringLiteral("分仓"), 1, {{"ph", QStringLiteral("批次甲乙丙")}});
    addStock("ZZ100", QStringLiteral("总仓"), 2, {{"ph", QVariant(QMetaType(QMetaType::QString))}});
    addStock("ZZ100", QStringLiteral("分仓"), 2, {{"ph", "abc_7"}});
}

// The stock rows the plain like over the join finds for `text`, as
// "code@warehouse", in the lookup's order.
QStringList plainMatches(const QString &text)
{
    QSqlQuery rows = dbhouse->adoconn.run(
        "select dd_spmcb.spbh,dd_kcb.ckmc from dd_spmcb,dd_kcb where dd_spmcb.spbh=dd_kcb.spbh "
        " and (dd_spmcb.spbh like :spbh or dd_spmcb.spmc like :spmc or dd_spmcb.xhgg like :xhgg or "
        "dd_kcb.ph like :ph  or dd_spmcb.pyzjh like :pyzjh  ) order by dd_kcb.spbh,dd_spmcb.spmc,dd_kcb.iid",
        {{"spbh", text + "%"}, {"spmc", "%" + text + "%"}, {"xhgg", "%" + text + "%"}, {"ph", "%" + text + "%"},
         {"pyzjh", "%" + text + "%"}});
    QStringList found;
    while (rows.next())
        found << rows.value(0).toString() + "@" + rows.value(1).toString();
    return found;
}

QStringList searched(const QString &text)
{
    SearchStockRows(text);
    QStringList found = stockRows();
    dbhouse->qdckc->close();
    return found;
}

// Texts typed into a goods cell, each with how many stock rows the plain
// like finds for it (-1: as the backend folds letters beyond ASCII).
const QList<std::pair<QString, int>> &typedTexts()
{
    static const QList<std::pair<QString, int>> texts = {
        {"abc12", 2}, {"ABC12", 2}, {"bc123", 0}, {"AbC123", 1}, {QStringLiteral("蹈服"), 1},
        {QStringLiteral("红色长"), 2}, {QStringLiteral("甲乙丙"), 1}, {QStringLiteral("儿童1"), 2},
        {"hsc", 2}, {"h%5", 1}, {"%", 8}, {"_", 8}, {"L_2", 1}, {"c_7", 1}, {"", 8}, {"p9", 1},
        {QStringLiteral("éclat"), -1}, {QStringLiteral("ÉCLAT"), 1}, {"nothing", 0}, {"8000", 4}};
    return texts;
}

// Each text finds what the plain like finds, in the same order, as many rows
// as given.
void findsWhatThePlainLikeFinds(const QList<std::pair<QString, int>> &texts)
{
    for (const auto &[text, count] : texts) {
        const QStringList plain = plainMatches(text);
        if (count >= 0)
            QVERIFY2(plain.size() == count, qPrintable(text + ": " + plain.join(' ')));
        const QStringList found = searched(text);
        QVERIFY2(found == plain, qPrintable(text + ": " + found.join(' ') + " / " + plain.join(' ')));
    }
}

void clickRow(DataGrid *grid, int row)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, grid->columnOf("spmc"))).center());
}

}

class TestDckcxx : public QObject
{
    Q_OBJECT

private slots:
    // Stock rows are offered with their warehouses, once per warehouse; goods
    // without a stock row are not offered; one row shows the dialog too.
    void theCallersStockRowsAreOffered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<LookupOutcome>("outcome");
        QTest::addColumn<QString>("taken");   // code@warehouse
        const QStringList all{"80001@分仓", "80001@总仓", "80002@总仓", "80003@分仓"};
        QTest::newRow("no stock row") << "礼帽" << "" << QStringList{} << LookupOutcome::NoMatch << "";
        QTest::newRow("one, 确定") << "80002" << "choose" << QStringList{"80002@总仓"} << LookupOutcome::Taken
                                   << "80002@总仓";
        QTest::newRow("batch inside, Enter") << "p9" << "enter" << QStringList{"80003@分仓"}
                                             << LookupOutcome::Taken << "80003@分仓";
        QTest::newRow("everything, second row") << "" << "second" << all << LookupOutcome::Taken << "second row";
        QTest::newRow("everything, 取消") << "" << "cancel" << all << LookupOutcome::NotTaken << "";
        QTest::newRow("emptied list, Enter") << "" << "empty" << all << LookupOutcome::NotTaken << "";
    }

    void theCallersStockRowsAreOffered()
    {
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QStringList, offered);
        QFETCH(LookupOutcome, outcome);
        QFETCH(QString, taken);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        QStringList shown;
        QStringList warehouses;
        const Pick pick = lookUp(text, [&](TFormdckcxx &dialog) {
            QCOMPARE(dialog.windowTitle(), QString("设备资料查询"));
            shown = stockRows();
            for (int i = 0; i < dialog.ComboBox1->count(); ++i)
                warehouses << dialog.ComboBox1->itemText(i);
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            if (action == "choose") {
                dialog.BitBtn1->click();
            } else if (action == "enter") {
                QTest::keyClick(dialog.dbgrid1, Qt::Key_Return);
            } else if (action == "second") {
                clickRow(dialog.dbgrid1, 1);
                QTest::mouseDClick(dialog.dbgrid1->viewport(), Qt::LeftButton, {},
                                   dialog.dbgrid1->visualRect(dialog.dbgrid1->model()->index(1, 2)).center());
            } else if (action == "cancel") {
                dialog.BitBtn2->click();
            } else {
                typeText(dialog.Edit1, "nothing");
                dialog.BitBtn3->click();
                QTest::keyClick(dialog.dbgrid1, Qt::Key_Return);
            }
        });
        QCOMPARE(pick.shown, !offered.isEmpty());
        if (pick.shown)
            QCOMPARE(warehouses, (QStringList{"所有", "分仓", "总仓"}));
        // Rows of one goods code come in no particular order.
        if (taken == "second row")
            taken = shown.value(1);
        shown.sort();
        QCOMPARE(shown, offered);
        QCOMPARE(pick.outcome, outcome);
        QCOMPARE(pick.taken.isEmpty() ? QString() : pick.taken.value("spbh").toString() + "@"
                                                        + pick.taken.value("ckmc").toString(),
                 taken);
        QVERIFY(!dbhouse->qdckc->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    // What a slip line takes from the chosen row.
    void theChosenRowCarriesTheGoodsAndItsStock()
    {
        DbFixture fixture;
        addShop();
        KeepWindowTitlesWhole();
        const Pick pick = lookUp("80001", [](TFormdckcxx &dialog) {
            VERIFY_NOTHING_CUT(&dialog);
            dialog.BitBtn1->click();
        });
        QCOMPARE(pick.outcome, LookupOutcome::Taken);
        QCOMPARE(pick.taken.value("spmc").toString(), QString("白衬衫"));
        QCOMPARE(pick.taken.value("xhgg").toString(), QString("XL"));
        QCOMPARE(pick.taken.value("dw").toString(), QString("件"));
        QCOMPARE(pick.taken.value("xsdj").toDouble(), 20.0);
        QCOMPARE(pick.taken.value("lb").toString(), QString("衬衫"));
        QCOMPARE(pick.taken.value("kcsl").toDouble(), 10.0);
        QCOMPARE(pick.taken.value("expr1001").toDouble(), 500.0);
    }

    // The dialog's own search and its category filter narrow by the text, the
    // warehouse and the category together; "所有" drops the category only.
    void searchWarehouseAndCategoryNarrowTogether_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("category");   // empty: 查询 only; {"所有"}: the root
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no text, every warehouse")
            << "" << "所有" << QStringList{} << QStringList{"80001@总仓", "80001@分仓", "80002@总仓", "80003@分仓"};
        QTest::newRow("one warehouse") << "" << "分仓" << QStringList{} << QStringList{"80001@分仓", "80003@分仓"};
        QTest::newRow("initials inside") << "h" << "所有" << QStringList{} << QStringList{"80002@总仓", "80003@分仓"};
        QTest::newRow("category") << "" << "所有" << QStringList{"男装"}
                                  << QStringList{"80001@总仓", "80001@分仓", "80002@总仓"};
        QTest::newRow("category and warehouse") << "" << "总仓" << QStringList{"男装", "上衣"}
                                                << QStringList{"80001@总仓", "80002@总仓"};
        QTest::newRow("category and text") << "黑" << "所有" << QStringList{"男装"} << QStringList{"80002@总仓"};
        QTest::newRow("root keeps text and warehouse") << "" << "分仓" << QStringList{"所有"}
                                                       << QStringList{"80001@分仓", "80003@分仓"};
        QTest::newRow("category without stock") << "" << "分仓" << QStringList{"男装", "上衣", "外套"}
                                                << QStringList{};
    }

    void searchWarehouseAndCategoryNarrowTogether()
    {
        QFETCH(QString, text);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, category);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        QStringList before, after;
        lookUp("80003", [&](TFormdckcxx &dialog) {
            before = stockRows();
            typeText(dialog.Edit1, text);
            QVERIFY(choose(dialog.ComboBox1, warehouse));
            if (category.isEmpty()) {
                dialog.BitBtn3->click();
            } else {
                QVERIFY(treeLoaded(dialog.tree1, 2));
                QVERIFY(clickNode(dialog.tree1, category == QStringList{"所有"} ? QStringList{} : category));
            }
            after = stockRows();
            dialog.BitBtn2->click();
        });
        QCOMPARE(before, QStringList{"80003@分仓"});
        after.sort();
        listed.sort();
        QCOMPARE(after, listed);
    }

    // Without its warehouse list the dialog tells why and ends the pick.
    void warehousesThatCannotBeReadEndThePick()
    {
        DbFixture fixture;
        addShop();
        SearchStockRows("");
        dbhouse->adoconn.execute("drop table dd_ckmcb");
        ScriptedResponder responder;
        TFormdckcxx dialog;
        QTimer::singleShot(3000, &dialog, [&dialog] { dialog.done(100); });   // a dialog that stays open
        QCOMPARE(dialog.exec(), int(LookupDialog::Cancelled));
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY(responder.requests.last().detail.contains("dd_ckmcb"));
    }

    // A typed text finds exactly the stock rows the plain like over the join
    // finds: letter case, Chinese, the wildcards typed as they are, nothing.
    void aTypedTextFindsWhatThePlainLikeFinds()
    {
        DbFixture fixture;
        addSearchShop();
        findsWhatThePlainLikeFinds(typedTexts());
    }

    // A text many goods hold reads page by page what the plain like finds,
    // in its order, every row once: goods found by their initials beside
    // goods found only by one of their stock rows' batches.
    void aLongSearchReadsPageByPageWhatThePlainLikeFinds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("initials") << "wdf";
        QTest::newRow("in capitals") << "WDF";
    }

    void aLongSearchReadsPageByPageWhatThePlainLikeFinds()
    {
        QFETCH(QString, text);
        DbFixture fixture;
        addShop();
        for (int n = 0; n < 90; ++n) {
            const QString code = QString("W%1").arg(n, 3, 10, QChar('0'));
            if (n % 5 == 0) {
                addGoods(code, QStringLiteral("礼服"), "lf", "M", QStringLiteral("女装"), {2});
                addStock(code, QStringLiteral("总仓"), 1, {{"ph", "xwdfx"}});
                addStock(code, QStringLiteral("分仓"), 1);
                continue;
            }
            addGoods(code, QStringLiteral("舞蹈服"), "wdf", "M", QStringLiteral("女装"), {2});
            addStock(code, QStringLiteral("总仓"), 1);
            addStock(code, QStringLiteral("分仓"), 1);
        }
        const QStringList plain = plainMatches(text);
        QCOMPARE(plain.size(), 72 * 2 + 18);
        SearchStockRows(text);
        QCOMPARE(dbhouse->qdckc->fetchedCount(), DataGrid::ScreenRows);
        QVERIFY(dbhouse->qdckc->hasMore());
        QCOMPARE(stockRows(), plain);
        dbhouse->qdckc->close();
    }

    // Goods and stock rows written, changed and deleted afterwards are found
    // as they now are.
    void changedGoodsAndBatchesAreFoundAsTheyAre()
    {
        DbFixture fixture;
        addSearchShop();
        Connection &db = dbhouse->adoconn;
        db.execute("update dd_spmcb set spmc= :spmc where spbh= :spbh", {{"spmc", QStringLiteral("紫色长裙")}, {"spbh", "ZZ100"}});
        db.execute("update dd_kcb set ph= :ph where spbh= :spbh", {{"ph", "NEWBATCH"}, {"spbh", "abc124"}});
        db.execute("update dd_kcb set kcsl=kcsl+1 where spbh= :spbh", {{"spbh", "AbC123"}});
        db.execute("delete from dd_spmcb where spbh= :spbh", {{"spbh", "80002"}});
        addGoods("XY777", QStringLiteral("紫色斗篷"), "zsdp", "L", QStringLiteral("外套"), {5});
        addStock("XY777", QStringLiteral("分仓"), 1, {{"ph", "batch-xyz"}});
        addStock("QQ999", QStringLiteral("总仓"), 1);
        // A stock row whose code differs from its goods' in letter case only.
        addStock("xy777", QStringLiteral("总仓"), 2);
        findsWhatThePlainLikeFinds({{QStringLiteral("紫色长"), 2}, {QStringLiteral("红色长"), 0},
                                    {QStringLiteral("甲乙丙"), 0}, {"newbatch", 1}, {"Ph%5", 1}, {"80002", 0},
                                    {QStringLiteral("紫色"), 4}, {"h-xy", 1}, {QStringLiteral("红色短"), 1},
                                    {"zsdp", 2}, {"xy7", 2}, {"", 10}});
    }

    // A store written before the search indexes finds the same rows, and the
    // upgrade adds the indexes over what the store already holds.
    void theUpgradeIndexesAStoreWrittenWithoutSearch()
    {
        DbFixture fixture;
        addSearchShop();
        Connection &db = dbhouse->adoconn;
        for (const QString &table : {QString("dd_spmcb"), QString("dd_kcb")}) {
            if (db.backend() == Backend::SQLite) {
                for (const char *trigger : {"_ai", "_ad", "_au"})
                    db.execute("drop trigger " + Ddl::searchTable(table) + trigger);
                db.execute("drop table " + Ddl::searchTable(table));
                QVERIFY(!Ddl::hasSearchTable(db, table));
            } else {
                for (const QString &column : Schema::table(table)->searched)
                    db.execute("drop index " + Ddl::searchIndexName(table, column));
            }
        }
        addStock("80004", QStringLiteral("分仓"), 1, {{"ph", "late-batch"}});
        QList<std::pair<QString, int>> texts = typedTexts();
        for (auto &[text, count] : texts)
            count = -1;   // the late stock row adds to some
        findsWhatThePlainLikeFinds(texts);

        InitSharedDatabase(db);
        const QStringList indexes = Ddl::existingIndexes(db);
        for (const QString &table : {QString("dd_spmcb"), QString("dd_kcb")}) {
            QVERIFY(Ddl::hasSearchTable(db, table));
            if (db.backend() == Backend::PostgreSQL)
                for (const QString &column : Schema::table(table)->searched)
                    QVERIFY2(indexes.contains(Ddl::searchIndexName(table, column)), qPrintable(column));
        }
        QCOMPARE(searched("late-b"), QStringList{QStringLiteral("80004@分仓")});
        findsWhatThePlainLikeFinds(texts);
    }

    // The picture of the clicked row's goods shows at the right.
    void theClickedRowsPictureShows()
    {
        DbFixture fixture;
        addShop();
        addPicture("80001", "path\\80001\\8000120250101080000.jpg", picture(1));
        QImage first, third;
        lookUp("", [&](TFormdckcxx &dialog) {
            clickRow(dialog.dbgrid1, 1);   // 80001 in one of its warehouses
            first = dialog.image88->image();
            clickRow(dialog.dbgrid1, 3);   // 80003
            third = dialog.image88->image();
            dialog.BitBtn2->click();
        });
        QVERIFY(sameColour(first, picture(1)));
        QVERIFY(third.isNull());
    }
};

CHENGHE_DB_TEST_MAIN(TestDckcxx)
#include "tst_dckcxx.moc"
