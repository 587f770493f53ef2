#include "categorytest.h"
#include "dbfixture.h"
#include "errorof.h"
#include "refusewrites.h"
#include "reservations/categorystore.h"
#include "testmain.h"
#include "twopcs.h"

using namespace CategoryTest;

namespace {

const QString Number = "DD2605100010001";
const QDate Day = Today;

QVariantMap goods(const QString &code, const QString &name, double price, const QString &kind = QStringLiteral("服装"))
{
    return {{"spbh", code}, {"spmc", name}, {"xhgg", "L"}, {"sppyzjh", "X"}, {"dw", QStringLiteral("件")},
            {"dj", price}, {"ph", kind}};
}

const QList<QVariantMap> ThreeGoods = {goods("80001", QStringLiteral("长袍"), 30),
                                       goods("80002", QStringLiteral("短裙"), 12.5),
                                       goods("X9", QStringLiteral("手写的"), 0, QStringLiteral("自填"))};

CategoryRecord category(const QString &name, const QList<QVariantMap> &lines, qlonglong loadedIid = 0,
                        const QString &address = {})
{
    return {.number = Number, .loadedIid = loadedIid, .name = name, .address = address, .date = Day,
            .operatorName = QStringLiteral("张三"), .lines = lines};
}

}

class TestCategoryStore : public QObject
{
    Q_OBJECT

private slots:
    // The header and the lines carry the name; every column the category
    // does not use holds its fixed value; hand-typed goods are stored alike.
    void storedRows()
    {
        DbFixture fixture;
        PinnedClock clock;
        const StoredCategory saved = StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods));
        QCOMPARE(saved.number, Number);
        QCOMPARE(saved.iid, storedIid(Number));
        QCOMPARE(storedCategory(Number),
                 QStringLiteral("婚礼套装/婚礼套装 hltz [] 张三 1/0 2026-05-10:"
                                " 婚礼套装/婚礼套装 80001 长袍 L X 件 30 服装 1/0/1/-/张三"
                                " 婚礼套装/婚礼套装 80002 短裙 L X 件 12.5 服装 1/0/1/-/张三"
                                " 婚礼套装/婚礼套装 X9 手写的 L X 件 0 自填 1/0/1/-/张三"));
        QCOMPARE(countOf("dd_mxb", "yjrq is null and scrq is null and yxrq is null and khpyzjh = ''"), 3);
    }

    void resave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same name, fewer lines")
            << QStringLiteral("婚礼套装")
            << QStringLiteral("婚礼套装/婚礼套装 hltz [旧地址] 张三 1/0 2026-05-11: 婚礼套装/婚礼套装 80003 帽子 L X 件 4 服装 1/0/1/-/张三");
        QTest::newRow("renamed")
            << QStringLiteral("演出套装")
            << QStringLiteral("演出套装/演出套装 yctz [旧地址] 张三 1/0 2026-05-11: 演出套装/演出套装 80003 帽子 L X 件 4 服装 1/0/1/-/张三");
    }

    // A loaded category saved again keeps its number, takes the day of the
    // save and the new lines; its address stays; a new name moves the
    // header and every line, so the old name is gone.
    void resave()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        DbFixture fixture;
        PinnedClock clock;
        const qlonglong iid =
            StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods, 0, QStringLiteral("旧地址"))).iid;
        CategoryRecord again = category(name, {goods("80003", QStringLiteral("帽子"), 4)}, iid, QStringLiteral("旧地址"));
        again.date = Day.addDays(1);
        const StoredCategory saved = StoreCategory(shared(), again);
        QCOMPARE(saved.number, Number);
        QCOMPARE(storedCategory(Number), expected);
        QCOMPARE(countOf("dd_hzb"), 1);
        QCOMPARE(countOf("dd_mxb"), 1);
        QCOMPARE(countOf("dd_mxb", "khmc= :k", {{"k", QStringLiteral("婚礼套装")}}), name == QStringLiteral("婚礼套装") ? 1 : 0);
    }

    // A new category whose number is stored (by another PC, or drawn twice
    // by the same operator) takes the next one and leaves the stored one.
    void numberTaken()
    {
        DbFixture fixture;
        PinnedClock clock;
        StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods));
        const QString before = storedCategory(Number);
        const StoredCategory second = StoreCategory(shared(), category(QStringLiteral("演出套装"), {ThreeGoods.at(0)}));
        QVERIFY(second.number != Number);
        QVERIFY2(second.number.startsWith("DD260510001"), qPrintable(second.number));
        QCOMPARE(storedCategory(Number), before);
        QVERIFY(storedCategory(second.number).startsWith(QStringLiteral("演出套装/演出套装")));
    }

    // A reservation of the same number is no category: neither is touched.
    void reservationOfTheSameNumber()
    {
        DbFixture fixture;
        PinnedClock clock;
        insert("dd_ddhzb", {{"xsdh", Number}, {"khmc", QStringLiteral("客户甲")}});
        const StoredCategory saved = StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods));
        QCOMPARE(saved.number, Number);
        DeleteCategory(shared(), Number, saved.iid);
        QCOMPARE(countOf("dd_ddhzb", "xsdh= :n", {{"n", Number}}), 1);
    }

    // A loaded category changed or deleted by another PC meanwhile refuses
    // the save, and nothing is written.
    void loadedCategoryGone_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("replaced meanwhile") << false;
        QTest::newRow("deleted meanwhile") << true;
    }

    void loadedCategoryGone()
    {
        QFETCH(bool, deleted);
        DbFixture fixture;
        PinnedClock clock;
        const qlonglong iid = StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods)).iid;
        if (deleted)
            DeleteCategory(shared(), Number, iid);
        else
            StoreCategory(shared(), category(QStringLiteral("别人改的"), {ThreeGoods.at(1)}, iid));
        const QString before = storedCategory(Number);
        QCOMPARE(errorOf([&] { StoreCategory(shared(), category(QStringLiteral("我改的"), ThreeGoods, iid)); }),
                 QStringLiteral("租赁类别DD2605100010001已被其他电脑修改或删除，请重新打开后再修改！"));
        QCOMPARE(storedCategory(Number), before);
        QCOMPARE(countOf("dd_mxb", "khmc= :k", {{"k", QStringLiteral("我改的")}}), 0);
    }

    void failureRollsBack_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("header insert") << "insert" << "dd_hzb" << "1 = 1";
        QTest::newRow("second line") << "insert" << "dd_mxb" << "new.spbh = '80002'";
        QTest::newRow("stored lines removed") << "delete" << "dd_mxb" << "1 = 1";
    }

    // A statement failing halfway through a re-save (after the stored rows
    // went, or some lines were written) leaves the stored category whole.
    void failureRollsBack()
    {
        QFETCH(QString, event);
        QFETCH(QString, table);
        QFETCH(QString, condition);
        DbFixture fixture;
        PinnedClock clock;
        const qlonglong iid =
            StoreCategory(shared(), category(QStringLiteral("婚礼套装"), {goods("80003", QStringLiteral("帽子"), 4)})).iid;
        const QString before = storedCategory(Number);
        RefuseWrites(shared(), "refuse_category", event, table, condition);
        QVERIFY(!errorOf([&] { StoreCategory(shared(), category(QStringLiteral("演出套装"), ThreeGoods, iid)); }).isEmpty());
        QCOMPARE(storedCategory(Number), before);
        QCOMPARE(countOf("dd_mxb"), 1);
    }

    // A delete takes the attached files, the lines, the header and the
    // receipts recorded under the number, and nothing of another number;
    // a category changed meanwhile or gone is refused.
    void deleteTakesEverythingOfTheNumber()
    {
        DbFixture fixture;
        PinnedClock clock;
        const qlonglong iid = StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods)).iid;
        const QString other = StoreCategory(shared(), category(QStringLiteral("演出套装"), {ThreeGoods.at(0)})).number;
        for (const QString &number : {Number, other}) {
            insert("dd_wjb", {{"ddbh", number}, {"wjmc", QStringLiteral("合同")}});
            insert("dd_hkb", {{"zddh", "CW" + number}, {"qkdh", number}, {"hkje", 5.0}});
        }
        QCOMPARE(errorOf([&] { DeleteCategory(shared(), Number, iid + 1000); }),
                 QStringLiteral("租赁类别DD2605100010001已被其他电脑修改，请重新查询后再删除！"));
        QCOMPARE(countOf("dd_mxb", "ddbh= :n", {{"n", Number}}), 3);
        DeleteCategory(shared(), Number, iid);
        for (const auto &[table, column] : {std::pair{"dd_hzb", "ddbh"}, {"dd_mxb", "ddbh"}, {"dd_wjb", "ddbh"},
                                            {"dd_hkb", "qkdh"}}) {
            QCOMPARE(countOf(table, QString(column) + "= :n", {{"n", Number}}), 0);
            QCOMPARE(countOf(table, QString(column) + "= :n", {{"n", other}}), 1);
        }
        QCOMPARE(errorOf([&] { DeleteCategory(shared(), Number, iid); }),
                 QStringLiteral("租赁类别DD2605100010001已被其他电脑删除！"));
    }

    void twoPcsAtOnce_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::newRow("both delete") << "dd";
        QTest::newRow("one changes, one deletes") << "cd";
        QTest::newRow("both change") << "cc";
    }

    // Two PCs holding the same stored category: one wins, the other is told
    // and writes nothing; the category is never left without its header or
    // with the lines of both.
    void twoPcsAtOnce()
    {
        QFETCH(QString, moves);
        DbFixture fixture;
        PinnedClock clock;
        const qlonglong iid = StoreCategory(shared(), category(QStringLiteral("婚礼套装"), ThreeGoods)).iid;
        const QStringList outcomes = OnTwoPcsAtOnce([&](Connection &db, int pc) {
            if (moves.at(pc) == 'c')
                StoreCategory(db, category(pc == 0 ? QStringLiteral("甲套装") : QStringLiteral("乙套装"),
                                           {goods(pc == 0 ? "A1" : "B1", QStringLiteral("货"), pc + 1.0)}, iid));
            else
                DeleteCategory(db, Number, iid);
            return QString("done");
        });
        QCOMPARE(outcomes.count("done"), 1);
        const int winner = outcomes.at(0) == "done" ? 0 : 1;
        const QString refused = outcomes.at(1 - winner);
        QVERIFY2(refused.startsWith("error: " + QStringLiteral("租赁类别DD2605100010001已被其他电脑")),
                 qPrintable(refused));
        if (moves.at(winner) == 'd') {
            QCOMPARE(storedCategory(Number), QString("none"));
            QCOMPARE(countOf("dd_mxb"), 0);
        } else {
            const QString name = winner == 0 ? QStringLiteral("甲套装") : QStringLiteral("乙套装");
            QVERIFY2(storedCategory(Number).startsWith(name + "/" + name), qPrintable(storedCategory(Number)));
            QCOMPARE(countOf("dd_mxb"), 1);
            QCOMPARE(countOf("dd_mxb", "khmc= :k", {{"k", name}}), 1);
        }
        QCOMPARE(countOf("dd_hzb"), moves.at(winner) == 'd' ? 0 : 1);
    }
};

CHENGHE_DB_TEST_MAIN(TestCategoryStore)
#include "tst_categorystore.moc"
