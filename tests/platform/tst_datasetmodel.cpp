/*
 * Runs a DataSetModel over a live DataSet on a real database and checks what a Qt view would get
 * from it: cell text, headers, flags, edits and change signals. The table layout is registered
 * once, then each test gets a fresh store through the shared connection, which is closed again
 * afterwards. A test inserts rows by SQL, opens a DataSet on them and puts a model on top. Results
 * are read through the model, through the DataSet's own state, or straight from the table to prove
 * that an edit was written.
 */
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/ddl.h"
#include "testmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

using Kind = Schema::Kind;

class TestDataSetModel : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Connection db{"tst_datasetmodel"};

    // Reads past the DataSet and its model, so a match proves the value reached the table and is
    // not just held in memory.
    QString stored(const QString &sql)
    {
        return db.scalar(sql).toString();
    }

    // The tests never supply iid; ordering by it gives the rows in the order they were inserted,
    // which the row numbers checked below rely on.
    const QList<Schema::Table> tables{{"lines", Schema::Store::Local,
                                       {{"iid", Kind::AutoId, {}}, {"spmc", Kind::Text, {}},
                                        {"sl", Kind::Number, {}}, {"drq", Kind::DateTime, {}},
                                        {"sfxz", Kind::Boolean, {}}},
                                       {}}};

