#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "refusewrites.h"
#include "testmain.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// What a unit of work came to: how often it ran, and the refusal it ended with.
struct Outcome
{
    int runs = 0;
    std::optional<DbError> error;
};

// Runs `work` as RunInTransaction does, or once in a plain transaction.
Outcome runUnit(Connection &db, bool retried, const std::function<void(int run)> &work)
{
    Outcome outcome;
    const auto counted = [&] { work(++outcome.runs); };
    try {
        if (retried) {
            RunInTransaction(db, counted);
        } else {
            Transaction transaction(db);
            counted();
            transaction.commit();
        }
    } catch (const DbError &error) {
        outcome.error = error;
    }
    return outcome;
}

}

class TestDbError : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Connection db{"tst_dberror"};
    Connection other{"tst_dberror_other"};
    bool pg = false;

    // Each refusal provoked for real: a second insert of one key; a row
    // without a value its table needs; a key longer than the database keeps
    // (beyond PostgreSQL's index entry, SQLite's limit lowered); another PC
    // holding the SQLite file longer than the busy time-out; two PCs locking
    // two rows in opposite order; the server ending our session; a row
    // changed by another PC after a repeatable-read transaction looked at it.
    Outcome provoke(const QString &refusal, bool retried)
    {
        if (refusal == "duplicate key")
            return runUnit(db, retried, [this](int) { db.execute("insert into u (k, n) values ('a', 0)"); });
        if (refusal == "value missing")
            return runUnit(db, retried, [this](int) { db.execute("insert into u (k, n) values ('c', null)"); });
        if (refusal == "value too long") {
            LimitSqliteValueLength(db, 2000);
            return runUnit(db, retried, [this](int) {
                db.execute("insert into u (k, n) values (:k, 0)", {{"k", IncompressibleText(1501)}});
            });
        }
        if (refusal == "busy file") {
            db.execute("PRAGMA busy_timeout = 50");
            std::atomic<bool> holding = false;
            std::thread holder([this, &holding] {
                Connection pc("tst_dberror_holder");
                pc.openLike(db);
                Transaction transaction(pc);
                pc.execute("update u set n = n + 1 where k = 'a'");
                holding = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                transaction.commit();
            });
            while (!holding)
                std::this_thread::yield();
            Outcome outcome = runUnit(db, retried, [this](int) { db.execute("update u set n = n + 10 where k = 'a'"); });
            holder.join();
            return outcome;
        }
        if (refusal == "deadlock") {
            std::atomic<int> locked = 0;
            Outcome theirs;
            std::thread pc([&] {
                Connection pcdb("tst_dberror_pc");
                pcdb.openLike(db);
                theirs = runUnit(pcdb, retried, [&](int run) {
                    pcdb.execute("update u set n = n + 1 where k = 'b'");
                    if (run == 1) {
                        ++locked;
                        while (locked < 2)
                            std::this_thread::yield();
                    }
                    pcdb.execute("update u set n = n + 1 where k = 'a'");
                });
            });
            Outcome ours = runUnit(db, retried, [&](int run) {
                db.execute("update u set n = n + 10 where k = 'a'");
                if (run == 1) {
                    ++locked;
                    while (locked < 2)
                        std::this_thread::yield();
                }
                db.execute("update u set n = n + 10 where k = 'b'");
            });
            pc.join();
            // One of the two was chosen to give way: report that one.
            if (!ours.error && theirs.error)
                ours.error = theirs.error;
            ours.runs += theirs.runs;
            return ours;
        }
        if (refusal == "server gone") {
            // Inside the transaction, the first time: our session ends before the change.
            return runUnit(db, retried, [this](int run) {
                if (run == 1)
                    endOurSession();
                db.execute("update u set n = n + 10 where k = 'a'");
            });
        }
        // A serialization failure.
        return runUnit(db, retried, [this](int run) {
            db.execute("set transaction isolation level repeatable read");
            db.scalar("select n from u where k = 'a'");
            if (run == 1)
                other.execute("update u set n = n + 1 where k = 'a'");
            db.execute("update u set n = n + 10 where k = 'a'");
        });
    }

    // The server ends our session, as a restart does, and it is gone.
    void endOurSession()
    {
        const QVariant ours = db.scalar("select pg_backend_pid()");
        other.execute("select pg_terminate_backend(:pid)", {{"pid", ours}});
        while (other.scalar("select count(*) from pg_stat_activity where pid = :pid", {{"pid", ours}}).toInt() > 0)
            QThread::msleep(5);
    }

    static bool canRefuse(const QString &backend)
    {
        return backend.isEmpty() || backend == TestDb::backendName();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("backend");   // the one that can refuse so; "" for both
        QTest::addColumn<int>("kindNumber");
        QTest::newRow("duplicate key") << "" << int(DbError::Kind::Duplicate);
        QTest::newRow("value missing") << "" << int(DbError::Kind::Missing);
        QTest::newRow("value too long") << "" << int(DbError::Kind::TooLong);
        QTest::newRow("busy file") << "sqlite" << int(DbError::Kind::Busy);
        QTest::newRow("deadlock") << "postgresql" << int(DbError::Kind::Busy);
        QTest::newRow("serialization failure") << "postgresql" << int(DbError::Kind::Busy);
        QTest::newRow("server gone") << "postgresql" << int(DbError::Kind::Disconnected);
    }

