#include "core/dbware.h"
#include "otherpc.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "slipeditor.h"
#include "sliptest.h"
#include "slips/slipreturn.h"
#include "testmain.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace SlipTest;

Q_DECLARE_METATYPE(SlipFlag)

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// 张三's slip A from 总仓: 上衣 ×3 untouched, 裤子 ×2 whose return was set to
// 0 by hand; 李四's slip B from 总仓: 帽子 ×4.
void storeTwoSlips()
{
    storeSlip("CK2605100010001", at(3), "K001", QStringLiteral("总仓"));
    storeLine("CK2605100010001", "80001", 3, QStringLiteral("总仓"));
    storeLine("CK2605100010001", "80002", 2, QStringLiteral("总仓"), {{"ghsl", 0}, {"sfsg", Yes}, {"sfje", 200}});
    storeSlip("CK2605100010002", at(2), "K002", QStringLiteral("总仓"));
    storeLine("CK2605100010002", "80003", 4, QStringLiteral("总仓"));
}

const QStringList Both = {"CK2605100010001", "CK2605100010002"};

QStringList column(const QString &sql)
{
    QStringList values;
    QSqlQuery rows = dbhouse->adoconn.run(sql);
    while (rows.next())
        values << DataSet::textOf(rows.value(0));
    return values;
}

QStringList putBackFlags()
{
    return column("select sfzdrk from dd_ckhzb order by xsdh");
}

QStringList returned()
{
    return column("select ghsl from dd_ckmxb order by iid");
}

// Makes every change of the stock row of 帽子 fail, as a broken disk or a
// lost server would.
void breakStockOf80003()
{
    Connection &db = dbhouse->adoconn;
    if (db.backend() == Backend::SQLite) {
        db.execute("create trigger broken_80003 before update on dd_kcb when new.spbh = '80003' "
                   "begin select raise(abort, 'disk full'); end");
    } else {
        db.execute("create function broken_80003() returns trigger as $$ begin if new.spbh = '80003' then "
                   "raise exception 'disk full'; end if; return new; end $$ language plpgsql");
        db.execute("create trigger broken_80003 before update on dd_kcb for each row execute function broken_80003()");
    }
}

// The stored lines of a slip in the ended-status window's line list, the
// current one `row`.
DataSet &linesOf(const QString &number, int row)
{
    DataSet &lines = *dbhouse->qckmxcx;
    lines.close();
    lines.setSql("select * from dd_ckmxb where xsdh= :xsdh order by iid ");
    lines.setParam("xsdh", number);
    lines.open();
    lines.moveTo(row);
    return lines;
}

struct Compensating
{
    Compensating() { CompensationMode = 1; }
    ~Compensating() { CompensationMode = 0; }
};

const QString Changed = "CK2605100010001";

// A saved slip of 张三 from 总仓 (上衣 3, 裤子 2, 帽子 1); its stored iid.
qlonglong storeSavedSlip()
{
    return StoreSlip(dbhouse->adoconn, memberSlip(Changed, {3, 2, 1})).iid;
}

// Another PC's saved change of the slip loaded as `loadedIid`: 上衣 5 instead of 3.
QString saveChange(Connection &db, qlonglong loadedIid)
{
    StoreSlip(db, memberSlip(Changed, {5, 2, 1}, loadedIid));
    return "saved";
}

QString putBack(Connection &db, const QStringList &numbers)
{
    const SlipsMoved moved = PutBackSlips(db, numbers);
    return QString("moved %1; before %2; gone %3")
        .arg(moved.moved.join(','), moved.doneBefore.join(','), moved.gone.join(','));
}

// The third PC's hold on the slip's stored header.
QString holdSlip(const QStringList &numbers)
{
    return dbhouse->adoconn.forUpdate("select iid from dd_ckhzb where xsdh in ('" + numbers.join("','") + "')");
}

}