private slots:
    void initTestCase() { Schema::define(tables); }

    void init()
    {
        // Runs before every data row too, so a test can insert one record and count on finding it
        // at row 0.
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables, 1);
    }

    void cleanup() { db.close(); }

    void displayTextFollowsTheFieldKind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("number") << "sl" << QVariant(12.5) << "12.5";
        QTest::newRow("whole number") << "sl" << QVariant(75.0) << "75";
        QTest::newRow("no thousands separator") << "sl" << QVariant(1234567.25) << "1234567.25";
        // The double sum is 0.30000000000000004; rounded to 15 significant digits it becomes 0.3.
        QTest::newRow("15 significant digits") << "sl" << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("negative") << "sl" << QVariant(-5.0) << "-5";
        // An empty QVariant is stored as null and must show as an empty cell, not as 0.
        QTest::newRow("null number") << "sl" << QVariant() << "";
        QTest::newRow("date") << "drq" << QVariant(QDate(2026, 12, 12)) << "2026-12-12";
        QTest::newRow("date and time") << "drq" << QVariant(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)))
                                       << "2026-12-12 09:05:07";
        QTest::newRow("text") << "spmc" << QVariant("演出服") << "演出服";
    }

    void displayTextFollowsTheFieldKind()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // A column name cannot be a bound parameter, so it is put into the text; the value itself
        // is bound and keeps its type.
        db.execute(QString("insert into lines (%1) values (:v)").arg(field), {{"v", value}});
        DataSet ds("qckbd", &db);
        ds.setSql("select * from lines");
        ds.open();
        DataSetModel model(&ds);
        // After field and title come two flags: read-only, then shown as a check box.
        model.setColumns({{field, "标题", false, false}});
        QCOMPARE(model.data(model.index(0, 0)).toString(), text);
        // An editor must start from the same text the cell displays.
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), text);
    }

    // Reopening an open dataset (another document's lines) resets the views
    // once; an open that fails ends that reset over the closed dataset.
    void aReopenResetsTheModelOnce()
    {
        db.execute("insert into lines (spmc, sl) values ('a', 1), ('b', 2), ('b', 3)");
        DataSet ds("qckmxcx", &db);
        ds.setSql("select * from lines where spmc= :spmc order by iid ");
        ds.setParam("spmc", "a");
        ds.open();
        DataSetModel model(&ds);
        model.setColumns({{"sl", "数量", false, false}});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies are created after the first open, so they count only the resets caused by the
        // reopens below.
        QSignalSpy starts(&model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy ends(&model, &QAbstractItemModel::modelReset);

        ds.setParam("spmc", "b");
        ds.open();
        QCOMPARE(starts.count(), 1);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("3"));

        // With the table renamed the same select can no longer run, which forces the open to fail.
        db.execute("alter table lines rename to lines_gone");
        QVERIFY_THROWS_EXCEPTION(AppError, ds.open());
        QCOMPARE(starts.count(), 2);
        // A begun reset without its end would leave attached views waiting, so both counts must
        // rise together even on failure.
        QCOMPARE(ends.count(), 2);
        QVERIFY(!ds.isActive());
        QCOMPARE(model.rowCount(), 0);
    }

    void editingACellEditsThatRowAndTheViewPosts()
    {
        db.execute("insert into lines (spmc, sl) values ('a', 1), ('b', 2), ('c', 3)");
        DataSet ds("qckbd", &db);
        ds.addCalculatedField("je2", Kind::Number);
        // Derived from sl, so it must be worked out again after an edit: sl 2.5 gives 5, checked
        // after the post.
        ds.calcFields = [](DataSet &d) { d.setValue("je2", d.number("sl") * 2); };
        ds.setSql("select * from lines order by iid");
        ds.open();
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns({{"spmc", "名称", true, false}, {"sl", "数量", false, false}, {"je2", "", false, false},
                          {"sfxz", "选择", false, true}});
        QSignalSpy failures(&model, &DataSetModel::editFailed);

        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("数量"));
        // An empty title falls back to the field name.
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("je2"));
        // Row headers count from 1, so section 2 reads 3.
        QCOMPARE(model.headerData(2, Qt::Vertical).toInt(), 3);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));   // read-only column
        QVERIFY(!(model.flags(model.index(0, 2)) & Qt::ItemIsEditable));   // calculated field
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(model.flags(model.index(0, 3)) & Qt::ItemIsUserCheckable);
        // The insert left sfxz null; a null shows as unchecked, and the cell has no display text
        // beside the box.
        QCOMPARE(model.data(model.index(0, 3), Qt::CheckStateRole), QVariant(Qt::Unchecked));
        QVERIFY(!model.data(model.index(0, 3)).isValid());

        // Row 1 is not the current row: setData first moves the DataSet there and then puts it in
        // edit state.
        QVERIFY(model.setData(model.index(1, 1), "2.5"));
        QCOMPARE(ds.row(), 1);
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("2.5"));
        // Text that is no number is refused with one editFailed, and the earlier pending 2.5
        // stays.
        QVERIFY(!model.setData(model.index(1, 1), "lots"));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("2.5"));
        // Same row as the pending 2.5, so submitRow writes both changes.
        QVERIFY(model.setData(model.index(1, 3), Qt::Checked, Qt::CheckStateRole));
        model.submitRow();
        QCOMPARE(stored("select sl from lines where spmc = 'b'"), QString("2.5"));
        QCOMPARE(db.scalar("select spmc from lines where sfxz = :t", {{"t", true}}).toString(), QString("b"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QString("5"));

        // Editing another row posts the one left behind.
        QVERIFY(model.setData(model.index(2, 1), "4"));
        // Moving from row 2 to row 0 posts the 4, while the 7 is still pending; revertRow then
        // drops only the 7, and row 0 shows 1 again.
        QVERIFY(model.setData(model.index(0, 1), "7"));
        QCOMPARE(stored("select sl from lines where spmc = 'c'"), QString("4"));
        model.revertRow();
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString("1"));
        QCOMPARE(stored("select sl from lines where spmc = 'a'"), QString("1"));
    }

    void followsTheDataSetsRowsAndFields()
    {
        db.execute("insert into lines (spmc) values ('a'), ('b')");
        DataSet ds("qcx", &db);
        // Built before the DataSet has a statement, so the model must pick up fields and rows when
        // it opens.
        DataSetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.columnCount(), 0);
        ds.setSql("select spmc, sl from lines order by iid");
        ds.open();
        QCOMPARE(model.columnCount(), 2);                        // every field without configured columns
        QCOMPARE(model.rowCount(), 2);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        ds.last();
        // The new row goes in before the current one: with 'b' current at row 1, it takes index 1
        // and 'b' moves to 2.
        ds.insert();
        QCOMPARE(inserted.size(), 1);
        // Argument 1 of rowsInserted is the first new row.
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
        ds.cancel();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("b"));
        // The true asks for descending order, which puts 'b' ahead of 'a'.
        ds.setOrder({"spmc"}, true);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QString("b"));
        ds.close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
