#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/ddl.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

using Kind = Schema::Kind;

namespace {

const QList<Schema::Table> tables{{"slips", Schema::Store::Shared,
                                   {{"iid", Kind::AutoId, {}}, {"xsdh", Kind::Text, {}},
                                    {"khmc", Kind::Text, {}}, {"je", Kind::Number, {}},
                                    {"sfxz", Kind::Boolean, {}}},
                                   {{"xsdh"}}}};

constexpr int Slips = 23;
constexpr int Page = 5;

QString number(int i)
{
    return QString("CK%1").arg(i, 4, 10, QChar('0'));
}

// The amount of slip i: every sum is a whole number, exact on both backends.
double amount(int i)
{
    return 10 * i + (i % 3);
}

double amounts(int from, int to)
{
    double total = 0;
    for (int i = from; i <= to; ++i)
        total += amount(i);
    return total;
}

QStringList numbersWalked(DataSet &data)
{
    QStringList walked;
    for (data.first(); !data.eof(); data.next())
        walked.append(data.text("xsdh"));
    return walked;
}

QStringList numbersFrom(int from, int to)
{
    QStringList numbers;
    for (int i = from; i <= to; ++i)
        numbers.append(number(i));
    return numbers;
}

} // namespace

// A list longer than its first page: what is read at open, what reads on,
// and that everything that walks, sums, sorts or exports sees every row.
class TestDataSetPaging : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    Connection db{"tst_datasetpaging"};

    // Slips 1..Slips, the first page of them read; `where` narrows them.
    void openSlips(DataSet &data, const QString &where = {})
    {
        data.setPageRows(Page);
        data.setSql("select * from slips where 1=1 " + where + " order by xsdh");
        data.open();
    }