private slots:
    void init()
    {
        TestDb::openFreshShared(db, dir.path());
        other.openLike(db);
        pg = db.backend() == Backend::PostgreSQL;
        db.execute("create table u (k text primary key, n integer not null)");
        db.execute("insert into u (k, n) values ('a', 0)");
        db.execute("insert into u (k, n) values ('b', 0)");
    }

    void cleanup()
    {
        other.close();
        db.close();
    }

    // The operator reads the meaning in Chinese first, the server's text after it.
    void eachRefusalIsToldInChinese_data() { refusals_data(); }

    void eachRefusalIsToldInChinese()
    {
        QFETCH(QString, backend);
        QFETCH(int, kindNumber);
        const auto kind = DbError::Kind(kindNumber);
        if (!canRefuse(backend))
            QSKIP("the other backend cannot refuse this way");
        const Outcome outcome = provoke(QTest::currentDataTag(), false);
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind()), int(kind));
        // The sentence alone; the server's words and the statement are the detail.
        QCOMPARE(outcome.error->message(), DbError::text(kind));
        QVERIFY(outcome.error->message().contains(QRegularExpression("[\\x{4e00}-\\x{9fff}]")));
        QVERIFY(!outcome.error->detail().isEmpty());
    }

    // A busy database or a connection lost before the commit is tried again
    // and the work done once; a refused value is reported at once, since
    // running again cannot help.
    void aBusyDatabaseIsTriedAgain_data() { refusals_data(); }

    void aBusyDatabaseIsTriedAgain()
    {
        QFETCH(QString, backend);
        QFETCH(int, kindNumber);
        const auto kind = DbError::Kind(kindNumber);
        if (!canRefuse(backend))
            QSKIP("the other backend cannot refuse this way");
        const QString refusal = QTest::currentDataTag();
        const Outcome outcome = provoke(refusal, true);
        if (kind == DbError::Kind::Duplicate || kind == DbError::Kind::Missing || kind == DbError::Kind::TooLong) {
            QVERIFY(outcome.error);
            QCOMPARE(int(outcome.error->kind()), int(kind));
            QCOMPARE(outcome.runs, 1);
            return;
        }
        QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->message()) : "");
        // Every change counted once: ours (10 each) and the other PC's (1 each).
        const int a = db.scalar("select n from u where k = 'a'").toInt();
        const int b = db.scalar("select n from u where k = 'b'").toInt();
        if (refusal == "deadlock") {
            QCOMPARE(outcome.runs, 3);   // each once, the one that gave way twice
            QCOMPARE(a, 11);
            QCOMPARE(b, 11);
        } else if (refusal == "serialization failure") {
            QCOMPARE(outcome.runs, 2);
            QCOMPARE(a, 11);
        } else if (refusal == "server gone") {
            QCOMPARE(outcome.runs, 2);   // again on a new connection
            QCOMPARE(a, 10);
        } else {
            QCOMPARE(outcome.runs, 1);   // the transaction could not begin before
            QCOMPARE(a, 11);
        }
    }

    // A refused read is told as a read ("不能读出"), never in words of
    // saving; a refused change as a change. Each refusal provoked for real:
    // another PC holding its lock past the (here shortened) wait, a value
    // past what the database works out, a table that is not there.
    void readsAndChangesAreToldAsSuch_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("kindNumber");
        for (const bool read : {true, false}) {
            const char *what = read ? "read" : "change";
            QTest::addRow("busy, %s", what) << "busy" << read << int(DbError::Kind::Busy);
            QTest::addRow("out of range, %s", what) << "range" << read << int(DbError::Kind::Invalid);
            QTest::addRow("no such table, %s", what) << "table" << read << int(DbError::Kind::Other);
        }
    }

    void readsAndChangesAreToldAsSuch()
    {
        QFETCH(QString, failure);
        QFETCH(bool, read);
        QFETCH(int, kindNumber);
        const auto kind = DbError::Kind(kindNumber);
        QString sql;
        if (failure == "busy") {
            sql = read ? "select n from u" : "update u set n = 1";
            db.execute(pg ? "set lock_timeout = 50" : "PRAGMA busy_timeout = 10");
            other.execute(pg ? "BEGIN" : "BEGIN EXCLUSIVE");
            if (pg)
                other.execute("lock table u in access exclusive mode");
        } else if (failure == "range") {
            const QString sum = "select " + Sql::exactSum("n + 1e999", 0) + " from u";
            if (pg)
                sql = read ? "select cast(n + 1e30 as integer) from u" : "update u set n = n + 1e30";
            else
                sql = read ? sum : "update u set n = (" + sum + ")";
        } else {
            sql = read ? "select n from nowhere" : "insert into nowhere (n) values (1)";
        }
        std::optional<DbError> refused;
        try {
            db.execute(sql);
        } catch (const DbError &error) {
            refused = error;
        }
        if (failure == "busy")
            other.execute("ROLLBACK");
        QVERIFY(refused);
        QCOMPARE(int(refused->kind()), int(kind));
        const auto statement = read ? DbError::Statement::Read : DbError::Statement::Change;
        QCOMPARE(int(refused->statement()), int(statement));
        QCOMPARE(refused->message(), DbError::text(kind, statement));
        if (read) {
            QVERIFY2(refused->message().contains(QStringLiteral("读出")), qPrintable(refused->message()));
            QVERIFY2(!refused->message().contains(QStringLiteral("保存")) && !refused->message().contains(QStringLiteral("写入")),
                     qPrintable(refused->message()));
        } else {
            QVERIFY(!refused->message().contains(QStringLiteral("读出")));
        }
        QVERIFY(refused->detail().contains(sql.left(20)));
    }

    // What a statement is said of, by its text: a select (also one in
    // parentheses or after a with) reads; one that locks its rows belongs
    // to a change.
    void whatAStatementDoes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("read");
        QTest::newRow("select") << "select * from u" << true;
        QTest::newRow("select in parentheses") << " (select n from u) union (select 1)" << true;
        QTest::newRow("with, then select") << "with x as (select n from u) select * from x" << true;
        QTest::newRow("a locking select") << "select n from u where k = 'a' for update" << false;
        QTest::newRow("with, then insert") << "with x as (select 1) insert into u select 'c', 1 from x" << false;
        QTest::newRow("insert") << "insert into u (k, n) values ('c', 0)" << false;
        QTest::newRow("update") << "  UPDATE u set n = 1" << false;
        QTest::newRow("delete") << "delete from u" << false;
        QTest::newRow("begin") << "BEGIN IMMEDIATE" << false;
    }

    void whatAStatementDoes()
    {
        QFETCH(QString, sql);
        QFETCH(bool, read);
        QCOMPARE(DbError::statementOf(sql) == DbError::Statement::Read, read);
    }

    // What a busy database still refuses after the last attempt.
    void aDatabaseBusyToTheEndIsReported()
    {
        if (!canRefuse("sqlite"))
            QSKIP("only a SQLite file stays busy while another PC writes");
        db.execute("PRAGMA busy_timeout = 10");
        Transaction holding(other);
        other.execute("update u set n = 1 where k = 'a'");
        const Outcome outcome = runUnit(db, true, [this](int) { db.execute("update u set n = 2 where k = 'a'"); });
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind()), int(DbError::Kind::Busy));
        QCOMPARE(outcome.error->message().section('\n', 0, 0), QStringLiteral("数据库正忙，请稍后再试！"));
        QCOMPARE(outcome.runs, 0);
    }

    // A lock may be waited for: the busy cursor shows while a transaction
    // lasts, and none is left once it ended, committed or not.
    void theBusyCursorShowsWhileATransactionLasts()
    {
        Qt::CursorShape inside = Qt::ArrowCursor;
        RunInTransaction(db, [&] {
            inside = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            db.execute("update u set n = 1 where k = 'a'");
        });
        QCOMPARE(inside, Qt::WaitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        const Outcome refused = runUnit(db, true, [this](int) { db.execute("insert into u (k, n) values ('a', 0)"); });
        QVERIFY(refused.error);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The server ends our session (a restart) at four moments. Idle: the next
    // statement goes out on a new connection, a change included. During a
    // change outside a transaction: the change may have been stored, so it is
    // reported, not sent again. During a commit: the server tells whether it
    // was stored, and a unit it was not stored for runs again.
    void aLostConnectionIsTakenUpAgain_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("idle, then a read") << "idle read";
        QTest::newRow("idle, then a change") << "idle change";
        QTest::newRow("during a change") << "change";
        QTest::newRow("during the commit") << "commit";
    }

    void aLostConnectionIsTakenUpAgain()
    {
        QFETCH(QString, moment);
        if (!pg)
            QSKIP("only a server ends sessions");
        // Ends the session that runs it, the first time only (a sequence keeps no transaction).
        db.execute("create sequence ends");
        db.execute("create function end_once() returns trigger language plpgsql as $$ begin "
                   "if nextval('ends') = 1 then perform pg_terminate_backend(pg_backend_pid()); "
                   "perform pg_sleep(5); end if; return new; end $$");
        const QVariant before = db.scalar("select pg_backend_pid()");
        if (moment == "idle read" || moment == "idle change") {
            endOurSession();
            if (moment == "idle read") {
                QCOMPARE(db.scalar("select n from u where k = 'b'").toInt(), 0);
            } else {
                QCOMPARE(db.execute("update u set n = 5 where k = 'a'"), 1);
                QCOMPARE(other.scalar("select n from u where k = 'a'").toInt(), 5);
            }
        } else if (moment == "change") {
            db.execute("create trigger ending before update on u for each row execute function end_once()");
            try {
                db.execute("update u set n = 7 where k = 'a'");
                QFAIL("the change was reported stored");
            } catch (const DbError &error) {
                QCOMPARE(int(error.kind()), int(DbError::Kind::Uncertain));
                QCOMPARE(error.message(), DbError::text(DbError::Kind::Uncertain));
                QVERIFY(error.detail().contains("update u"));
            }
            QCOMPARE(db.scalar("select n from u where k = 'a'").toInt(), 0);   // not sent again
        } else {
            db.execute("create constraint trigger ending after update on u deferrable initially deferred "
                       "for each row execute function end_once()");
            const Outcome outcome = runUnit(db, true, [this](int) { db.execute("update u set n = n + 10 where k = 'a'"); });
            QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.error->detail()) : "");
            QCOMPARE(outcome.runs, 2);
            QCOMPARE(db.scalar("select n from u where k = 'a'").toInt(), 10);
        }
        QVERIFY(db.scalar("select pg_backend_pid()") != before);
    }
};

CHENGHE_DB_TEST_MAIN(TestDbError)
#include "tst_dberror.moc"