class TestSlipReturn : public QObject
{
    Q_OBJECT

private slots:
    // Put back adds each line's returned quantity once, prefilling the
    // untouched lines and keeping a return set to 0 by hand; a second put-back
    // and a cancel of a slip not put back change nothing; the cancel takes
    // out exactly what went back.
    void goodsGoBackOnceAndCancelTakesThemOut()
    {
        Shop shop;
        storeTwoSlips();

        QCOMPARE(CancelPutBack(dbhouse->adoconn, Both).doneBefore, Both);
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(putBackFlags(), (QStringList{No, No}));

        int steps = 0;
        QCOMPARE(PutBackSlips(dbhouse->adoconn, Both, [&](int done) { steps = done; }).moved, Both);
        QCOMPARE(steps, 2);
        const QStringList back = {QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=13"),
                                  QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=14")};
        QCOMPARE(stock(), back);
        QCOMPARE(putBackFlags(), (QStringList{Yes, Yes}));
        QCOMPARE(returned(), (QStringList{"3", "0", "4"}));

        QCOMPARE(PutBackSlips(dbhouse->adoconn, Both).doneBefore, Both);
        QCOMPARE(stock(), back);

        QCOMPARE(CancelPutBack(dbhouse->adoconn, {"CK2605100010002"}).moved, QStringList{"CK2605100010002"});
        QCOMPARE(putBackFlags(), (QStringList{Yes, No}));
        QCOMPARE(CancelPutBack(dbhouse->adoconn, Both).moved, QStringList{"CK2605100010001"});
        QCOMPARE(stock(), InitialStock);
        QCOMPARE(putBackFlags(), (QStringList{No, No}));
        // The lines keep their returns for the next put-back.
        QCOMPARE(returned(), (QStringList{"3", "0", "4"}));
    }

    // The goods go to the warehouse the stored header names now; a missing
    // stock row is created by the put-back, never by the cancel. A slip
    // without lines is flagged all the same.
    void stockRowsOfTheStoredWarehouse()
    {
        Shop shop;
        storeSlip("CK2605100010001", at(1), "K001", QStringLiteral("分仓"));
        storeLine("CK2605100010001", "80002", 2, QStringLiteral("总仓"), {{"ghsl", 2}});
        storeLine("CK2605100010001", "80004", 1, QStringLiteral("总仓"), {{"ghsl", 1}});
        storeSlip("CK2605100010002", at(1), "K002", QStringLiteral("总仓"));

        QCOMPARE(PutBackSlips(dbhouse->adoconn, Both).moved, Both);
        QStringList created = InitialStock + QStringList{QStringLiteral("80002@分仓=2"), QStringLiteral("80004@分仓=1")};
        created.sort();
        QCOMPARE(stock(), created);
        QCOMPARE(putBackFlags(), (QStringList{Yes, Yes}));
        QCOMPARE(column("select spmc from dd_kcb where spbh = '80004'"), QStringList{QStringLiteral("货80004")});

        dbhouse->adoconn.execute("delete from dd_kcb where spbh = '80004'");
        QCOMPARE(CancelPutBack(dbhouse->adoconn, Both).moved, Both);
        QStringList cancelled = InitialStock + QStringList{QStringLiteral("80002@分仓=0")};
        cancelled.sort();
        QCOMPARE(stock(), cancelled);
    }

    // A failure at the second slip's goods leaves every slip, line and stock
    // row as it was, and the operator reads what failed in Chinese.
    void aFailureWritesNothing_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::newRow("put back") << true;
        QTest::newRow("cancel") << false;
    }

    void aFailureWritesNothing()
    {
        QFETCH(bool, putBack);
        Shop shop;
        storeTwoSlips();
        if (!putBack) {
            PutBackSlips(dbhouse->adoconn, Both);
            dbhouse->adoconn.execute("update dd_kcb set kcsl = 7");
        }
        const QStringList stockBefore = stock(), flagsBefore = putBackFlags(), returnedBefore = returned();
        breakStockOf80003();
        try {
            putBack ? PutBackSlips(dbhouse->adoconn, Both) : CancelPutBack(dbhouse->adoconn, Both);
            QFAIL("the broken stock row went unnoticed");
        } catch (const AppError &error) {
            QCOMPARE(error.message().section('\n', 0, 0),
                     putBack ? QStringLiteral("钩选好的记录自动入库失败，没有写入任何数据！")
                             : QStringLiteral("钩选好的记录取消入库失败，没有写入任何数据！"));
            QVERIFY(error.detail().contains("disk full"));
        }
        QCOMPARE(stock(), stockBefore);
        QCOMPARE(putBackFlags(), flagsBefore);
        QCOMPARE(returned(), returnedBefore);
    }

