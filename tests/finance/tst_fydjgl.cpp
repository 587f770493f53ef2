/*
 * Works the grade list and its add and change dialogs through their buttons, then compares three
 * things: the rows of dd_fydjb, the dataset behind the list and the messages shown. Window tests
 * build a GradeList, which stores two grades and shows the list, and then a ScriptedResponder,
 * which records messages and answers questions. Dialogs are modal, so their steps run as callbacks
 * handed to withModal. The list dataset and the connection hang on the global dbhouse, so a row
 * selected there is the one the window's buttons act on. The last two tests open no window and run
 * GradeStore on two connections at once.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "finance/financewindows.h"
#include "finance/fydjgl.h"
#include "finance/gradestore.h"
#include "finance/xgfydj.h"
#include "finance/xzfydj.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "refusewrites.h"
#include "responder.h"
#include "testmain.h"
#include "twopcs.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

namespace {

Connection &db()
{
    return dbhouse->adoconn;
}

// Writes straight to the table, past the dialog and GradeStore, so a test can set up rows without
// their checks, messages or replacing of equal names.
void addGrade(const QString &name, double discount)
{
    db().execute("insert into dd_fydjb(fydj,zk) values(:f,:z)", {{"f", name}, {"z", discount}});
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Every stored grade as "name zk", sorted as text (the backends order
// Chinese names differently).
QStringList grades()
{
    // QString::number drops trailing zeros, so 9 reads "9" and 8.5 reads "8.5". A name of two
    // blanks stored with 9.5 reads as three blanks and 9.5, the third being the separator.
    QSqlQuery rows = db().run("select fydj,zk from dd_fydjb");
    QStringList text;
    while (rows.next())
        text << rows.value(0).toString() + " " + QString::number(rows.value(1).toDouble());
    return sorted(text);
}

// Names are not unique in the table, as modifying() shows, so this identifies a row only while a
// single grade has the name.
qlonglong iidOf(const QString &name)
{
    return db().scalar("select iid from dd_fydjb where fydj= :f", {{"f", name}}).toLongLong();
}

// The list, shown, with 金卡 8.5 and 银卡 9 stored.
struct GradeList
{
    DbFixture fixture;
    // Becomes null when the window is deleted by other means, which the destructor checks before
    // touching it.
    QPointer<TFormfydjgl> form;

    // The grades are stored before the window is created, so the list can show them from its first
    // load.
    GradeList()
    {
        addGrade(QStringLiteral("金卡"), 8.5);
        addGrade(QStringLiteral("银卡"), 9);
        form = new TFormfydjgl;
        form->show();
    }
    // This body runs before the members are destroyed, so the window is gone while the fixture
    // still exists.
    ~GradeList()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    // Reads the dataset behind the list, not the table. Comparing it with grades() shows whether
    // the window reloaded after a change.
    QStringList listed() const
    {
        QStringList names;
        const DataSet &rows = *dbhouse->qywycx;
        for (int row = 0; row < rows.recordCount(); ++row)
            names << rows.value(row, "fydj").toString();
        return names;
    }
    // Moves the current row of the shared dataset. The result of locate is dropped, so a name that
    // is not listed goes unnoticed here.
    void selectRow(const QString &name) const { dbhouse->qywycx->locate("fydj", name); }
    // 新增, then `operate` works the dialog.
    bool addGrades(const std::function<void(TFormxzfydj &)> &operate) const
    {
        // The click is passed as a callback because it does not return while the modal dialog is
        // open; `operate` has to run during that wait.
        return withModal(Formxzfydj, operate, [this] { form->BitBtn2->click(); });
    }
    bool modify(const std::function<void(TFormxgfydj &)> &operate) const
    {
        return withModal(Formxgfydj, operate, [this] { form->BitBtn3->click(); });
    }
};

// The name is set directly, but the discount goes in as keystrokes, so that the field's own
// filtering takes part. The clear matters after a refusal, which leaves the old text: typing 15
// after a refused -1 would otherwise add to it.
void typeGrade(TFormxzfydj &dialog, const QString &name, const QString &discount)
{
    dialog.Edit1->setText(name);
    dialog.Edit2->clear();
    typeText(dialog.Edit2, discount);
    dialog.BitBtn1->click();
}

}

class TestGrades : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterFinanceWindows(); }

    // The navigation button opens the list maximised, in name order.
    void theMainWindowOpensIt()
    {
        MainWindowFixture fixture;
        addGrade(QStringLiteral("银卡"), 9);
        addGrade(QStringLiteral("金卡"), 8.5);
        LogInAsAdminAndRun(fixture, "spSkinButton16");
        QPointer<QWidget> form = Formfydjgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("会员等级设置"));
        QCOMPARE(Formfydjgl->dbgrid3->column(1).title, QStringLiteral("打几折"));
        QCOMPARE(dbhouse->qywycx->recordCount(), 2);
        Formfydjgl->BitBtn6->click();
        // Closing leaves the window's deletion as a posted event, and the test does not return to
        // an event loop. Sending it here lets the next lines see the global pointer cleared and
        // the dataset closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Formfydjgl);
        QVERIFY(!dbhouse->qywycx->isActive());
    }

    // The dialog saves grade after grade; a stored name is replaced by a
    // new row, discounts are stored as typed, from 0 to 10.
    void addingGrades()
    {
        GradeList list;
        ScriptedResponder responder;
        // Kept to tell a replaced row from an updated one: after the save, 金卡 must have a
        // different iid.
        const qlonglong gold = iidOf(QStringLiteral("金卡"));
        bool stayedOpen = false;
        QVERIFY(list.addGrades([&](TFormxzfydj &dialog) {
            typeGrade(dialog, QStringLiteral("金卡"), "8");
            // Noted here and checked after the dialog has closed, since a failing QVERIFY inside
            // the lambda would leave just the lambda. Empty fields show that the dialog is ready
            // for the next grade.
            stayedOpen = dialog.isVisible() && dialog.Edit1->text().isEmpty() && dialog.Edit2->text().isEmpty();
            // 0 is the lowest discount accepted; -1 and 15 below fall outside 0 to 10 and are
            // refused.
            typeGrade(dialog, QStringLiteral("钻石卡"), "0");
            typeGrade(dialog, QStringLiteral("负卡"), "-1");
            typeGrade(dialog, QStringLiteral("高卡"), "15");
            // A name of blanks is stored as it is; the refusal for a missing name concerns an
            // empty text.
            typeGrade(dialog, "  ", "9.5");
        }));
        QVERIFY(stayedOpen);
        const QString saved = QStringLiteral("新增保存成功！");
        QCOMPARE(responder.texts(), (QStringList{saved, saved, QStringLiteral("打几折不能小于0！"),
                                                 QStringLiteral("打几折不能大于10！"), saved}));
        QCOMPARE(grades(), sorted({"   9.5", QStringLiteral("金卡 8"), QStringLiteral("钻石卡 0"), QStringLiteral("银卡 9")}));
        QVERIFY(iidOf(QStringLiteral("金卡")) != gold);
        QCOMPARE(list.listed().count(QStringLiteral("金卡")), 1);
        QCOMPARE(list.listed().size(), 4);
    }

    // What the dialog refuses leaves the table and the typed texts as they were.
    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << "8" << QStringLiteral("会员等级不能为空！");
        QTest::newRow("no discount") << QStringLiteral("金卡") << "" << QStringLiteral("打几折 不能为空！");
        // A point and digits get through the typing filter, so these two texts reach the number
        // check. Letters do not, which is why "ab" below ends in the message for an empty
        // discount.
        QTest::newRow("a lone point") << QStringLiteral("金卡") << "." << QStringLiteral("打几折“.”不是有效的数字！");
        QTest::newRow("two points") << QStringLiteral("金卡") << "1.2.3" << QStringLiteral("打几折“1.2.3”不是有效的数字！");
        QTest::newRow("letters are kept out") << QStringLiteral("金卡") << "ab" << QStringLiteral("打几折 不能为空！");
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        GradeList list;
        ScriptedResponder responder;
        const QStringList before = grades();
        list.addGrades([&](TFormxzfydj &dialog) {
            typeGrade(dialog, name, typed);
            // A failing check here ends the lambda and not the test, but still marks the test as
            // failed.
            QCOMPARE(dialog.Edit1->text(), name);
        });
        QTEST(responder.lastText(), "message");
        QCOMPARE(grades(), before);
    }

    // A failing insert keeps the grade its delete would have replaced.
    void aFailedInsertKeepsTheGrade()
    {
        GradeList list;
        ScriptedResponder responder;
        // The refusal applies to inserts with a discount of 7, so the delete of the old 金卡 goes
        // through first and has to be rolled back. Without that, 金卡 8.5 would be missing below.
        RefuseWrites(db(), "refuse_grade", "insert", "dd_fydjb", "new.zk = 7");
        list.addGrades([](TFormxzfydj &dialog) { typeGrade(dialog, QStringLiteral("金卡"), "7"); });
        QCOMPARE(grades(), sorted({QStringLiteral("金卡 8.5"), QStringLiteral("银卡 9")}));
        QVERIFY(responder.lastText() != QStringLiteral("新增保存成功！"));
    }

    // 修改 shows the discount in its shortest form and writes what comes back,
    // a name another grade has included.
    void modifying()
    {
        GradeList list;
        ScriptedResponder responder;
        list.selectRow(QStringLiteral("金卡"));
        QVERIFY(list.modify([](TFormxgfydj &dialog) {
            QCOMPARE(dialog.Edit1->text(), QStringLiteral("金卡"));
            QCOMPARE(dialog.Edit2->text(), QString("8.5"));
            dialog.Edit1->setText(QStringLiteral("银卡"));
            dialog.Edit2->setText("10");
            dialog.BitBtn1->click();
        }));
        // Unlike adding, a successful change shows no message.
        QCOMPARE(responder.texts(), QStringList());
        // Changing does not replace a grade of the same name, so two 银卡 rows remain, where adding
        // would leave one.
        QCOMPARE(grades(), sorted({QStringLiteral("银卡 9"), QStringLiteral("银卡 10")}));
        QCOMPARE(list.listed().size(), 2);

        list.modify([](TFormxgfydj &dialog) {
            dialog.Edit2->setText(QStringLiteral("九"));
            dialog.BitBtn1->click();
        });
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("打几折“九”不是有效的数字！")});
        list.modify([](TFormxgfydj &dialog) {
            // BitBtn2 leaves the dialog without saving, so the 1 never reaches the table.
            dialog.Edit2->setText("1");
            dialog.BitBtn2->click();
        });
        QCOMPARE(grades(), sorted({QStringLiteral("银卡 9"), QStringLiteral("银卡 10")}));
    }

    // Deleting asks first; customers keep their copies of the grade.
    void deleting()
    {
        GradeList list;
        db().execute("insert into dd_khmcb(khbh,fydj,zk) values('K001',:f,8.5)", {{"f", QStringLiteral("金卡")}});
        ScriptedResponder responder;
        list.selectRow(QStringLiteral("金卡"));
        // The answer is set before the click, because the question comes up while the click is
        // being handled.
        responder.answer(false);
        list.form->BitBtn4->click();
        QCOMPARE(grades().size(), 2);
        // The refused deletion left 金卡 selected, so the second click asks about the same row.
        responder.answer(true);
        list.form->BitBtn4->click();
        QCOMPARE(responder.texts(), QStringList(2, QStringLiteral("您确定要删除你选择的这条记录吗？")));
        QCOMPARE(grades(), QStringList{QStringLiteral("银卡 9")});
        QCOMPARE(list.listed(), QStringList{QStringLiteral("银卡")});
        // The customer row holds its own text of the grade, which the deletion does not touch.
        QCOMPARE(db().scalar("select fydj from dd_khmcb").toString(), QStringLiteral("金卡"));
    }

    // Another PC deleted the grade the list shows: changing or deleting it
    // says so and writes nothing.
    void aGradeDeletedMeanwhile_data()
    {
        // Holds the object name of the button, by which the test finds it in the window.
        QTest::addColumn<QString>("command");
        QTest::newRow("修改") << "BitBtn3";
        QTest::newRow("删除") << "BitBtn4";
    }

    void aGradeDeletedMeanwhile()
    {
        QFETCH(QString, command);
        GradeList list;
        ScriptedResponder responder;
        list.selectRow(QStringLiteral("金卡"));
        // Deleted behind the window's back: the dataset is not reloaded, so 金卡 is still its
        // current row.
        db().execute("delete from dd_fydjb where fydj= :f", {{"f", QStringLiteral("金卡")}});
        responder.answer(true);
        // The result is not checked, because deleting opens no change dialog. The last message is
        // compared for the same reason: deleting asks its question before it reports the missing
        // grade.
        withModal(Formxgfydj, [](TFormxgfydj &dialog) { dialog.BitBtn1->click(); },
                  [&] { list.form->findChild<QPushButton *>(command)->click(); });
        QCOMPARE(responder.lastText(), GradeStore::goneMessage());
        QCOMPARE(grades(), QStringList{QStringLiteral("银卡 9")});
        QCOMPARE(list.listed(), QStringList{QStringLiteral("银卡")});
    }

    // Two PCs add one name at once: one row remains.
    void twoPcsAddOneName()
    {
        DbFixture fixture;
        OnTwoPcsAtOnce([](Connection &pc, int number) {
            // The two PCs store 8 and 9. Which one stays depends on who comes second, so just the
            // number of rows is checked.
            GradeStore::add(pc, QStringLiteral("金卡"), 8 + number);
            return QString("added");
        });
        QCOMPARE(grades().size(), 1);
    }

    // One PC changes a grade while another deletes it: the grade is gone
    // either way, and the PC that came second is told.
    void onePcChangesWhileAnotherDeletes()
    {
        DbFixture fixture;
        addGrade(QStringLiteral("金卡"), 8.5);
        const qlonglong iid = iidOf(QStringLiteral("金卡"));
        // Both orders end alike. If the change comes first, the delete still finds the row,
        // provided the change keeps its iid; if the delete comes first, the change reports "gone".
        // PC 1 therefore reports "deleted" either way, while the outcome of PC 0 varies and is not
        // compared.
        const QStringList outcomes = OnTwoPcsAtOnce([iid](Connection &pc, int number) {
            if (number == 0)
                return GradeStore::change(pc, iid, QStringLiteral("金卡"), 8) ? QString("changed") : QString("gone");
            return GradeStore::remove(pc, iid) ? QString("deleted") : QString("gone");
        });
        QCOMPARE(outcomes.value(1), QString("deleted"));
        QCOMPARE(grades(), QStringList());
        QVERIFY(!GradeStore::remove(db(), iid));
    }
};

CHENGHE_DB_TEST_MAIN(TestGrades)
#include "tst_fydjgl.moc"
