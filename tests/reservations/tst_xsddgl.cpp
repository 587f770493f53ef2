/*
 * Drives the window that lists rental categories against a test database, from opening at the menu
 * to searching, adding, changing, deleting and exporting. A typical test opens the database
 * fixture, pins the clock, stores three categories and only then builds ListWindow, because the
 * window reads the list as it opens. Actions go through the form's own buttons and grid; results
 * are read from the shared dbhouse datasets, the stored tables, the working table and the messages
 * the scripted responder collects. Changes by another PC are played by writing through shared()
 * while the window still shows the older rows.
 */
#include "categorytest.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "reservations/categorystore.h"
#include "reservations/reservationwindows.h"
#include "reservations/xsddgl.h"
#include "reservations/xzdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "xlsrecords.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace CategoryTest;
using namespace EditorDriver;

namespace {

// The category list as the main window shows it.
struct ListWindow
{
    // A QPointer turns null when the form is deleted elsewhere, which is what the destructor tests
    // before it touches the form.
    QPointer<TFormxsddgl> form = new TFormxsddgl;

    // Clicks and keys sent to the grid need an active window. A failed activation only warns, so a
    // later check may fail because of it; look for this warning first.
    ListWindow()
    {
        form->resize(1200, 760);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the category list did not become active");
    }
    // Deletes the form at once instead of leaving it to the event loop, so no list window lives on
    // into the next test.
    ~ListWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormxsddgl *operator->() const { return form; }
    // Reads the dataset behind the grid, so it gives the rows in list order whether or not they
    // are scrolled into view.
    QStringList listed() const { return numbers(*dbhouse->qddhzcx, "khmc"); }
    // The row the dataset stands on. It moves with the keys too, so it can differ from the
    // category whose lines are shown.
    QString current() const { return dbhouse->qddhzcx->text("ddbh"); }
    QStringList lines() const { return numbers(*dbhouse->qddmxcx, "spbh"); }
    // Nothing is searched until the button is clicked; setting the text alone leaves the list as
    // it was. An empty text brings the categories back after a search without a match.
    void search(const QString &text) const
    {
        form->Edit4->setText(text);
        form->spSkinButton5->click();
    }
};

// Stores a category through the same store function the program uses, then adjusts its code and
// initials directly in the table.
CategoryRecord category(const QString &number, const QString &name, const QString &initials,
                        const QStringList &goods)
{
    CategoryRecord record{.number = number, .loadedIid = 0, .name = name, .address = {}, .date = Today,
                          .operatorName = QStringLiteral("张三"), .lines = {}};
    // Every line costs 10, the price that the loaded and saved lines show again in the change
    // test.
    for (const QString &code : goods)
        record.lines.append({{"spbh", code}, {"spmc", QStringLiteral("货") + code}, {"dj", 10.0}});
    StoreCategory(shared(), record);
    // Gives the category a code that differs from its name: "hltz" becomes "K-hltz". Without it,
    // the search tests could not tell a match on the code from one on the name.
    if (!initials.isEmpty())
        shared().execute("update dd_hzb set pyzjh= :p, khbh= :k where ddbh= :n",
                         {{"p", initials}, {"k", "K-" + initials}, {"n", number}});
    return record;
}

// 婚礼套装 DD…0001 (80001, 80003), 演出套装 DD…0002 (80002) and 空类别 DD…0003
// without lines, stored in that order of numbers.
void addThreeCategories()
{
    category("DD2605090010001", QStringLiteral("婚礼套装"), "hltz", {"80001", "80003"});
    category("DD2605090010002", QStringLiteral("演出套装"), "yctz", {"80002"});
    // Written straight into the header table so that no line rows exist for it. Its initials lack
    // "tz", which keeps it out of that search.
    insert("dd_hzb", {{"ddbh", "DD2605090010003"}, {"khbh", "K-klb"}, {"khmc", QStringLiteral("空类别")},
                      {"pyzjh", "klb"}});
}

}

class TestXsddgl : public QObject
{
    Q_OBJECT

private slots:
    // Once for the whole class, ahead of the first test, which opens the window from the menu.
    void initTestCase() { RegisterReservationWindows(); }