    // Two PCs put back the same slip at the same moment: its goods go back once.
    void twoPcsPutBackOneSlipAtOnce()
    {
        Shop shop;
        storeTwoSlips();
        std::latch start(2);
        std::atomic<int> moved = 0;
        QStringList errors;
        std::mutex errorsLock;
        auto pc = [&](const char *name) {
            Connection db(name);
            db.openLike(dbhouse->adoconn);
            start.arrive_and_wait();
            try {
                moved += int(PutBackSlips(db, {"CK2605100010001"}).moved.size());
            } catch (const AppError &error) {
                std::lock_guard lock(errorsLock);
                errors << error.message();
            }
        };
        std::thread first(pc, "pc_a"), second(pc, "pc_b");
        first.join();
        second.join();
        QCOMPARE(errors, QStringList());
        QCOMPARE(moved.load(), 1);
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=13"),
                                       QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=10")}));
    }

    // A line of the ended-status window is stored with its damage, unless its
    // returned quantity is negative or differs from the stored one while the
    // goods are back in stock; a put-back committed by another PC while the
    // line is being stored counts too. A refused line stays in edit.
    void aLineIsStoredUnlessItsReturnWasPutBack_data()
    {
        QTest::addColumn<QString>("state");   // of the slip: 否, 是, or put back by another PC meanwhile
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("refusal");
        const QString putBack = QStringLiteral("业务单CK2605100010001的商品已归还入库，请先“钩选好的记录入库取消”，再修改归还数量！");
        QTest::newRow("in use, changed") << No << 1.0 << QString();
        QTest::newRow("in use, more than rented") << No << 5.0 << QString();
        QTest::newRow("in use, negative") << No << -1.0 << QStringLiteral("归还数量不能小于0！");
        QTest::newRow("put back, clicked") << Yes << 3.0 << QString();
        QTest::newRow("put back, changed") << Yes << 1.0 << putBack;
        QTest::newRow("put back meanwhile, changed") << QStringLiteral("racing") << 1.0 << putBack;
    }

    void aLineIsStoredUnlessItsReturnWasPutBack()
    {
        QFETCH(QString, state);
        QFETCH(double, typed);
        QFETCH(QString, refusal);
        Shop shop;
        Compensating compensating;
        storeTwoSlips();
        PrefillReturnedQuantities(dbhouse->adoconn, "CK2605100010001");
        if (state == Yes)
            PutBackSlips(dbhouse->adoconn, {"CK2605100010001"});
        const QStringList stockBefore = stock();
        DataSet &line = linesOf("CK2605100010001", 0);
        ReturnedLineGuard guard(line);
        line.edit();
        line.setValue("ghsl", typed);
        try {
            if (state == "racing") {
                OtherPcCommit other("update dd_ckhzb set sfzdrk = '是' where xsdh = 'CK2605100010001'");
                line.post();
                QCOMPARE(other.finish(), QString());
            } else {
                line.post();
            }
            QCOMPARE(QString(), refusal);
        } catch (const AppError &error) {
            QCOMPARE(error.message(), refusal);
            QCOMPARE(line.state(), DataSet::State::Edit);
            line.cancel();
        }
        const QList<QVariantMap> stored =
            read(dbhouse->adoconn, "select ghsl, sfsg, sfje from dd_ckmxb where xsdh = 'CK2605100010001' order by iid");
        if (refusal.isEmpty()) {
            // sl 3, jhdj 100
            QCOMPARE(stored[0].value("ghsl").toDouble(), typed);
            QCOMPARE(stored[0].value("sfsg").toString(), Yes);
            QCOMPARE(stored[0].value("sfje").toDouble(), (3 - typed) * 100);
        } else {
            QCOMPARE(stored[0].value("ghsl").toDouble(), 3.0);
            QCOMPARE(stored[0].value("sfsg").toString(), No);
            QCOMPARE(stored[0].value("sfje").toDouble(), 0.0);
        }
        QCOMPARE(stock(), stockBefore);
    }

