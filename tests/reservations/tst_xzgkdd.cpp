/*
 * Drives the reservation editor through its widgets, as an operator would, and checks what ends up
 * in the working tables, the stored tables and the fields on screen. A test builds a Shop first
 * and an editor after it, types through the helpers, usually presses BitBtn6 to save, and compares
 * rows and texts. Dialogs are answered by a ScriptedResponder, which has to exist before the
 * action that raises them. Behaviour shared with the slip editor runs twice through EitherEditor,
 * once per editor. Saving against other PCs is tried with second connections, on real threads in
 * race().
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "errorof.h"
#include "otherpc.h"
#include "masterdata/dckcxx.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "reservationeditor.h"
#include "reservations/reservationstore.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"
#include "tests/slips/sliptest.h"
#include "documents/docstore.h"
#include "slips/xzgk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <latch>
#include <thread>

using namespace SlipTest;
using namespace EditorDriver;
using namespace ReservationTest;

// Lets a Leaving value travel in a QVariant, which is how addColumn and QFETCH pass a test row's
// columns. The macro specialises a Qt template, so it has to stand outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(EditorDriver::Leaving)

namespace {

// The number a new editor shows while nothing is stored under it. Once it is taken, the tests
// expect the last digit to count on, to DD2605100010002 and then DD2605100010003.
const QString FirstNumber = "DD2605100010001";

// 演出套装: three goods at 10, 20 and 30 a day.
void addThreeGoodsCategory()
{
    // The header and the goods rows below are tied by the same ddbh and the same khmc, so both
    // have to be changed together. The name is also what the tests pick in ComboBox2.
    insert("dd_hzb", {{"ddbh", "DD2605010010003"}, {"khbh", QStringLiteral("演出套装")},
                      {"khmc", QStringLiteral("演出套装")}});
    const struct
    {
        const char *code;
        const char *name;
        double rent;
    } goods[] = {{"80001", "上衣", 10}, {"80002", "裤子", 20}, {"80003", "帽子", 30}};
    // The goods go in by ascending code and price, and the category test relies on that order: for
    // two days it expects the amounts 20, 40 and 60 in the first three lines.
    for (const auto &g : goods)
        insert("dd_mxb", {{"ddbh", "DD2605010010003"}, {"khmc", QStringLiteral("演出套装")}, {"spbh", g.code},
                          {"spmc", QString::fromUtf8(g.name)}, {"dw", QStringLiteral("件")}, {"dj", g.rent}});
}

// The connection the stored tables are read and altered through; it stays the data module's own.
// race() opens its extra connections like this one, so rows committed there can be counted here.
Connection &shared()
{
    return dbhouse->adoconn;
}

// The condition is pasted into the statement as it is, so it must be a complete SQL expression
// with its own quotes. Without one, 1=1 counts the whole table, which is how a test shows that
// nothing at all was stored.
int storedCount(const QString &table, const QString &condition = "1=1")
{
    return shared().scalar("select count(*) from " + table + " where " + condition).toInt();
}

// Brings a database value to the form the expectations are written in: a date reads 2026-05-10,
// and a quantity that was never filled in reads as the empty string, so blank rows can be compared
// like filled ones.
QString text(const QVariant &value)
{
    return DataSet::textOf(value);
}

// 李四 reserves two goods from 总仓 for 3 days with a deposit of 100 and one fee.
void writeReservation(TFormxzckdd &f)
{
    // The code is entered with Enter and not just set, because setting the text of Edit21 looks
    // nothing up; the customer's name, which a save requires, comes from that lookup.
    typeAndEnter(f.Edit21, "ls");
    f.Edit23->setText("3");
    // 李四 is no member, so a deposit of 0 would make the save ask a question first. The 100 keeps
    // the tests that use this helper free of that dialog.
    f.edjje->setText("100");
    // The amount is not given, since the program works it out from quantity, price and days: 2 ×
    // 12.5 × 3 = 75 here and 1 × 20 × 3 = 60 in the next line.
    typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
    typeLine(1, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
    typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 50}});
}

// A reservation of 张三 as the editor hands it to the store: two lines of the
// given quantity at 10 a day, and a fee of 100.
ReservationRecord reservationOf(const QString &number, qlonglong loadedIid, double quantity)
{
    // The fields the header and both lines have in common. They are copied into each, so a change
    // here reaches the whole document.
    const QVariantMap customer{{"khbh", "K001"}, {"khmc", QStringLiteral("张三")}, {"czy", QStringLiteral("管理员")},
                               {"ckmc", QStringLiteral("总仓")}, {"drq", QDateTime(Today, QTime(0, 0))}};
    // loadedIid tells the store which stored header the caller had loaded. In the race both PCs
    // pass the same one, so the second to arrive no longer finds the reservation it loaded.
    ReservationRecord reservation{.number = number, .loadedIid = loadedIid, .document = {}};
    reservation.document.header = customer;
    // Totals of the two lines added below: a quantity of 3 gives 6 pieces and 60 in money. They
    // are worked out by hand because no editor is there to do it, and must follow if the number of
    // lines or the price changes.
    reservation.document.header.insert({{"sl", 2 * quantity}, {"je", 20 * quantity}});
    for (const char *goods : {"80001", "80002"}) {
        QVariantMap line = customer;
        // Inserting a map into a map adds its entries and replaces those with the same key, so the
        // line keeps the customer's fields. With one day at 10 the amount is simply 10 × quantity.
        line.insert({{"spbh", goods}, {"spmc", goods}, {"sl", quantity}, {"dj", 10}, {"ts", 1}, {"je", 10 * quantity}});
        reservation.document.lines.append(line);
    }
    reservation.document.fees = {{{"fymc", QStringLiteral("运费")}, {"je", 100}, {"bzsm", QString("")}}};
    return reservation;
}

// Two PCs, each on a connection of its own, released at the same moment; the
// message each was refused with, "" for the one that got through.
QStringList race(const std::function<void(Connection &)> &first, const std::function<void(Connection &)> &second)
{
    // Counts the calls so that connection names stay distinct within the process: the third call
    // uses pc3_0 and pc3_1. It is a plain int because race() is called from the test's own thread.
    static int serial = 0;
    const int round = ++serial;
    // Both threads count down and wait here after their connection is open. Without it, the time
    // taken to connect would decide who goes first and the two actions might never overlap.
    std::latch start(2);
    // One slot per thread, filled in advance so that neither thread changes the list's size. They
    // are read after both joins, and a slot left empty means that PC got through.
    QStringList refusals(2);
    const auto pc = [&](int which, const std::function<void(Connection &)> &act) {
        // which and act are parameters of pc and are gone when it returns, while the thread runs
        // on, so they are captured by value. The latch, the list and the round belong to race()
        // and outlive the threads because of the joins below.
        return std::thread([&, which, act] {
            try {
                // Created inside the thread that uses it, as Qt ties a database connection to the
                // thread that opened it. It is also destroyed there, at the end of the try block.
                Connection db(QString("pc%1_%2").arg(round).arg(which));
                db.openLike(dbhouse->adoconn);
                start.arrive_and_wait();
                // The action may refuse by throwing an AppError, whose message is kept. It must
                // let no other exception out, since one that leaves a thread's function ends the
                // whole program.
                act(db);
            } catch (const AppError &error) {
                refusals[which] = error.message();
            }
        });
    };
    std::thread a = pc(0, first), b = pc(1, second);
    // Both joins must come before the return: the threads still write into refusals and hold
    // references to locals of this function.
    a.join();
    b.join();
    return refusals;
}

// A line typed in the grid: name, quantity, price, days, each cell left with Tab.
void typeGridLine(DataGrid *grid, int row, const QString &name, const QString &quantity, const QString &price,
                  const QString &days)
{
    // A list and not a map, because its order is the order of typing, from the name to the days.
    // The amount is missing on purpose: it follows from the other three, as in 2 × 15 × 3 = 90.
    const QList<QPair<QString, QString>> cells = {{"spmc", name}, {"sl", quantity}, {"dj", price}, {"ts", days}};
    for (const auto &[field, text] : cells) {
        typeCell(grid, row, field, text);
        // Tab leaves the cell and so commits what was typed. Without it, the text would still sit
        // in the cell's editor when the next cell is opened.
        pressInGrid(Qt::Key_Tab);
    }
}

// The reservation or the slip editor, open while this lives: what the two
// share is tried on each.
struct EitherEditor
{
    // One of the two pointers is filled and the other stays null, depending on the constructor's
    // argument. The filled one owns the window for as long as this object lives.
    std::unique_ptr<ReservationEditor> reservation;
    std::unique_ptr<SlipTest::Editor> slip;
    // Points into whichever editor was made and owns nothing. It has to stay declared after the
    // two owners, because members are initialised in order of declaration and this one is taken
    // from them.
    RentalEditor *form;

    // The two forms are different classes, and a conditional expression needs one common type.
    // Casting the first branch to RentalEditor lets the second convert to it, and the tests then
    // work on that base alone.
    explicit EitherEditor(bool ofReservation)
        : reservation(ofReservation ? std::make_unique<ReservationEditor>() : nullptr)
        , slip(ofReservation ? nullptr : std::make_unique<SlipTest::Editor>())
        , form(ofReservation ? static_cast<RentalEditor *>(&reservation->form) : &slip->form)
    {
    }
};

// Rows for the tests that run once per editor. Qt Test looks for a function named after the test
// with _data added, so each of those tests has a one-line function that calls this one.
void bothEditors_data()
{
    QTest::addColumn<bool>("reservation");
    QTest::newRow("reservation") << true;
    QTest::newRow("slip") << false;
}

}

// Qt Test runs the private slots one by one, and those ending in _data supply the rows for the
// slot they are named after. Shop is declared before the editor in these tests, so at the end of
// the scope the editor is destroyed first, while the shop still exists.
class TestXzgkdd : public QObject
{
    Q_OBJECT

private slots:
    // ---- Form, working tables, resets ---------------------------------------

    void aNewReservationIsNumberedAndPaddedWithBlankRows_data()
    {
        QTest::addColumn<QString>("operatorsWarehouse");
        QTest::addColumn<QString>("selected");
        QTest::newRow("among the warehouses") << QStringLiteral("总仓") << QStringLiteral("总仓");
        // A warehouse the list does not contain leaves the selection empty and is not added: the
        // list is expected to hold two entries in both rows.
        QTest::newRow("not among them") << QStringLiteral("旧仓") << QString();
    }

    void aNewReservationIsNumberedAndPaddedWithBlankRows()
    {
        QFETCH(QString, operatorsWarehouse);
        QFETCH(QString, selected);
        Shop shop;
        // Set before the editor is built, because the warehouse is already selected when the new
        // form is checked.
        Settings->str_ckmc = operatorsWarehouse;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;

        QCOMPARE(f.windowTitle(), QStringLiteral("编辑客户产品预定管理"));
        QCOMPARE(f.size(), QSize(1352, 647));
        QCOMPARE(f.BitBtn4->text(), QStringLiteral("重填预定单"));
        QCOMPARE(f.BitBtn5->text(), QStringLiteral("打印预览"));
        QCOMPARE(f.BitBtn6->text(), QStringLiteral("保存整张预定单"));
        QCOMPARE(f.BitBtn8->text(), QStringLiteral("报表设计"));
        QCOMPARE(f.BitBtn9->text(), QStringLiteral("返回"));
        QCOMPARE(f.Edit2->text(), FirstNumber);
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.eksrq->text(), QString("2026-05-10"));
        // A new reservation runs for one day, from today to tomorrow.
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        for (QLineEdit *amount : {f.Edit24, f.eyhje, f.eyhhje, f.Edit25, f.Edit26, f.Edit27, f.edjje, f.eye})
            QCOMPARE(amount->text(), QString("0"));
        // The discount is counted in tenths of the price, so 10 means the full price and 8.5 means
        // 85 percent of it.
        QCOMPARE(f.ezk->text(), QString("10"));
        QVERIFY(!f.edjje->isReadOnly());               // the deposit is typed
        QCOMPARE(f.esffy->text(), QString());
        QCOMPARE(f.cbfydj->currentIndex(), -1);
        QCOMPARE(f.ComboBox1->currentText(), selected);
        QCOMPARE(f.ComboBox1->count(), 2);
        QCOMPARE(f.skfs, QStringLiteral("现金"));

        // The total is counted first and then the rows that are blank in the expected way. As both
        // give 100, no row is left that differs, for instance by carrying another number or an
        // amount.
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "xsdh = '" + FirstNumber
                                           + "' and spmc = '' and sl is null and je is null and ts is null "
                                             "and qx = 1 and sfzx = 0 and drq is null"),
                 100);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(count("x_qtfylsbdd", "djh = '" + FirstNumber + "' and fymc = '' and je is null"), 30);
        // The grids read from these data sets and not from the tables directly, so their record
        // counts are checked as well; a table refilled without a refresh would show up here.
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QCOMPARE(dbhouse->qqtls->recordCount(), 30);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 100);
        // The slip editor's working tables are not this editor's.
        QCOMPARE(count("dd_ckmxbls"), 0);
    }

    // 重填预定单 after a reservation of this number was stored: the next number,
    // the working copy thrown away, the days kept, the end tomorrow again.
    void refillingTakesTheNextNumberAndKeepsTheDays()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        typeAndEnter(f.Edit21, "ls");
        // These three are plain members of the form with no field on screen here, so a reset can
        // easily miss them. They get odd values first to show that the button puts them back.
        f.ddbh = "X";
        f.htbh = "Y";
        f.skfs = QStringLiteral("转账");
        // Entering the days moves the end: five days from 2026-05-10 give 2026-05-15. The text
        // gets a time with it, unlike the plain date that a reset writes.
        typeAndEnter(f.Edit23, "5");
        QCOMPARE(f.ejsrq->text(), QString("2026-05-15 00:00:00"));
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        pressInGrid(Qt::Key_Tab);
        // Takes the number the editor is showing, so that the refill has a reason to move on to
        // the next one.
        insert("dd_ddhzb", {{"xsdh", FirstNumber}, {"khmc", QStringLiteral("别人")}});

        f.BitBtn4->click();
        QCOMPARE(f.Edit2->text(), QString("DD2605100010002"));
        QCOMPARE(f.Edit23->text(), QString("5"));
        // The end goes back to tomorrow although the days still say 5: the reset writes both dates
        // itself and does not derive the end from the days it keeps.
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.esffy->text(), QString());
        QCOMPARE(f.ddbh, QString());
        QCOMPARE(f.htbh, QString());
        QCOMPARE(f.skfs, QStringLiteral("现金"));
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        // Counts the rows that break the rule, so 0 means that the typed line is gone and that the
        // blank rows carry the new number.
        QCOMPARE(count("dd_ckmxblsdd", "spmc <> '' or xsdh <> 'DD2605100010002'"), 0);
    }

    // A caller presetting the total or the discount starts the money chain as
    // the data module's totals do; presetting a list's text starts nothing.
    void presetFieldsStartTheChainListsDoNot()
    {
        Shop shop;
        addCategories();
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.esffy->setText(QStringLiteral("是"));
        // The rate is a fraction, not a percentage, and is set before the total so that the
        // total's change already finds it: 100 × 0.06 = 6, hence 106 with tax.
        f.Edit25->setText("0.06");
        f.Edit24->setText("100");
        QCOMPARE(f.eyhhje->text(), QString("100"));
        QCOMPARE(f.Edit27->text(), QString("106"));
        // A change of discount runs through the whole chain again: 100 × 0.9 = 90, the tax on it
        // is 5.4, and together they make 95.4.
        f.ezk->setText("9");
        QCOMPARE(f.eyhhje->text(), QString("90"));
        QCOMPARE(f.Edit26->text(), QString("5.4"));
        QCOMPARE(f.Edit27->text(), QString("95.4"));
        f.edjje->setText("50");                         // the deposit is outside the chain
        QCOMPARE(f.Edit27->text(), QString("95.4"));

        // A marker in the phone field: it would be overwritten if presetting the person in
        // ComboBox4 set off a lookup.
        f.Edit17->setText("13900009999");
        // Created before the presets, so that a dialog raised by one of them is recorded and fails
        // the count at the end.
        ScriptedResponder responder;
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit21->setText("K002");
        f.Edit3->setText(QStringLiteral("李四"));
        // The category exists, as addCategories() has inserted it. That the lines stay blank
        // therefore shows that setting the text does not load it, while picking it from the list
        // does.
        f.ComboBox2->setEditText(QStringLiteral("婚礼套装"));
        QCOMPARE(f.Edit17->text(), QString("13900009999"));
        QCOMPARE(count("dd_ckmxblsdd", "spmc <> ''"), 0);
        QCOMPARE(responder.requests.size(), 0);
    }

    // ---- Lines and fees -----------------------------------------------------

    // The data module totals the reservation's working tables into this
    // editor, not into a slip editor open at the same time.
    void linesAndFeesMakeThisEditorsTotal()
    {
        Shop shop;
        TFormxzck slip;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        // A marker, not a real total. It still has to read 7 after each change in the reservation,
        // or the totals would have gone to the wrong window.
        slip.Edit24->setText("7");
        typeGridLine(f.DBGrid1, 0, QStringLiteral("上衣"), "2", "15", "3");
        QCOMPARE(line(0, "je"), QString("90"));
        QCOMPARE(f.Edit24->text(), QString("90"));
        backTo(f);
        f.pg1->setCurrentWidget(f.TabSheet2);
        typeCell(f.DBGridEh1, 0, "fymc", QStringLiteral("运费"));
        pressInGrid(Qt::Key_Tab);
        typeCell(f.DBGridEh1, 0, "je", "12.5");
        pressInGrid(Qt::Key_Tab);
        // The fee is added to the line's amount: 90 + 12.5 = 102.5.
        QCOMPARE(f.Edit24->text(), QString("102.5"));
        QCOMPARE(slip.Edit24->text(), QString("7"));

        // A fee deleted: asked first, then the total drops by its amount.
        f.DBGridEh1->setCurrentCell(0, "je");
        {
            ScriptedResponder responder;
            // One answer is enough for the two dialogs that follow, because the first is a
            // question and the second a message that takes none.
            responder.answer(true);
            f.N9->trigger();
            QCOMPARE(responder.texts(), (QStringList{QStringLiteral("您确定要删除你选择的这条记录吗"),
                                                     QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！")}));
        }
        // The deleted row is not replaced by a blank one, so 30 rows become 29, and the cursor
        // stays on the first.
        QCOMPARE(count("x_qtfylsbdd"), 29);
        QCOMPARE(dbhouse->qqtls->row(), 0);
        QCOMPARE(f.Edit24->text(), QString("90"));
        QCOMPARE(slip.Edit24->text(), QString("7"));
    }

    // A refused cell is never left on a page not shown: however the operator
    // leaves it, the refusal is told once, naming the fees' 金额 as theirs,
    // its page comes to the front and the cursor back into it, so that what
    // is typed next goes where it is seen, and 保存 stores it as that page's.
    void aRefusedCellComesBackWithItsPage_data()
    {
        QTest::addColumn<bool>("reservation");
        QTest::addColumn<bool>("onFees");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Leaving>("way");
        QTest::addColumn<bool>("realBox");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("storedFees");         // their amounts, after "15" typed and 保存
        QTest::addColumn<QStringList>("storedQuantities");   // of the lines
        const QString feeNoNumber = QStringLiteral("其他费用的金额不是有效的数字！");
        // What 保存 should leave after "15" is typed into the refused cell. A refused fee becomes a
        // fee of 15 beside a line of 2 pieces. A refused quantity becomes 15, and then no fee is
        // stored, because the fee has a name but no amount.
        const QStringList fee15{"15"}, noFee, quantity2{"2"}, quantity15{"15"};
        for (const bool reservation : {true, false}) {
            const char *editor = reservation ? "reservation" : "slip";
            QTest::addRow("%s, fee 金额 abc, the lines' tab", editor)
                << reservation << true << "je" << "abc" << Leaving::OtherTab << false << feeNoNumber << fee15 << quantity2;
            QTest::addRow("%s, fee 金额 abc, the lines' tab, a real box", editor)
                << reservation << true << "je" << "abc" << Leaving::OtherTab << true << feeNoNumber << fee15 << quantity2;
            QTest::addRow("%s, fee 金额 -5, the lines' tab, then a line's cell", editor)
                << reservation << true << "je" << "-5" << Leaving::OtherTabThenACell << false
                << QStringLiteral("其他费用的金额不能小于0！") << fee15 << quantity2;
            QTest::addRow("%s, fee 金额 abc, Tab", editor)
                << reservation << true << "je" << "abc" << Leaving::TabKey << false << feeNoNumber << fee15 << quantity2;
            // 1e15 reads as a number, so the refusal comes from the upper limit and not from the
            // format check that "abc" runs into.
            QTest::addRow("%s, fee 金额 1e15, Enter", editor)
                << reservation << true << "je" << "1e15" << Leaving::EnterKey << false
                << QStringLiteral("其他费用的金额不能大于100000000！") << fee15 << quantity2;
            QTest::addRow("%s, line 数量 -5, the fees' tab", editor)
                << reservation << false << "sl" << "-5" << Leaving::OtherTab << false << QStringLiteral("数量不能小于0！")
                << noFee << quantity15;
            // The line's own 金额, which its post computes again.
            QTest::addRow("%s, line 金额 abc, the fees' tab, then a fee's cell", editor)
                << reservation << false << "je" << "abc" << Leaving::OtherTabThenACell << false
                << QStringLiteral("金额不是有效的数字！") << noFee << quantity2;
        }
    }

    void aRefusedCellComesBackWithItsPage()
    {
        QFETCH(bool, reservation);
        QFETCH(bool, onFees);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(Leaving, way);
        QFETCH(bool, realBox);
        QFETCH(QString, told);
        QFETCH(QStringList, storedFees);
        QFETCH(QStringList, storedQuantities);
        Shop shop;
        EitherEditor editor(reservation);
        RentalEditor *f = editor.form;
        typeAndEnter(f->Edit21, "ls");
        typeGridLine(f->DBGrid1, 0, QStringLiteral("上衣"), "2", "10", "1");
        backTo(*f);
        f->pg1->setCurrentWidget(f->TabSheet2);
        // The fee gets its name and no amount yet. In the rows that refuse a fee's cell, the
        // amount typed later is what makes it worth storing.
        typeCell(f->DBGridEh1, 0, "fymc", QStringLiteral("运费"));
        pressInGrid(Qt::Key_Tab);
        // From here on the test speaks of the grid and its page in general; the row decides
        // whether the fees or the lines are meant. Both pages already hold a good row, so the
        // refused cell is the one thing wrong.
        DataGrid *grid = onFees ? f->DBGridEh1 : f->DBGrid1;
        QWidget *page = onFees ? f->TabSheet2 : f->TabSheet1;
        backTo(*f);
        f->pg1->setCurrentWidget(page);

        ScriptedResponder responder;
        // With a real box the message takes the focus away from the editor, so the window has to
        // become active again before the cell can be returned to.
        responder.messagesTakeTheFocus = realBox;
        typeCell(grid, 0, field, typed);
        leaveCell(*f, way);
        // The QTRY forms keep the event loop running while they wait, because the refusal and the
        // return to the cell may come after leaveCell() has finished.
        QTRY_COMPARE(responder.texts(), QStringList{told});
        QTRY_VERIFY(f->isActiveWindow());
        QCOMPARE(f->pg1->currentWidget(), page);
        // The tab bar is checked apart from the page shown, since the operator reads from the tab
        // which page is in front, and the two must agree.
        QCOMPARE(f->pg1->tabBar()->currentIndex(), f->pg1->indexOf(page));
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, grid->columnOf(field)));
        auto *cell = qobject_cast<QLineEdit *>(focused());
        QVERIFY(cell && grid->isAncestorOf(cell));
        // The refused text is selected in full, so the next key replaces it: typing 15 over "abc"
        // gives 15 and not abc15.
        QCOMPARE(cell->selectedText(), typed);
        // Gives a refusal that is still queued the chance to appear, so that the comparison after
        // it can catch a second message.
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList{told});      // told once, not again by the click there

        typeText(cell, "15");
        QVERIFY(cell->isVisible());
        // 李四 is no member and no deposit was typed, so the reservation editor asks before saving.
        // The slip editor does not ask, and an answer prepared for it would stay unused.
        if (reservation)
            responder.answer(true);   // saved without a deposit
        // A mouse click at the button while the cell is still open, so saving has to take the
        // typed 15 out of the cell first. Nothing in the test commits it beforehand.
        QTest::mouseClick(f->BitBtn6, Qt::LeftButton);
        QCOMPARE(responder.texts().count(told), 1);
        QCOMPARE(responder.unanswered, 0);
        const QString fees = reservation ? "x_qtfybdd" : "x_qtfyb";
        const QString lines = reservation ? "dd_ddmxb" : "dd_ckmxb";
        QCOMPARE(column(read(shared(), "select je from " + fees + " order by iid"), "je"), storedFees);
        QCOMPARE(column(read(shared(), "select sl from " + lines + " order by iid"), "sl"), storedQuantities);
    }

    // The stock-row lookup fills the line from the goods and the header's days.
    void theGoodsLookupFillsTheLine()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.Edit23->setText("2");
        // The first function acts on the lookup once it is open, the second does what opens it.
        // They are passed in this order because the lookup is modal, so pressing Enter does not
        // return until it is closed.
        QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &dialog) { chooseStockRow(dialog, "80002", QStringLiteral("总仓")); },
                          [&] {
                              // 8000 is only the beginning of a code, so Enter opens the lookup,
                              // and the chosen 80002 replaces what was typed.
                              typeCell(f.DBGrid1, 0, "spbh", "8000");
                              pressInGrid(Qt::Key_Return);
                          }));
        const QStringList filled = {line(0, "spbh"), line(0, "spmc"), line(0, "ph"), line(0, "sl"), line(0, "dj"),
                                    line(0, "ts"), line(0, "je")};
        // One piece at 20 for the header's 2 days makes 40. The quantity starts at 1, and the
        // cursor lands on it, ready to be changed.
        QCOMPARE(filled, (QStringList{"80002", QStringLiteral("裤子"), QStringLiteral("服装"), "1", "20", "2", "40"}));
        QCOMPARE(f.DBGrid1->currentField(), QString("sl"));
        QCOMPARE(f.Edit24->text(), QString("40"));
    }

    // ---- Rental category ----------------------------------------------------

    // The lines become the category's goods; a member keeps the discount, the
    // discount amount and the deposit; the fees stay and count in the total.
    void aRentalCategoryBecomesTheLines()
    {
        Shop shop;
        addThreeGoodsCategory();
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        typeAndEnter(f.Edit21, "zs");                    // member, 8.5 tenths
        QCOMPARE(f.ezk->text(), QString("8.5"));
        // From here on the header is filled with values that differ from a fresh form. Picking the
        // category must put back the date, the warehouse, the person and the tax rate, and must
        // keep the discount amount, the deposit, the days and the project name.
        f.Edit1->setText("2026-05-01");
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(QStringLiteral("分仓")));
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit25->setText("0.1");
        f.eyhje->setText("5");
        f.edjje->setText("200");
        f.Edit23->setText("2");
        f.Edit22->setText(QStringLiteral("周年演出"));
        backTo(f);
        f.pg1->setCurrentWidget(f.TabSheet2);
        typeCell(f.DBGridEh1, 0, "je", "100");
        pressInGrid(Qt::Key_Tab);

        ScriptedResponder responder;
        pick(f.ComboBox2, QStringLiteral("演出套装"));
        QCOMPARE(responder.requests.size(), 0);          // no line was typed
        const QList<QVariantMap> lines = working("dd_ckmxblsdd");
        // Three goods and 70 blank rows after them; a category does not fill up to the 100 rows of
        // a new reservation.
        QCOMPARE(lines.size(), 73);
        QCOMPARE(column(lines, "spbh").mid(0, 4), (QStringList{"80001", "80002", "80003", ""}));
        QCOMPARE(column(lines, "sl").mid(0, 4), (QStringList{"1", "1", "1", ""}));
        QCOMPARE(column(lines, "je").mid(0, 3), (QStringList{"20", "40", "60"}));
        QCOMPARE(count("dd_ckmxblsdd", "xsdh = '" + FirstNumber + "'"), 73);
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.Edit25->text(), QString("0"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(f.ComboBox4->currentText(), QString());
        QCOMPARE(f.cbfydj->currentText(), QStringLiteral("金卡"));   // the customer's, not reset
        // The lines give 20 + 40 + 60 = 120, and the fee typed before the pick adds its 100.
        QCOMPARE(f.Edit24->text(), QString("220"));      // lines and the fee
        QCOMPARE(f.esffy->text(), QStringLiteral("是"));
        QCOMPARE(f.ezk->text(), QString("8.5"));
        QCOMPARE(f.eyhje->text(), QString("5"));
        QCOMPARE(f.eyhhje->text(), QString("182.75"));   // (220 − 5) × 0.85
        QCOMPARE(f.edjje->text(), QString("200"));
        QCOMPARE(f.eye->text(), QString("300"));
        QCOMPARE(f.Edit22->text(), QStringLiteral("周年演出"));
        QCOMPARE(f.Edit23->text(), QString("2"));
        QCOMPARE(count("x_qtfylsbdd", "je = 100"), 1);
    }

    // A member's grade and discount are the customer's: picking a category
    // keeps them on screen, in the stored header and in its lines.
    void aMemberKeepsTheGradeThroughTheCategory_data() { bothEditors_data(); }

    void aMemberKeepsTheGradeThroughTheCategory()
    {
        QFETCH(bool, reservation);
        Shop shop;
        addCategories();
        EitherEditor editor(reservation);
        RentalEditor *f = editor.form;
        typeAndEnter(f->Edit21, "zs");                   // member, 金卡, 8.5 tenths, balance 300
        f->edjje->setText("50");

        ScriptedResponder responder;
        pick(f->ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(f->esffy->text(), QStringLiteral("是"));
        QCOMPARE(f->cbfydj->currentText(), QStringLiteral("金卡"));
        QCOMPARE(f->ezk->text(), QString("8.5"));
        QCOMPARE(f->eye->text(), QString("300"));
        QCOMPARE(f->ComboBox1->currentText(), QStringLiteral("总仓"));

        backTo(*f);
        f->BitBtn6->click();
        const QString header = reservation ? "dd_ddhzb" : "dd_ckhzb";
        const QString lines = reservation ? "dd_ddmxb" : "dd_ckmxb";
        // Exactly one header is stored, so the statements below can read its fields without naming
        // a number.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from " + header).toInt(), 1);
        QCOMPARE(dbhouse->adoconn.scalar("select fydj from " + header).toString(), QStringLiteral("金卡"));
        QCOMPARE(dbhouse->adoconn.scalar("select zk from " + header).toDouble(), 8.5);
        QCOMPARE(dbhouse->adoconn.scalar("select sffy from " + header).toString(), QStringLiteral("是"));
        // Checked first, because the count of lines with another grade would also be 0 if no line
        // had been stored.
        QVERIFY(dbhouse->adoconn.scalar("select count(*) from " + lines).toInt() > 0);
        if (reservation)
            QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ddmxb where fydj <> '金卡'").toInt(), 0);
    }

    // A load that fails on the shared database leaves the typed lines, in the
    // working table and in the grid; shared by the slip and the reservation editor.
    void aFailedCategoryLoadKeepsTheLines_data() { bothEditors_data(); }

    void aFailedCategoryLoadKeepsTheLines()
    {
        QFETCH(bool, reservation);
        Shop shop;
        addCategories();
        EitherEditor editor(reservation);
        RentalEditor *f = editor.form;
        const QString table = f->kind().lines.table;
        typeAndEnter(f->Edit21, "ls");
        typeGridLine(f->DBGrid1, 0, QStringLiteral("自带道具"), "2", "10", "1");
        QCOMPARE(f->Edit24->text(), QString("20"));
        // Takes away the table that holds the categories' goods. The category can still be picked
        // from the list, and the failure comes when its lines are read.
        dbhouse->adoconn.execute("alter table dd_mxb rename to dd_mxb_away");

        ScriptedResponder responder;
        // A typed line makes the pick ask before it replaces anything. The answer is yes, so what
        // keeps the line afterwards is the failed load and not the operator's refusal.
        responder.answer(true);                          // replace the typed line
        pick(f->ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.requests.size(), 2);          // the question, then the failure
        QCOMPARE(responder.requests.last().kind, Dialogs::Kind::Message);
        // Still the 100 rows of a new document: neither emptied nor partly filled. The checks
        // below ask the same of the grid's data set and of the total, 2 × 10 × 1 = 20.
        QCOMPARE(count(table), 100);
        QCOMPARE(count(table, "spmc = '自带道具' and je = 20"), 1);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QCOMPARE(dbhouse->qckbd->value(0, "spmc").toString(), QStringLiteral("自带道具"));
        QCOMPARE(f->Edit24->text(), QString("20"));
    }

    // A category of more lines than a screen: the working lines are its goods
    // in their stored order (not by code) at their prices for the header's
    // days, then 70 blank lines; the grid walks them all, a line past the
    // first screen takes a quantity, and the total follows.
    void aLongCategoryBecomesTheLinesInItsOrder_data() { bothEditors_data(); }

    void aLongCategoryBecomesTheLinesInItsOrder()
    {
        QFETCH(bool, reservation);
        Shop shop;
        constexpr int Goods = 230;
        // Per price its amount for two days, as the editor rounds it.
        const QList<QPair<double, QString>> prices = {{12.5, "25"}, {7.333, "14.67"}, {3.005, "6.01"}, {20, "40"}};
        {
            // Header and goods are written in one transaction, so they become visible together at
            // the commit.
            Transaction transaction(shared());
            insert("dd_hzb", {{"ddbh", "DD2605010010009"}, {"khbh", QStringLiteral("长类别")},
                              {"khmc", QStringLiteral("长类别")}});
            // The codes count down from 90000 while the rows are inserted, so the order of
            // insertion is the reverse of the order by code. A load sorted by code would fail at
            // the very first line.
            for (int n = 0; n < Goods; ++n)
                insert("dd_mxb", {{"ddbh", "DD2605010010009"}, {"khmc", QStringLiteral("长类别")},
                                  {"spbh", QString::number(90000 - n)},
                                  {"spmc", n % 2 ? QStringLiteral("帽子") : QStringLiteral("上衣")},
                                  {"xhgg", QString("XL%1").arg(n)}, {"dw", QStringLiteral("件")},
                                  {"dj", prices.at(n % 4).first}, {"ph", QStringLiteral("服装")}});
            transaction.commit();
        }
        EitherEditor editor(reservation);
        RentalEditor *f = editor.form;
        const QString table = f->kind().lines.table;
        typeAndEnter(f->Edit21, "ls");
        f->Edit23->setText("2");
        ScriptedResponder responder;
        pick(f->ComboBox2, QStringLiteral("长类别"));
        QCOMPARE(responder.texts(), QStringList());

        const QList<QVariantMap> lines = working(table);
        QCOMPARE(lines.size(), Goods + 70);
        // A line's fields are gathered in one list and compared at once, so a failure points to
        // the place where they differ. The expected values are worked out from n by the same rules
        // as the inserts above.
        for (int n = 0; n < Goods; ++n) {
            const QVariantMap &line = lines.at(n);
            const QStringList got{text(line.value("spbh")), text(line.value("spmc")), text(line.value("sppyzjh")),
                                  text(line.value("xhgg")), text(line.value("dw")), text(line.value("ph")),
                                  text(line.value("sl")), text(line.value("dj")), text(line.value("ts")),
                                  text(line.value("je"))};
            const QStringList wanted{QString::number(90000 - n), n % 2 ? QStringLiteral("帽子") : QStringLiteral("上衣"),
                                     n % 2 ? "mz" : "sy", QString("XL%1").arg(n), QStringLiteral("件"),
                                     QStringLiteral("服装"), "1", text(prices.at(n % 4).first), "2",
                                     prices.at(n % 4).second};
            QCOMPARE(got, wanted);
        }
        for (int n = Goods; n < Goods + 70; ++n)
            QCOMPARE((QStringList{text(lines.at(n).value("spbh")), text(lines.at(n).value("sl"))}),
                     (QStringList{"", ""}));
        QCOMPARE(count(table, "xsdh = '" + f->Edit2->text() + "'"), Goods + 70);
        // 58 lines at 25 and at 14.67, 57 at 6.01 and at 40: shown as the
        // amounts add up, without what adding binary fractions leaves.
        QCOMPARE(f->Edit24->text(), QStringLiteral("4923.43"));

        DataSet &shown = *dbhouse->qckbd;
        // After the load the data set stands on its first row, and it can be read by row number to
        // the last blank one.
        QCOMPARE(shown.row(), 0);
        QCOMPARE(shown.recordCount(), Goods + 70);
        for (int row = 0; row < Goods + 70; ++row)
            QCOMPARE(text(shown.value(row, "spbh")), text(lines.at(row).value("spbh")));

        // Row 150 has the third price, as 150 leaves 2 when divided by 4, and the code 90000 − 150
        // = 89850. Three pieces for two days cost 3 × 3.005 × 2 = 18.03.
        typeCell(f->DBGrid1, 150, "sl", "3");            // 3.005 a day
        pressInGrid(Qt::Key_Return);
        const QVariantMap changed = working(table).at(150);
        QCOMPARE((QStringList{text(changed.value("spbh")), text(changed.value("sl")), text(changed.value("je"))}),
                 (QStringList{"89850", "3", "18.03"}));
        // The line was 6.01 before, so the total becomes 4923.43 − 6.01 + 18.03 = 4935.45. It is
        // compared as a number, which leaves the way it is written open.
        QCOMPARE(f->Edit24->text().toDouble(), 4935.45);
    }

    // ---- A stored reservation -----------------------------------------------

    void aStoredReservationIsLoaded()
    {
        Shop shop;
        addReservation("DD2605050010001", 5);
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.loadReservation("DD2605050010001");
        QCOMPARE(f.Edit2->text(), QString("DD2605050010001"));
        const QStringList header = {f.Edit1->text(), f.Edit21->text(), f.Edit3->text(), f.Edit5->text(),
                                    f.ComboBox4->currentText(), f.Edit23->text(), f.ComboBox2->currentText(),
                                    f.ComboBox1->currentText(), f.esffy->text(), f.ezk->text(), f.eyhje->text(),
                                    f.eyhhje->text(), f.edjje->text(), f.Edit26->text(), f.Edit27->text(),
                                    f.eksrq->text(), f.ejsrq->text(), f.ddbh, f.htbh, f.skfs};
        // The amounts belong together: 1000 for lines and fee, less 50, times 0.85 is 807.5; 6
        // percent tax on that is 48.45, and the sum is 855.95. ddbh, htbh and skfs have no field
        // on screen and are read from the form.
        QCOMPARE(header, (QStringList{"2026-05-05", "K001", QStringLiteral("张三"), QStringLiteral("大剧院"),
                                      QStringLiteral("王经理"), "2", QStringLiteral("婚礼套装"), QStringLiteral("分仓"),
                                      QStringLiteral("是"), "8.5", "50", "807.5", "200", "48.45", "855.95",
                                      "2026-05-20", "2026-05-22", "Y-01", "HT-9", QStringLiteral("转账")}));
        const QList<QVariantMap> lines = working("dd_ckmxblsdd");
        // Two stored lines and 90 blank ones. The fees below get 30 blank rows after the stored
        // one, which makes 31.
        QCOMPARE(lines.size(), 92);
        QCOMPARE(column(lines, "spbh").mid(0, 3), (QStringList{"80001", "80002", ""}));
        QCOMPARE(column(lines, "xsdh").mid(0, 3),
                 (QStringList{"DD2605050010001", "DD2605050010001", "DD2605050010001"}));
        QCOMPARE(count("x_qtfylsbdd"), 31);
        QCOMPARE(count("x_qtfylsbdd", "fymc = '运费' and je = 100"), 1);
        QCOMPARE(dbhouse->qckbd->recordCount(), 92);
        QVERIFY(EditingReservation);
    }

    void aVanishedReservationIsNotLoaded()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        // Something typed that must outlive the failed load. It shows that the reservation is
        // looked up before the working tables are emptied.
        typeGridLine(f.DBGrid1, 0, QStringLiteral("自带道具"), "1", "10", "1");
        QCOMPARE(errorOf([&] { f.loadReservation("DD2605050010009"); }),
                 QStringLiteral("预定单DD2605050010009已不存在，可能已被删除！"));
        QCOMPARE(count("dd_ckmxblsdd", "spmc = '自带道具'"), 1);
        QCOMPARE(f.Edit2->text(), FirstNumber);
    }

    // ---- Save: what stops it before anything is written ---------------------

    void aRefusedSaveWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");   // the field the operator is sent to, or ""
        // One row per check, each with a single field spoilt. With an empty last column the test
        // looks at the message and does not ask where the focus went.
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！") << "";
        QTest::newRow("no customer code") << "Edit21" << "" << QStringLiteral("客户编号不能为空！") << "";
        QTest::newRow("no customer name") << "Edit3" << "" << QStringLiteral("客户名称不能为空！") << "";
        QTest::newRow("no warehouse") << "ComboBox1" << "" << QStringLiteral("仓库名称不能为空！") << "ComboBox1";
        QTest::newRow("no start") << "eksrq" << "" << QStringLiteral("预定计划开始日期不能为空！") << "eksrq";
        // Well-formed but not a date, as there is no 13th month; the 30th of February further down
        // is the same case. Both are refused with the message about the format.
        QTest::newRow("bad start") << "eksrq" << "2026-13-01"
                                   << QStringLiteral("预定计划开始日期格式不对，格式如：2028-09-01") << "eksrq";
        QTest::newRow("no end") << "ejsrq" << "" << QStringLiteral("结束日期不能为空！") << "ejsrq";
        QTest::newRow("bad end") << "ejsrq" << "5月"
                                 << QStringLiteral("租赁结束日期格式不对，格式如：2028-09-01") << "ejsrq";
        QTest::newRow("bad registration date") << "Edit1" << "2026-02-30"
                                               << QStringLiteral("登记日期格式不对，格式如：2028-09-01") << "Edit1";
        QTest::newRow("bad discount amount") << "eyhje" << "5元" << QStringLiteral("优惠金额不是有效的数字！")
                                             << "eyhje";
        QTest::newRow("bad deposit") << "edjje" << "abc" << QStringLiteral("定金金额不是有效的数字！") << "edjje";
        // The percent sign is refused and not interpreted; 6 percent is entered as 0.06.
        QTest::newRow("bad tax rate") << "Edit25" << "6%" << QStringLiteral("税率不是有效的数字！") << "Edit25";
    }

    void aRefusedSaveWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        // A member with one good line, so the reservation could be saved as it stands and no
        // question about the deposit gets in the way. The spoilt field is then the sole reason for
        // the refusal.
        typeAndEnter(f.Edit21, "zs");
        typeGridLine(f.DBGrid1, 0, QStringLiteral("上衣"), "2", "10", "1");
        // The row names the field by its object name, so renaming a widget makes the lookup fail
        // here and not pass unnoticed.
        QWidget *refused = f.findChild<QWidget *>(field);
        QVERIFY(refused);
        // A line edit takes the row's text. The warehouse is a list and is emptied by choosing no
        // entry, which is why its row has no text.
        if (auto *edit = qobject_cast<QLineEdit *>(refused))
            edit->setText(text);
        else
            qobject_cast<QComboBox *>(refused)->setCurrentIndex(-1);

        ScriptedResponder responder;
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{message});
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ddhzb").toInt(), 0);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ddmxb").toInt(), 0);
        // Neither stamped nor purged.
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "khbh <> ''"), 0);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(f.Edit2->text(), FirstNumber);
    }

    // A reservation without deposit for a customer who is no member: asked
    // first; No sends the operator to the deposit with nothing stamped,
    // purged or stored, Yes saves it with no deposit.
    void noDepositIsQuestionedForNonMembers_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<bool>("save");
        QTest::newRow("no deposit typed") << "ls" << "" << false;
        QTest::newRow("0.00 typed") << "ls" << "0.00" << false;
        // A code that finds no customer: the name stays empty and is typed by hand below, and such
        // a customer counts as no member.
        QTest::newRow("hand-typed customer") << "nobody" << "0" << false;
        QTest::newRow("saved without deposit") << "ls" << "" << true;
    }

    void noDepositIsQuestionedForNonMembers()
    {
        QFETCH(QString, customer);
        QFETCH(QString, deposit);
        QFETCH(bool, save);
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        typeAndEnter(f.Edit21, customer);
        // Without a name, the save would stop at the missing customer name and never get as far as
        // the deposit.
        if (f.Edit3->text().isEmpty())
            f.Edit3->setText(QStringLiteral("散客"));
        f.edjje->setText(deposit);
        typeGridLine(f.DBGrid1, 0, QStringLiteral("上衣"), "2", "10", "1");

        ScriptedResponder responder;
        // Prepared before the click, because the question is asked while click() is still running.
        responder.answer(save);
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("定金金额为 0 您确定要保存吗？")});
        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::Question);
        if (save) {
            QCOMPARE(storedCount("dd_ddhzb", "xsdh = '" + FirstNumber + "' and djje = 0 and sffy = '否'"), 1);
            QCOMPARE(storedCount("dd_ddmxb", "xsdh = '" + FirstNumber + "' and je = 20"), 1);
            // After the save the editor already shows the next number, the sign that it went on to
            // a new reservation.
            QCOMPARE(f.Edit2->text(), QString("DD2605100010002"));
            return;
        }
        QCOMPARE(QApplication::focusWidget(), f.edjje);
        // An empty deposit is turned into 0 on the way, while a typed 0.00 stays as the operator
        // wrote it. Both count as no deposit.
        QCOMPARE(f.edjje->text(), deposit.isEmpty() ? QString("0") : deposit);
        QCOMPARE(storedCount("dd_ddhzb"), 0);
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "khbh <> ''"), 0);
    }

    // ---- Save ---------------------------------------------------------------

    // Lines with and without goods, fees with and without an amount, a
    // member's reservation without deposit (not asked about): what is stored,
    // and the editor after it.
    void aNewReservationIsStored()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        typeAndEnter(f.Edit21, "zs");
        f.Edit22->setText(QStringLiteral("周年演出"));
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit17->setText("13900001111");
        f.Edit20->setText(QStringLiteral("加急"));
        f.Edit23->setText("3");
        f.ComboBox2->setEditText(QStringLiteral("婚礼套装"));
        // qx and sfzx are given here although blank rows come with 1 and false. The second stored
        // line leaves them alone, so the checks below can tell typed values from the preset ones.
        typeLine(0, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"xhgg", "M"}, {"dw", QStringLiteral("件")},
                     {"ph", QStringLiteral("服装")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}, {"bzsm", QStringLiteral("红色")},
                     {"scrq", QDate(2026, 1, 2)}, {"qx", 6}, {"sfzx", true}});
        typeLine(1, {{"sl", 4}, {"dj", 1}, {"ts", 1}});   // no goods: not stored, yet counted
        typeLine(2, {{"spbh", "80002"}, {"spmc", QStringLiteral("裤子")}, {"sl", 1}, {"dj", 20}, {"ts", 3}});
        typeFee(0, {{"fymc", QStringLiteral("运费")}, {"je", 100}, {"bzsm", QStringLiteral("送货")}});
        // A fee that amounts to 0 is not stored, even though it has a name.
        typeFee(1, {{"fymc", QStringLiteral("押金说明")}, {"je", 0}});
        f.Edit25->setText("0.06");
        f.eyhje->setText("10");
        // The lines give 75 + 4 + 60 = 139 and the fee adds 100. The 4 comes from the line without
        // goods, so the stored header says 139 and 7 pieces although the two stored lines sum to
        // 135 and 3.
        QCOMPARE(f.Edit24->text(), QString("239"));
        // Read now, because a successful save clears the form. The stored row is then compared
        // with the very texts the operator had before him.
        const QString afterDiscount = f.eyhhje->text(), tax = f.Edit26->text(), withTax = f.Edit27->text();
        QCOMPARE(afterDiscount, QString("194.65"));       // (239 − 10) × 0.85

        ScriptedResponder responder;
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());

        const QList<QVariantMap> headers = read(shared(), "select * from dd_ddhzb");
        QCOMPARE(headers.size(), 1);
        const QVariantMap h = headers.first();
        const QMap<QString, QString> expected = {
            {"xsdh", FirstNumber}, {"ddbh", ""}, {"khbh", "K001"}, {"khmc", QStringLiteral("张三")},
            {"khdz", QStringLiteral("东街1号")}, {"pyzjh", "zs"}, {"lxr", QStringLiteral("张先生")},
            {"lxdh", "13800000001"}, {"ywy", QStringLiteral("王经理")}, {"sl", "7"}, {"je", "139"},
            {"drq", "2026-05-10"}, {"czy", QStringLiteral("管理员")}, {"bzsm", QStringLiteral("加急")}, {"htbh", ""},
            {"llje", "0"}, {"ddzt", ""}, {"skfs", QStringLiteral("现金")}, {"xslx", QStringLiteral("批发")},
            {"jf", "0"}, {"ckmc", QStringLiteral("总仓")}, {"xmmc", QStringLiteral("周年演出")},
            {"xmdz", QStringLiteral("东街1号")}, {"xmfzr", QStringLiteral("王经理")}, {"xmfzrdh", "13900001111"},
            {"ts", "3"}, {"zllb", QStringLiteral("婚礼套装")}, {"slz", "0.06"}, {"se", tax}, {"jshjje", withTax},
            {"sfwc", QStringLiteral("否")}, {"jszt", QStringLiteral("否")}, {"dzje", "239"},
            {"ksrq", "2026-05-10"}, {"jsrq", "2026-05-13"}, {"djje", "0"}, {"sffy", QStringLiteral("是")},
            {"fydj", QStringLiteral("金卡")}, {"zk", "8.5"}, {"yhje", "10"}, {"yhhje", afterDiscount},
            {"fyye", "300"}};
        // Field by field, so that a failure names the field and shows both values; a field missing
        // from the row reads as empty and fails unless that is expected.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(text(h.value(it.key())) == it.value(),
                     qPrintable(it.key() + ": " + text(h.value(it.key())) + " <> " + it.value()));

        const QList<QVariantMap> lines = read(shared(), "select * from dd_ddmxb order by iid");
        QCOMPARE(column(lines, "spbh"), (QStringList{"80001", "80002"}));
        QCOMPARE(column(lines, "je"), (QStringList{"75", "60"}));
        QCOMPARE(column(lines, "scrq"), (QStringList{"2026-01-02", ""}));
        QCOMPARE(column(lines, "qx"), (QStringList{"6", "1"}));
        QCOMPARE(column(lines, "sfzx"), (QStringList{"True", "False"}));
        // The header's data is repeated in each stored line, so both lines are checked for the
        // same customer, date, grade and states.
        for (const QVariantMap &line : lines)
            for (const auto &[field, value] : QList<QPair<QString, QString>>{
                     {"xsdh", FirstNumber}, {"khbh", "K001"}, {"khpyzjh", "zs"}, {"ywy", QStringLiteral("王经理")},
                     {"ckmc", QStringLiteral("总仓")}, {"drq", "2026-05-10"}, {"czy", QStringLiteral("管理员")},
                     {"skfs", QStringLiteral("现金")}, {"xslx", QStringLiteral("批发")}, {"sfwc", QStringLiteral("否")},
                     {"jszt", QStringLiteral("否")}, {"sffy", QStringLiteral("是")}, {"fydj", QStringLiteral("金卡")}})
                QVERIFY2(text(line.value(field)) == value, qPrintable(field + ": " + text(line.value(field))));
        const QList<QVariantMap> fees = read(shared(), "select * from x_qtfybdd order by iid");
        QCOMPARE(column(fees, "fymc"), QStringList{QStringLiteral("运费")});
        QCOMPARE(column(fees, "djh"), QStringList{FirstNumber});
        QCOMPARE(column(fees, "bzsm"), QStringList{QStringLiteral("送货")});

        // The editor goes on with a new reservation.
        QCOMPARE(f.Edit2->text(), QString("DD2605100010002"));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(f.skfs, QStringLiteral("现金"));
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "xsdh = 'DD2605100010002' and spmc = ''"), 100);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
    }

    // With every line blank the header alone is stored.
    void aReservationWithoutLinesStoresItsHeader()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        // A member is used because his missing deposit is not questioned, so the responder must
        // stay empty although nothing else is filled in.
        typeAndEnter(f.Edit21, "zs");
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(storedCount("dd_ddhzb", "xsdh = '" + FirstNumber + "' and sl = 0 and je = 0"), 1);
        QCOMPARE(storedCount("dd_ddmxb"), 0);
        QCOMPARE(storedCount("x_qtfybdd"), 0);
    }

    // A stored reservation loaded, changed and saved again replaces its
    // header, lines and fees under its number; it stays taken over while a
    // stored slip refers to it.
    void aStoredReservationIsReplaced_data()
    {
        QTest::addColumn<QString>("slipReferring");    // yddjh of a stored slip, or ""
        QTest::addColumn<QString>("stored");           // sfwc before
        QTest::addColumn<QString>("taken");            // sfwc after
        QTest::newRow("open") << "" << QStringLiteral("否") << QStringLiteral("否");
        QTest::newRow("taken over by a stored slip")
            << "DD2605050010001" << QStringLiteral("是") << QStringLiteral("是");
        // sfwc is not carried over from the stored reservation but decided again at the save, by
        // whether a stored slip names this number in yddjh. With that slip gone, 是 turns into 否.
        QTest::newRow("its slip deleted since") << "" << QStringLiteral("是") << QStringLiteral("否");
        QTest::newRow("a slip of another reservation") << "DD2605050010002" << QStringLiteral("否")
                                                       << QStringLiteral("否");
    }

    void aStoredReservationIsReplaced()
    {
        QFETCH(QString, slipReferring);
        QFETCH(QString, stored);
        QFETCH(QString, taken);
        Shop shop;
        const QString number = "DD2605050010001";
        addReservation(number, 5, stored);
        // A second reservation with the same contents, so that a delete or an update that forgets
        // the number would be noticed at the end.
        addReservation("DD2605050010002", 5);
        if (!slipReferring.isEmpty())
            insert("dd_ckhzb", {{"xsdh", "CK2605060010001"}, {"khmc", QStringLiteral("张三")}, {"yddjh", slipReferring}});
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.loadReservation(number);
        // Changes the quantity and leaves the rest of the loaded line alone. At 20 a day for 2
        // days its amount goes to 3 × 20 × 2 = 120.
        typeLine(1, {{"sl", 3}});
        typeLine(2, {{"spbh", "80003"}, {"spmc", QStringLiteral("帽子")}, {"sl", 1}, {"dj", 8}, {"ts", 2}});
        typeFee(0, {{"je", 120}});
        f.Edit20->setText(QStringLiteral("改期"));

        ScriptedResponder responder;
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(storedCount("dd_ddhzb"), 2);
        const QVariantMap h = read(shared(), "select * from dd_ddhzb where xsdh = :n", {{"n", number}}).value(0);
        QCOMPARE(text(h.value("bzsm")), QStringLiteral("改期"));
        // Pieces 20 + 3 + 1 = 24, and amounts 500 + 120 + 16 = 636; the fee of 120 brings the
        // total to 756.
        QCOMPARE(text(h.value("sl")), QString("24"));
        QCOMPARE(text(h.value("je")), QString("636"));
        QCOMPARE(text(h.value("dzje")), QString("756"));
        QCOMPARE(text(h.value("ddbh")), QString("Y-01"));
        QCOMPARE(text(h.value("htbh")), QString("HT-9"));
        QCOMPARE(text(h.value("skfs")), QStringLiteral("转账"));
        QCOMPARE(text(h.value("sfwc")), taken);
        const QList<QVariantMap> lines = read(shared(), "select * from dd_ddmxb where xsdh = :n order by iid", {{"n", number}});
        QCOMPARE(column(lines, "sl"), (QStringList{"20", "3", "1"}));
        QCOMPARE(column(lines, "je"), (QStringList{"500", "120", "16"}));
        QCOMPARE(column(lines, "sfwc"), (QStringList{taken, taken, taken}));
        QCOMPARE(column(read(shared(), "select je from x_qtfybdd where djh = :n", {{"n", number}}), "je"),
                 QStringList{"120"});
        // The other reservation is untouched.
        QCOMPARE(storedCount("dd_ddmxb", "xsdh = 'DD2605050010002'"), 2);
        QCOMPARE(storedCount("x_qtfybdd", "djh = 'DD2605050010002'"), 1);
        QCOMPARE(f.Edit2->text(), FirstNumber);
    }

    // Another PC saved a reservation under the number this editor shows: the
    // new one is stored under the next number and the operator told; the
    // other PC's stays. Whether it committed long ago or while this one saves.
    void aNewReservationNeverReplacesAnotherPcs_data()
    {
        QTest::addColumn<bool>("racing");
        QTest::newRow("saved before") << false;
        QTest::newRow("saving meanwhile") << true;
    }

    void aNewReservationNeverReplacesAnotherPcs()
    {
        QFETCH(bool, racing);
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        writeReservation(f);
        ScriptedResponder responder;
        {
            // The other PC's insert under the very number on screen. In the first row finish() is
            // called before the click, so it is already stored; in the second it is called after
            // the click, so the save meets it under way.
            OtherPcCommit other(QStringLiteral("insert into dd_ddhzb(xsdh,khbh,khmc) "
                                               "values('DD2605100010001','K001','别的电脑')"));
            if (!racing)
                QCOMPARE(other.finish(), QString());
            backTo(f);
            f.BitBtn6->click();
            QCOMPARE(other.finish(), QString());
        }
        // The message names both numbers, because the operator may already have noted the first
        // one.
        QCOMPARE(responder.texts(), QStringList{QStringLiteral(
                                        "预定单号DD2605100010001已被其他电脑保存，本单已改存为预定单号DD2605100010002！")});
        QCOMPARE(storedCount("dd_ddhzb", QStringLiteral("xsdh = 'DD2605100010001' and khmc = '别的电脑'")), 1);
        QCOMPARE(storedCount("dd_ddhzb", QStringLiteral("xsdh = 'DD2605100010002' and khmc = '李四'")), 1);
        // Counted with the number and then without: as both give 2, no line of this reservation
        // landed under the other PC's number. The fee is checked the same way.
        QCOMPARE(storedCount("dd_ddmxb", "xsdh = 'DD2605100010002'"), 2);
        QCOMPARE(storedCount("dd_ddmxb"), 2);
        QCOMPARE(storedCount("x_qtfybdd", "djh = 'DD2605100010002' and je = 50"), 1);
        QCOMPARE(storedCount("x_qtfybdd"), 1);
        QCOMPARE(f.Edit2->text(), QString("DD2605100010003"));
    }

    // A reservation another PC changed or deleted after this editor loaded it
    // is not replaced: nothing is written and the editor keeps its work.
    void aReservationChangedElsewhereIsNotReplaced_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("deleted") << QString("delete from dd_ddhzb where xsdh = 'DD2605050010001'");
        // Stands for a save on another PC: the number is the same, but the header's iid is no
        // longer the one this editor loaded. That is what the store recognises the change by.
        QTest::newRow("saved again") << QString("update dd_ddhzb set iid = iid + 100 where xsdh = 'DD2605050010001'");
    }

    void aReservationChangedElsewhereIsNotReplaced()
    {
        QFETCH(QString, elsewhere);
        Shop shop;
        const QString number = "DD2605050010001";
        addReservation(number, 5);
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.loadReservation(number);
        typeLine(1, {{"sl", 3}});
        // Has to come after the load, or the editor would simply have loaded the newer state.
        shared().execute(elsewhere);
        // Taken after the other PC's change, so that what follows shows this editor's own effect,
        // which must be none.
        const QList<QVariantMap> before = read(shared(), "select * from dd_ddmxb order by iid");

        ScriptedResponder responder;
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{DocumentStore::changedMessage(QStringLiteral("预定单"), number)});
        QCOMPARE(read(shared(), "select * from dd_ddmxb order by iid"), before);
        QCOMPARE(storedCount("x_qtfybdd"), 1);
        QCOMPARE(f.Edit2->text(), number);
        QCOMPARE(count("dd_ckmxblsdd"), 92);
        QCOMPARE(count("dd_ckmxblsdd", "sl = 3"), 1);
        QCOMPARE(dbhouse->qckbd->recordCount(), 92);
    }

    // Two PCs holding the same stored reservation save a change at the same
    // moment, or one saves while the other deletes it: one gets through, the
    // other is told and writes nothing, round after round.
    void twoPcsRaceOnOneReservation_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("change and change") << false;
        QTest::newRow("change and delete") << true;
    }

    void twoPcsRaceOnOneReservation()
    {
        QFETCH(bool, deleting);
        Shop shop;
        // Which PC comes first is up to the threads, so one round proves little. Twelve rounds,
        // each with a reservation of its own, give both outcomes a chance.
        for (int round = 1; round <= 12; ++round) {
            // The round is padded to two digits to keep the number's length: round 7 makes
            // DD2605050010007 and round 12 makes DD2605050010012.
            const QString number = QString("DD26050500100%1").arg(round, 2, 10, QChar('0'));
            addReservation(number, 5);
            // Read once and given to both PCs, as if they had loaded the same state before the
            // race.
            const qlonglong iid =
                shared().scalar("select iid from dd_ddhzb where xsdh= :xsdh ", {{"xsdh", number}}).toLongLong();
            // The returned function runs later, in another thread, so quantity is copied into it.
            // number and iid are referred to, which works because race() joins its threads before
            // this round ends.
            const auto change = [&](double quantity) {
                return [&, quantity](Connection &db) { StoreReservation(db, reservationOf(number, iid, quantity)); };
            };
            const QStringList refusals =
                deleting ? race(change(3), [&](Connection &db) { DeleteReservation(db, number, iid); })
                         : race(change(3), change(4));
            QCOMPARE(refusals.count(QString()), 1);   // exactly one got through
            const bool stored = storedCount("dd_ddhzb", "xsdh = '" + number + "'") == 1;
            const int lines = storedCount("dd_ddmxb", "xsdh = '" + number + "'");
            const int fees = storedCount("x_qtfybdd", "djh = '" + number + "'");
            // The second PC is the one that deletes. If it got through, header, lines and fees
            // must all be gone, and there is no winner's quantity to check.
            if (deleting && refusals.at(1).isEmpty()) {
                QVERIFY(!stored);
                QCOMPARE(lines + fees, 0);
                continue;
            }
            // The first PC writes 3 and the second 4. When one of them deletes, this point is
            // reached only if the change won, which again gives 3.
            const double winner = refusals.at(0).isEmpty() ? 3 : 4;
            QVERIFY(stored);
            QCOMPARE(lines, 2);
            // Both lines must have the winner's quantity; one line from each PC would mean that
            // the two saves had mixed.
            QCOMPARE(storedCount("dd_ddmxb", QString("xsdh = '%1' and sl = %2").arg(number).arg(winner)), 2);
            QCOMPARE(fees, 1);
            const QString loser = refusals.at(refusals.at(0).isEmpty() ? 1 : 0);
            QVERIFY2(loser.contains(number), qPrintable(loser));
        }
    }

    // A statement failing midway leaves the stored reservation as it was and
    // the editor with its working copy; saving again then works.
    void aFailureMidwayWritesNothing_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("new reservation") << false;
        QTest::newRow("stored reservation") << true;
    }

    void aFailureMidwayWritesNothing()
    {
        QFETCH(bool, replacing);
        Shop shop;
        const QString number = replacing ? QString("DD2605050010001") : FirstNumber;
        if (replacing)
            addReservation(number, 5);
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        if (replacing) {
            f.loadReservation(number);
            typeLine(1, {{"sl", 3}});
        } else {
            writeReservation(f);
        }
        // Counted after the typing and before the save: 100 rows for a new reservation, 92 for a
        // loaded one. The failed save must leave this number unchanged.
        const int working = count("dd_ckmxblsdd");
        // The save then fails at the fees, and the counts below must show none of its header or
        // lines. Renaming keeps the rows, so the table can be brought back for the second attempt.
        shared().execute("alter table x_qtfybdd rename to x_qtfybdd_away");
        ScriptedResponder responder;
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);                 // the statement's error
        QCOMPARE(storedCount("dd_ddhzb"), replacing ? 1 : 0);
        QCOMPARE(storedCount("dd_ddmxb"), replacing ? 2 : 0);
        // The stored second line still has its old quantity of 10 and not the 3 typed in the
        // editor.
        QCOMPARE(storedCount("dd_ddmxb", "sl = 10"), replacing ? 1 : 0);
        QCOMPARE(f.Edit2->text(), number);
        QCOMPARE(count("dd_ckmxblsdd"), working);               // blank rows and all
        // A save stamps the customer into the working rows before storing them, and that has to be
        // undone too. The 2 are the loaded lines, which carried their customer from the start.
        QCOMPARE(count("dd_ckmxblsdd", "khbh <> ''"), replacing ? 2 : 0);
        QCOMPARE(dbhouse->qckbd->recordCount(), working);

        shared().execute("alter table x_qtfybdd_away rename to x_qtfybdd");
        // Pressed again without retyping anything, so what gets stored comes from the working copy
        // that survived the failure. The number of dialogs stays at 1, which means this attempt
        // met no error.
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(storedCount("dd_ddhzb"), 1);
        QCOMPARE(storedCount("dd_ddmxb", "xsdh = '" + number + "'"), 2);
        QCOMPARE(storedCount("dd_ddmxb", "sl = 3"), replacing ? 1 : 0);
        QCOMPARE(storedCount("x_qtfybdd"), 1);
    }
};

// Supplies the program's entry point for this test class. The include after it brings in the code
// that moc generates, which a class with Q_OBJECT needs when it is defined in a .cpp file.
CHENGHE_DB_TEST_MAIN(TestXzgkdd)
#include "tst_xzgkdd.moc"