    // "租赁项目类别登记" opens it on every category, the first one's lines
    // shown; 返回 closes it.
    void opensFromTheMenuAndReturnCloses()
    {
        MainWindowFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, "N42");
        QVERIFY(Formxsddgl);
        // A second, guarded pointer to the same form: it shows that the object itself is gone,
        // while the global Formxsddgl shows that the program has forgotten it.
        QPointer<TFormxsddgl> form = Formxsddgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("租赁项目类别管理"));
        QCOMPARE(form->GroupBox2->title(), QStringLiteral("租赁列表"));
        QCOMPARE(form->pg1->tabText(0), QStringLiteral("租赁设备明细列表"));
        QCOMPARE(form->spSkinButton3->text(), QStringLiteral("导出Excel"));
        QCOMPARE(form->spSkinButton6->text(), QStringLiteral("修改"));
        // These members exist in the class but must stay null in this window, so code that handles
        // them has to allow for that.
        QVERIFY(!form->Edit2 && !form->Edit1 && !form->Edit5 && !form->BitBtn4 && !form->cbck && !form->spSkinButton7);
        QVERIFY(!form->GroupBox4 && !form->DBGridEh1);
        QCOMPARE(form->Edit4->text(), QString());
        QCOMPARE(numbers(*dbhouse->qddhzcx, "khmc"),
                 (QStringList{QStringLiteral("婚礼套装"), QStringLiteral("演出套装"), QStringLiteral("空类别")}));
        QCOMPARE(numbers(*dbhouse->qddmxcx, "spbh"), (QStringList{"80001", "80003"}));
        form->spSkinButton4->click();
        // The closed form is deleted by a posted event, and no event loop runs here to deliver it.
        // Without this call the form would still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formxsddgl);
        QCOMPARE(responder.texts(), QStringList());
    }

    void theSearchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("lines");
        // Only "K-yctz" begins with "K-y"; the other codes are "K-hltz" and "K-klb".
        QTest::newRow("a code from its start") << "K-y" << QStringList{QStringLiteral("演出套装")} << QStringList{"80002"};
        // "-y" does occur inside "K-yctz", so an empty result proves that codes are not matched in
        // the middle.
        QTest::newRow("a code not from its start") << "-y" << QStringList{} << QStringList{};
        QTest::newRow("a name anywhere") << QStringLiteral("类") << QStringList{QStringLiteral("空类别")} << QStringList{};
        // "tz" ends both "hltz" and "yctz". Two categories are listed, but the lines are those of
        // the first one only.
        QTest::newRow("pinyin initials anywhere")
            << "tz" << QStringList{QStringLiteral("婚礼套装"), QStringLiteral("演出套装")}
            << QStringList{"80001", "80003"};
        // The underscore stands for any one character, here 礼, so typed wildcards reach the
        // pattern unescaped.
        QTest::newRow("a wildcard typed") << QStringLiteral("婚_套") << QStringList{QStringLiteral("婚礼套装")}
                                          << QStringList{"80001", "80003"};
    }

    // A code matches from its start, a name or its initials anywhere; no
    // match empties both grids.
    void theSearchText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, lines);
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        // Declared after the fixture, so it is destroyed first and the form closes while the
        // database is still open.
        ListWindow window;
        window.search(text);
        QCOMPARE(window.listed(), listed);
        QCOMPARE(window.lines(), lines);
    }

    // Only a click shows a category's lines; the keys move without them.
    void aClickShowsTheLines()
    {
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        ListWindow window;
        QVERIFY(clickCell(window->dbgrid3, "khmc", QStringLiteral("演出套装"), "khmc"));
        QCOMPARE(window.lines(), QStringList{"80002"});
        QCOMPARE(SelectedDocNo, QString("DD2605090010002"));
        // The current row moves up to 0001 while the lines stay those of 0002, the category
        // clicked.
        QTest::keyClick(window->dbgrid3, Qt::Key_Up);
        QCOMPARE(window.current(), QString("DD2605090010001"));
        QCOMPARE(window.lines(), QStringList{"80002"});
    }

    // 新增 opens the editor on a new category; what it saves is listed.
    void newCategoryIsListed()
    {
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        ListWindow window;
        // A line left in the working table from earlier; the editor must start without it.
        dbhouse->adobd.execute("insert into dd_mxbls (spbh, spmc) values ('X0', '上次剩下的')");
        ScriptedResponder responder;
        // The click blocks while the editor is open, so the first function works the editor from
        // within and the second one opens it.
        QVERIFY(withModal(Formxzdd, [&](TFormxzdd &editor) {
            // The pinned day is 2026-05-10. The three stored numbers carry 260509, so the count
            // for 260510 starts at 0001.
            QCOMPARE(editor.Edit2->text(), QString("DD2605100010001"));
            QCOMPARE(workingLines(), QStringList());
            editor.Edit3->setText(QStringLiteral("舞台套装"));
            editor.Edit6->setText("X1");
            editor.Edit7->setText(QStringLiteral("头饰"));
            // Confirm the line, save, close, in that order: a category without lines is not saved,
            // and the click on the list returns only once the editor is closed.
            editor.BitBtn1->click();
            editor.BitBtn6->click();
            editor.BitBtn9->click();
        }, [&] { window->spSkinButton2->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!Formxzdd);
        QCOMPARE(window.listed(), (QStringList{QStringLiteral("婚礼套装"), QStringLiteral("演出套装"),
                                               QStringLiteral("空类别"), QStringLiteral("舞台套装")}));
        // No category was clicked, so the list stands on its first row and not on the new one.
        QCOMPARE(window.current(), QString("DD2605090010001"));
    }

    void changeLoadsTheStoredCategory_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("closed without saving") << "close";
        QTest::newRow("saved") << "save";
        QTest::newRow("重填租赁类别, then saved") << "reset";
    }

    // 修改 on the row reached by the keys opens its lines in their stored
    // order, replacing what the working table held, with its name and
    // address. Saving replaces it under its number with today's date; after
    // 重填租赁类别 a second category is saved beside it. The list returns to
    // the category clicked last.
    void changeLoadsTheStoredCategory()
    {
        QFETCH(QString, action);
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        // An address and a date unlike the defaults, so the header check proves that both come
        // from the stored row and not from today's values.
        shared().execute("update dd_hzb set khdz= :a, drq= :d where ddbh='DD2605090010002'",
                         {{"a", QStringLiteral("旧地址")}, {"d", QDate(2026, 5, 1)}});
        // A second line, added after 80002, makes the stored order of the lines visible.
        insert("dd_mxb", {{"ddbh", "DD2605090010002"}, {"khmc", QStringLiteral("演出套装")}, {"spbh", "80004"},
                          {"spmc", QStringLiteral("鞋")}, {"dj", 30.0}});
        ListWindow window;
        QVERIFY(clickCell(window->dbgrid3, "khmc", QStringLiteral("演出套装"), "khmc"));
        // Down to 0003 and up again: the row to change is now the one the keys reached, though it
        // is also the one clicked last, to which the list must return.
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QTest::keyClick(window->dbgrid3, Qt::Key_Up);
        dbhouse->adobd.execute("insert into dd_mxbls (spbh, spmc) values ('X0', '上次剩下的')");
        ScriptedResponder responder;
        QStringList loaded;
        QStringList header;
        QVERIFY(withModal(Formxzdd, [&](TFormxzdd &editor) {
            loaded = workingLines();
            header = QStringList{editor.Edit1->text(), editor.Edit2->text(), editor.Edit3->text(), editor.Edit5->text()};
            // Has to come before the fields are filled, since it starts a new category under
            // another number.
            if (action == "reset")
                editor.BitBtn4->click();
            if (action != "close") {
                editor.Edit3->setText(QStringLiteral("新套装"));
                editor.Edit6->setText("X1");
                editor.Edit7->setText(QStringLiteral("头饰"));
                editor.Edit13->setText("2");
                editor.BitBtn1->click();
                editor.BitBtn6->click();
            }
            editor.BitBtn9->click();
        }, [&] { window->spSkinButton6->click(); }));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(loaded, (QStringList{QStringLiteral("80002 货80002   10  "), QStringLiteral("80004 鞋   30  ")}));
        QCOMPARE(header, (QStringList{"2026-05-01", "DD2605090010002", QStringLiteral("演出套装"),
                                      QStringLiteral("旧地址")}));
        const QString original = storedCategory("DD2605090010002");
        if (action == "save") {
            // Saving writes the new name as code and name, in the header and on the old lines too,
            // and derives the initials "xtz" from it. The address is kept; operator and date
            // become those of this save.
            QCOMPARE(original, QStringLiteral("新套装/新套装 xtz [旧地址] 管理员 1/0 2026-05-10:"
                                              " 新套装/新套装 80002 货80002    10  1/0/1/-/管理员"
                                              " 新套装/新套装 80004 鞋    30  1/0/1/-/管理员"
                                              " 新套装/新套装 X1 头饰  ts  2  1/0/1/-/管理员"));
        } else {
            // Both closing and resetting leave the stored category whole, with its old code,
            // operator and date.
            QVERIFY2(original.startsWith(QStringLiteral("K-yctz/演出套装 yctz [旧地址] 张三 1/0 2026-05-01:")),
                     qPrintable(original));
        }
        // Three were stored. A plain save replaces one of them and keeps the count at three; after
        // a reset the save adds a fourth.
        QCOMPARE(countOf("dd_hzb"), action == "reset" ? 4 : 3);
        QCOMPARE(window.current(), QString("DD2605090010002"));
    }

    // 修改 of a category another PC deleted after the list showed it is
    // refused and leaves the working table; the list then stands on its
    // first row. A category without lines opens with none.
    void changeOfACategoryGoneOrEmpty_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("deleted meanwhile") << true;
        QTest::newRow("without lines") << false;
    }

    void changeOfACategoryGoneOrEmpty()
    {
        QFETCH(bool, gone);
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        ListWindow window;
        QVERIFY(clickCell(window->dbgrid3, "khmc", QStringLiteral("空类别"), "khmc"));
        // Deleted after the list was read, so the row is still there to be chosen.
        if (gone)
            shared().execute("delete from dd_hzb where ddbh='DD2605090010003'");
        dbhouse->adobd.execute("insert into dd_mxbls (spbh, spmc) values ('X0', '上次剩下的')");
        ScriptedResponder responder;
        // A starting value no editor would load: it tells "the editor never opened" from "it
        // opened with no lines".
        QStringList loaded{"not shown"};
        const bool shown = withModal(Formxzdd, [&](TFormxzdd &) { loaded = workingLines(); },
                                     [&] { window->spSkinButton6->click(); });
        QCOMPARE(shown, !gone);
        if (gone) {
            QCOMPARE(responder.texts(), QStringList{QStringLiteral("租赁类别DD2605090010003已不存在，可能已被删除！")});
            // The leftover line survives, so the category is looked up before the working table is
            // cleared.
            QCOMPARE(workingLines(), QStringList{QStringLiteral("X0 上次剩下的   0  ")});
            QCOMPARE(window.current(), QString("DD2605090010001"));
        } else {
            QCOMPARE(responder.texts(), QStringList());
            QCOMPARE(loaded, QStringList());
            QCOMPARE(window.current(), QString("DD2605090010003"));
        }
    }

    void aDeleteTakesTheCategoryAway_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("deleted");
        const QString question = QStringLiteral("您确定要删除你选择的这条记录吗？");
        QTest::newRow("yes") << "yes" << QStringList{question} << true;
        QTest::newRow("no") << "no" << QStringList{question} << false;
        // The question still comes first; that the category is gone is noticed only after the
        // operator says yes. The flag is false because this click deleted nothing.
        QTest::newRow("deleted meanwhile")
            << "deleted" << QStringList{question, QStringLiteral("租赁类别DD2605090010001已被其他电脑删除！")} << false;
        QTest::newRow("saved again meanwhile")
            << "changed"
            << QStringList{question, QStringLiteral("租赁类别DD2605090010001已被其他电脑修改，请重新查询后再删除！")}
            << false;
    }

    // 删除 takes the files, lines, header and receipts of the category's
    // number after a question; the list starts again from its first row.
    void aDeleteTakesTheCategoryAway()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, told);
        QFETCH(bool, deleted);
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        insert("dd_wjb", {{"ddbh", "DD2605090010001"}, {"wjmc", QStringLiteral("合同")}});
        ListWindow window;
        // Read from the row as the list loaded it. Both changes below use it, as another PC with
        // the same list would, and the window keeps the old value.
        const qlonglong iid = dbhouse->qddhzcx->integer("iid");
        if (situation == "deleted")
            DeleteCategory(shared(), "DD2605090010001", iid);
        else if (situation == "changed")
            StoreCategory(shared(), {.number = "DD2605090010001", .loadedIid = iid, .name = QStringLiteral("改过的"),
                                     .address = {}, .date = Today, .operatorName = {}, .lines = {}});
        // Taken after the other PC's change and before the click, so "unchanged" means as that PC
        // left it; for the deleted category that is "none".
        const QString before = storedCategory("DD2605090010001");
        ScriptedResponder responder;
        // Queued before the click, because the question is asked and answered while the click
        // runs.
        responder.answer(situation != "no");
        window->spSkinButton1->click();
        QCOMPARE(responder.texts(), told);
        QCOMPARE(responder.requests.first().title, QStringLiteral("询问"));
        if (deleted) {
            QCOMPARE(storedCategory("DD2605090010001"), QString("none"));
            QCOMPARE(countOf("dd_mxb", "ddbh='DD2605090010001'"), 0);
            QCOMPARE(countOf("dd_wjb"), 0);
            QCOMPARE(window.listed(), (QStringList{QStringLiteral("演出套装"), QStringLiteral("空类别")}));
            QCOMPARE(window.lines(), QStringList{"80002"});
        } else {
            QCOMPARE(storedCategory("DD2605090010001"), before);
        }
        // The line of the neighbouring category stays in every situation, so the delete is bound
        // to one number.
        QCOMPARE(countOf("dd_mxb", "ddbh='DD2605090010002'"), 1);
    }

    // 导出Excel writes the lines shown under their titles; with no line
    // shown, or no category listed, nothing is asked.
    void theExportWritesTheLinesShown()
    {
        DbFixture fixture;
        PinnedClock clock;
        addThreeCategories();
        ListWindow window;
        ScriptedResponder responder;
        // Two ways to have no lines: a category without any, and a search that lists no category.
        // Neither may lead to a request for a file name.
        QVERIFY(clickCell(window->dbgrid3, "khmc", QStringLiteral("空类别"), "khmc"));
        window->spSkinButton3->click();
        window.search(QStringLiteral("无此类别"));
        window->spSkinButton3->click();
        QCOMPARE(responder.requests.size(), 0);
        // Lists the categories again, with the two lines of the first one to export.
        window.search({});
        const QString fileName = fixture.file("lines.xls");
        responder.answer(fileName);
        window->spSkinButton3->click();
        // The first request asks for the file name, so the closing message is the second.
        QCOMPARE(responder.texts().value(1), QStringLiteral("数据导出完毕！"));
        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(xlsCellText(cells, 0, 0), QStringLiteral("设备类别"));
        QCOMPARE(xlsCellText(cells, 0, 6), QStringLiteral("操作员"));
        QCOMPARE(xlsCellText(cells, 1, 1), QString("80001"));
        QCOMPARE(xlsCellText(cells, 2, 1), QString("80003"));
        // Row 0 holds the titles and rows 1 and 2 the two lines; an empty row 3 shows that nothing
        // was written after them.
        QVERIFY(!xlsCell(cells, 3, 0));
    }
};

// The moc include has to follow the class, because a class with Q_OBJECT defined in a .cpp file
// gets its meta-object code from there.
CHENGHE_DB_TEST_MAIN(TestXsddgl)
#include "tst_xsddgl.moc"