    // The ended or settled flag of exactly the given slips, all or nothing.
    void flagsOfTheGivenSlips_data()
    {
        QTest::addColumn<SlipFlag>("flag");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("other");
        QTest::newRow("ended") << SlipFlag::Ended << "sfwc" << "jszt";
        QTest::newRow("settled") << SlipFlag::Settled << "jszt" << "sfwc";
    }

    void flagsOfTheGivenSlips()
    {
        QFETCH(SlipFlag, flag);
        QFETCH(QString, column);
        QFETCH(QString, other);
        Shop shop;
        storeTwoSlips();
        storeSlip("CK2605100010003", at(1), "K004", QStringLiteral("总仓"));
        const auto flags = [&](const QString &name) { return ::column("select " + name + " from dd_ckhzb order by xsdh"); };

        SetSlipFlag(dbhouse->adoconn, flag, Yes, {"CK2605100010003", "CK2605100010001"});
        QCOMPARE(flags(column), (QStringList{Yes, No, Yes}));
        QCOMPARE(flags(other), (QStringList{No, No, No}));
        QCOMPARE(putBackFlags(), (QStringList{No, No, No}));
        QCOMPARE(stock(), InitialStock);

        Connection &db = dbhouse->adoconn;
        const QString refuse = QString("update of %1 on dd_ckhzb").arg(column);
        if (db.backend() == Backend::SQLite) {
            db.execute(QString("create trigger refuse_3 before %1 when old.xsdh = 'CK2605100010003' "
                               "begin select raise(abort, 'refused'); end").arg(refuse));
        } else {
            db.execute("create function refuse_3() returns trigger as $$ begin if old.xsdh = 'CK2605100010003' then "
                       "raise exception 'refused'; end if; return new; end $$ language plpgsql");
            db.execute(QString("create trigger refuse_3 before %1 for each row execute function refuse_3()").arg(refuse));
        }
        try {
            SetSlipFlag(db, flag, No, {"CK2605100010001", "CK2605100010003"});
            QFAIL("the refused update went unnoticed");
        } catch (const AppError &error) {
            QCOMPARE(error.message().section('\n', 0, 0), QStringLiteral("设置失败，没有写入任何数据！"));
        }
        QCOMPARE(flags(column), (QStringList{Yes, No, Yes}));
    }
    // A put-back queued behind another PC's saved change of the same slip
    // finds the slip as that change left it and puts its goods back; queued
    // before, it puts the slip back and the change is refused. Either way the
    // goods stock is where it began and nothing is silently skipped.
    void putBackRacesASavedChange_data()
    {
        QTest::addColumn<bool>("changeFirst");
        QTest::addColumn<QStringList>("outcomes");   // of the change, then the put-back
        QTest::addColumn<QStringList>("returned");
        const QString moved = "moved " + Changed + "; before ; gone ";
        QTest::newRow("change first") << true << QStringList{"saved", moved} << QStringList{"5", "2", "1"};
        QTest::newRow("put-back first")
            << false
            << QStringList{"error: " + QStringLiteral("业务单%1的商品已归还入库，请先在“业务结束状态查询”中取消入库，再保存！").arg(Changed),
                           moved}
            << QStringList{"3", "2", "1"};
    }

    void putBackRacesASavedChange()
    {
        QFETCH(bool, changeFirst);
        QFETCH(QStringList, outcomes);
        QFETCH(QStringList, returned);
        Shop shop;
        const qlonglong loaded = storeSavedSlip();
        const std::function<QString(Connection &)> change = [loaded](Connection &db) { return saveChange(db, loaded); };
        const std::function<QString(Connection &)> back = [](Connection &db) { return putBack(db, {Changed}); };
        LockQueue queue(holdSlip({Changed}));
        queue.join(changeFirst ? change : back);
        queue.join(changeFirst ? back : change);
        QStringList answers = queue.release();
        if (!changeFirst)
            answers.swapItemsAt(0, 1);
        QCOMPARE(answers, outcomes);
        QCOMPARE(putBackFlags(), QStringList{Yes});
        QCOMPARE(::returned(), returned);
        QCOMPARE(stock(), InitialStock);
    }