private slots:
    void initTestCase() { Schema::define(tables); }

    void init()
    {
        TestDb::openFreshShared(db, dir.path());
        Ddl::ensureStore(db, tables, 1);
        Transaction transaction(db);
        // Stored out of their order: the statement's order decides the pages.
        for (int i = Slips; i >= 1; --i)
            db.execute("insert into slips (xsdh, khmc, je) values (:xsdh, :khmc, :je)",
                       {{"xsdh", number(i)}, {"khmc", i % 2 ? QStringLiteral("张三") : QStringLiteral("李四")},
                        {"je", amount(i)}});
        transaction.commit();
    }

    void cleanup() { db.close(); }

    void openReadsTheFirstPageAndTheTotalsComeFromTheDatabase()
    {
        DataSet data("q", &db);
        openSlips(data);
        QCOMPARE(data.fetchedCount(), Page);
        QVERIFY(data.hasMore());
        QCOMPARE(data.text("xsdh"), number(1));
        QCOMPARE(data.countAll(), Slips);
        QCOMPARE(data.sum("je"), amounts(1, Slips));
        QCOMPARE(data.fetchedCount(), Page);

        // The same with a narrowing filter: the totals are of the filter.
        openSlips(data, "and khmc= :khmc");
        data.setParam("khmc", QStringLiteral("张三"));
        data.open();
        double odd = 0;
        for (int i = 1; i <= Slips; i += 2)
            odd += amount(i);
        QCOMPARE(data.countAll(), (Slips + 1) / 2);
        QCOMPARE(data.sum("je"), odd);
        QCOMPARE(data.fetchedCount(), Page);
        QCOMPARE(data.recordCount(), (Slips + 1) / 2);
        QVERIFY(!data.hasMore());
        QCOMPARE(data.sum("je"), odd);
    }

    // Every way of going through the rows reaches the last one, each once, in order.
    void walkingReadsOnThroughEveryRow_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"next", "recordCount", "value", "locate", "last", "order", "ticks", "moveTo"})
            QTest::newRow(how) << how;
    }

    void walkingReadsOnThroughEveryRow()
    {
        QFETCH(QString, how);
        DataSet data("q", &db);
        data.setLocalFields({"sfxz"});
        openSlips(data);
        if (how == "next") {
            QCOMPARE(numbersWalked(data), numbersFrom(1, Slips));
        } else if (how == "recordCount") {
            QCOMPARE(data.recordCount(), Slips);
        } else if (how == "value") {
            QCOMPARE(data.value(Slips - 1, "xsdh").toString(), number(Slips));
            QVERIFY(data.value(Slips, "xsdh").isNull());
        } else if (how == "locate") {
            QVERIFY(data.locate("xsdh", number(17)));
            QCOMPARE(data.row(), 16);
            QVERIFY(!data.locate("xsdh", "CK9999"));
        } else if (how == "last") {
            data.last();
            QCOMPARE(data.text("xsdh"), number(Slips));
        } else if (how == "order") {
            data.setOrder({"je"}, true);
            QCOMPARE(data.recordCount(), Slips);
            QCOMPARE(data.value(0, "xsdh").toString(), number(Slips));
            QCOMPARE(data.value(Slips - 1, "xsdh").toString(), number(1));
        } else if (how == "ticks") {
            data.setLocalValues("sfxz", true);
            int ticked = 0;
            for (data.first(); !data.eof(); data.next())
                ticked += data.boolean("sfxz");
            QCOMPARE(ticked, Slips);
        } else if (how == "moveTo") {
            data.moveTo(12);
            QCOMPARE(data.text("xsdh"), number(13));
            QVERIFY(data.fetchedCount() < Slips);
        }
        QCOMPARE(data.fetchedCount(), how == "moveTo" ? data.fetchedCount() : Slips);
        QVERIFY(how == "moveTo" || !data.hasMore());
    }

    // A local field set for every row reaches the rows read later without
    // reading them first; what the table holds of it shows nowhere, a row
    // changed after it keeps its own value, and a new statement drops it.
    void aLocalValueForEveryRowReachesTheRowsReadLater()
    {
        db.execute("update slips set sfxz = :t", {{"t", true}});
        DataSet data("q", &db);
        data.setLocalFields({"sfxz"});
        openSlips(data);
        data.setLocalValues("sfxz", false);
        data.setLocalValues("sfxz", true);
        QCOMPARE(data.fetchedCount(), Page);
        data.moveTo(1);
        data.edit();
        data.setValue("sfxz", false);
        data.post();
        QStringList ticked;
        for (data.first(); !data.eof(); data.next())
            if (data.boolean("sfxz"))
                ticked.append(data.text("xsdh"));
        QStringList expected = numbersFrom(1, Slips);
        expected.removeAll(number(2));
        QCOMPARE(ticked, expected);

        openSlips(data);
        data.setLocalValues("sfxz", false);
        openSlips(data);
        QVERIFY(data.value(Slips - 1, "sfxz").toBool());
    }

    // A row deleted from the pages read leaves the next page where it was.
    void aDeletedRowShiftsNothingOfTheNextPage()
    {
        DataSet data("q", &db);
        openSlips(data);
        data.moveTo(2);
        data.remove();
        QStringList expected = numbersFrom(1, Slips);
        expected.removeAll(number(3));
        QCOMPARE(numbersWalked(data), expected);
        QCOMPARE(data.sum("je"), amounts(1, Slips) - amount(3));
    }

    // A new row is added after every row is read, so that it is not read twice.
    void appendReadsEveryRowFirst()
    {
        DataSet data("q", &db);
        openSlips(data);
        data.append();
        data.setValue("xsdh", "CK9000");
        data.setValue("je", 1.0);
        data.post();
        QCOMPARE(data.recordCount(), Slips + 1);
        QCOMPARE(data.value(Slips, "xsdh").toString(), QString("CK9000"));
    }

    void withoutPagesEveryRowIsReadAtOpen()
    {
        DataSet data("q", &db);
        data.setSql("select * from slips order by xsdh");
        data.open();
        QCOMPARE(data.fetchedCount(), Slips);
        QVERIFY(!data.hasMore());
    }

    // The model shows the rows read and reads on as a view asks.
    void theModelReadsOnAsTheViewAsks()
    {
        DataSet data("q", &db);
        openSlips(data);
        DataSetModel model(&data);
        QCOMPARE(model.rowCount(), Page);
        QVERIFY(model.canFetchMore({}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.fetchMore({});
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), Page);
        QCOMPARE(model.rowCount(), data.fetchedCount());
        QVERIFY(model.rowCount() > Page);
        QCOMPARE(model.data(model.index(model.rowCount() - 1, 1)).toString(), number(model.rowCount()));
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), Slips);
    }

    // The grid's footers are right before the rows are read; an export, a
    // title click and the grid's rows all reach the last row.
    void theGridFootsExportsAndSortsEveryRow()
    {
        DataSet data("q", &db);
        DataGrid grid;
        grid.setColumns({{.field = "xsdh", .title = "单号", .footer = DataGrid::Footer::Count},
                         {.field = "je", .title = "金额", .displayFormat = "0.00", .footer = DataGrid::Footer::Sum}});
        grid.setDataSet(&data);
        grid.resize(400, 200);
        grid.show();
        openSlips(data);
        QCOMPARE(grid.footerText(0), QString::number(Slips));
        QCOMPARE(grid.footerText(1), QString::number(amounts(1, Slips), 'f', 2));
        QVERIFY(data.fetchedCount() < Slips);

        const QString file = dir.filePath("slips.csv");
        WriteGridFile(grid, file, GridFileFormat::Csv);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(written.readAll());
        QCOMPARE(text.count("CK"), Slips);
        QVERIFY(text.contains(number(Slips)));

        openSlips(data);
        grid.sortByField("je", Qt::DescendingOrder);
        QCOMPARE(grid.model()->rowCount(), Slips);
        QCOMPARE(grid.cellText(0, 0), number(Slips));
        QCOMPARE(grid.footerText(1), QString::number(amounts(1, Slips), 'f', 2));
    }
};

CHENGHE_DB_TEST_MAIN(TestDataSetPaging)
#include "tst_datasetpaging.moc"