    // The ended or settled flag set from a list read before another PC saved
    // a change of the slip is set on the slip as it is now.
    void aFlagFollowsASavedChange_data()
    {
        QTest::addColumn<SlipFlag>("flag");
        QTest::newRow("ended") << SlipFlag::Ended;
        QTest::newRow("settled") << SlipFlag::Settled;
    }

    void aFlagFollowsASavedChange()
    {
        QFETCH(SlipFlag, flag);
        Shop shop;
        const qlonglong loaded = storeSavedSlip();
        LockQueue queue(holdSlip({Changed}));
        queue.join([loaded](Connection &db) { return saveChange(db, loaded); });
        queue.join([flag](Connection &db) { return SetSlipFlag(db, flag, Yes, {Changed}).join(','); });
        QCOMPARE(queue.release(), (QStringList{"saved", ""}));
        QCOMPARE(column("select " + FlagColumn(flag) + " from dd_ckhzb"), QStringList{Yes});
        QVERIFY(column("select iid from dd_ckhzb") != QStringList{QString::number(loaded)});

        DeleteSlip(dbhouse->adoconn, Changed);
        QCOMPARE(SetSlipFlag(dbhouse->adoconn, flag, No, {Changed}), QStringList{Changed});
    }

    // Two PCs put back the same slips ticked in opposite orders while a third
    // holds them: they lock them in one order, so one puts both back, the
    // other finds them done, and no deadlock reaches either.
    void twoPutBacksInOppositeOrders()
    {
        Shop shop;
        storeTwoSlips();
        LockQueue queue(holdSlip(Both));
        queue.join([](Connection &db) { return putBack(db, Both); });
        queue.join([](Connection &db) { return putBack(db, {Both[1], Both[0]}); });
        QCOMPARE(queue.release(), (QStringList{"moved " + Both.join(',') + "; before ; gone ",
                                               "moved ; before " + Both.join(',') + "; gone "}));
        QCOMPARE(stock(), (QStringList{QStringLiteral("80001@分仓=4"), QStringLiteral("80001@总仓=13"),
                                       QStringLiteral("80002@总仓=10"), QStringLiteral("80003@总仓=14")}));
    }

    // What the operator reads: the Part's success only when every ticked
    // slip was done here; otherwise what was done and what was found.
    void whatAPutBackReports_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QString>("message");
        QTest::newRow("all put back") << true << Both << QStringList() << QStringList()
                                      << QStringLiteral("自动入库成功！\n2张业务单已入库。");
        QTest::newRow("all cancelled") << false << Both << QStringList() << QStringList()
                                       << QStringLiteral("钩选好的记录取消入库 成功！\n2张业务单已取消入库。");
        QTest::newRow("one by another PC, one gone")
            << true << QStringList{"CK1"} << QStringList{"CK2", "CK3"} << QStringList{"CK4"}
            << QStringLiteral("1张业务单已入库。\n业务单CK2、CK3已由其他电脑入库，没有重复入库。\n"
                              "业务单CK4已被其他电脑删除，没有入库。");
        QTest::newRow("cancel, none left")
            << false << QStringList() << QStringList{"CK2"} << QStringList{"CK4"}
            << QStringLiteral("0张业务单已取消入库。\n业务单CK2已由其他电脑取消入库，没有重复取消。\n"
                              "业务单CK4已被其他电脑删除，没有取消入库。");
    }

    void whatAPutBackReports()
    {
        QFETCH(bool, putBack);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, before);
        QFETCH(QStringList, gone);
        QFETCH(QString, message);
        QCOMPARE(SlipsMovedMessage({moved, before, gone}, putBack), message);
    }

    // A slip deleted since it was listed is named, and the others are put back.
    void aDeletedSlipIsNamed()
    {
        Shop shop;
        storeTwoSlips();
        dbhouse->adoconn.execute("delete from dd_ckhzb where xsdh = 'CK2605100010002'");
        const SlipsMoved moved = PutBackSlips(dbhouse->adoconn, Both);
        QCOMPARE(moved.moved, QStringList{"CK2605100010001"});
        QCOMPARE(moved.gone, QStringList{"CK2605100010002"});
        QCOMPARE(putBackFlags(), QStringList{Yes});
    }
};

CHENGHE_DB_TEST_MAIN(TestSlipReturn)
#include "tst_slipreturn.moc"
