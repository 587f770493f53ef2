/*
 * Works the goods list window through its buttons, menus and tree over a filled test database, and
 * checks both what the window lists and what the tables hold afterwards. The order of set-up
 * matters: a DbFixture first, then addShop() with goods 80001 to 80004, then the window. Message
 * boxes go to a ScriptedResponder, whose answers are queued before the click that asks and whose
 * collected texts are compared later. Modal dialogs are driven from a lambda given to withModal(),
 * since the click that opens one blocks until it closes. Window and checks share the global
 * dbhouse, whose query qspcx tells what is listed.
 */
#include "baddbsetting.h"
#include "core/dbware.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "goodstest.h"
#include "mainwindowfixture.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/spcxts.h"
#include "masterdata/spgl.h"
#include "masterdata/xgt.h"
#include "masterdata/xzsp.h"
#include "platform/db/connection.h"
#include "platform/files/gbk.h"
#include "platform/imaging/pictureview.h"
#include "responder.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

using namespace GoodsTest;
using CustomerTest::clickNode;
using CustomerTest::codes;
using CustomerTest::node;
using CustomerTest::treeLoaded;

namespace {

// Compared letter by letter with the texts the responder collected, so a change of wording in the
// window has to be made here too.
const QString DeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
const QString DeleteAllQuestion = QStringLiteral("您确定要删除全部商品记录吗？");

// The goods list as the main window shows it, with its tree loaded.
struct ListWindow
{
    // A QPointer turns null by itself when the window is deleted, so the destructor can tell
    // whether there is still a window to close.
    QPointer<TFormspgl> form = new TFormspgl;

    ListWindow()
    {
        form->resize(1200, 600);
        form->show();
        form->activateWindow();
        // Key presses and focus need an active window. A timeout here or in the tree wait gives a
        // warning and the test goes on, so read a later failure together with these warnings.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the goods list did not become active");
        if (!treeLoaded(form->tree1, 2))
            qWarning("the category tree did not load");
    }
    ~ListWindow()
    {
        // If close() already frees the window, form is null by the next line, and deleting a null
        // pointer does nothing.
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormspgl *operator->() const { return form; }
    QStringList listed() const { return codes(*dbhouse->qspcx, "spbh"); }
    QString current() const { return dbhouse->qspcx->text("spbh"); }
};

bool clickGoods(DataGrid *grid, const QString &code)
{
    return clickRow(grid, code);
}

// Everything stored of the goods: its row, picture rows and stock rows.
QList<int> storedOf(const QString &code)
{
    // The counts come in the order goods, pictures, stock: {1, 1, 2} is one goods row, one picture
    // row and two stock rows, and {0, 0, 0} means nothing is left of the item.
    const QVariantMap key{{"k", code}};
    return {count("dd_spmcb", "spbh = :k", key), count("dd_sptpb", "spbh = :k", key),
            count("dd_kcb", "spbh = :k", key)};
}

// The store refuses to delete goods item 80003, as a failing statement would.
void refuseToDelete80003()
{
    // The trigger lives in the test database, so the failure comes from the statement itself and
    // passes through the window's normal error path. Deletes of other goods still succeed, which
    // lets a test see whether work done before the failure is undone.
    Connection &db = dbhouse->adoconn;
    if (db.backend() == Backend::SQLite) {
        // raise(abort) undoes the failing statement but leaves an open transaction as it was, so
        // earlier deletes are undone by a rollback in the code under test, not by the trigger.
        db.execute("create trigger keep_80003 before delete on dd_spmcb when old.spbh = '80003' "
                   "begin select raise(abort, 'kept'); end");
    } else {
        // PostgreSQL wants the trigger body as a function, created before the trigger that names
        // it. Returning old lets the delete go on; a null from a before-row trigger would silently
        // skip the row.
        db.execute("create function keep_80003() returns trigger as $$ begin if old.spbh = '80003' then "
                   "raise exception 'kept'; end if; return old; end $$ language plpgsql");
        db.execute("create trigger keep_80003 before delete on dd_spmcb for each row execute function keep_80003()");
    }
}

}

class TestSpgl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        RegisterMasterDataWindows();
    }

    void opensFromTheMainWindowAndReturnCloses_data()
    {
        QTest::addColumn<QString>("command");
        // Both rows name a command of the main window, one from the menu and one from the
        // navigation, and have to end in the same window.
        QTest::newRow("menu 产品资料登记") << "s_spsz";
        QTest::newRow("navigation 产品资料登记") << "spSkinButton12";
    }

    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        addShop();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);

        QVERIFY(Formspgl);
        // The global Formspgl is expected to be null after closing, so a QPointer of the test's
        // own is kept to see that the window object itself is freed.
        QPointer<TFormspgl> form = Formspgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QString("产品管理"));
        QCOMPARE(codes(*dbhouse->qspcx, "spbh"), (QStringList{"80001", "80002", "80003", "80004"}));
        QVERIFY(treeLoaded(form->tree1, 2));
        // The branch may open a little after the tree has loaded, so this check is repeated until
        // it holds or times out.
        QTRY_VERIFY(node(form->tree1, {"男装", "上衣"})->isExpanded());
        form->BitBtn11->click();
        QVERIFY(!node(form->tree1, {"男装"})->isExpanded());
        form->BitBtn10->click();
        QVERIFY(node(form->tree1, {"男装"})->isExpanded());

        form->BitBtn4->click();
        // A window closed with deleteLater() is freed when its event is handled. No event loop
        // runs here, so the deferred deletes are sent by hand; without this the QPointer could
        // still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formspgl);
        // Closing the window also has to close the shared query, which outlives it in dbhouse.
        QVERIFY(!dbhouse->qspcx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    void aCategoryListsItsGoodsAndThoseBelow_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("listed");
        // The path names the nodes below the root, so an empty path is the root itself. 80004
        // appears in no other row of this table: it is filed directly under 所有.
        QTest::newRow("所有") << QStringList{} << QStringList{"80001", "80002", "80003", "80004"};
        QTest::newRow("男装") << QStringList{"男装"} << QStringList{"80001", "80002"};
        QTest::newRow("衬衫") << QStringList{"男装", "上衣", "衬衫"} << QStringList{"80001"};
        QTest::newRow("女装") << QStringList{"女装"} << QStringList{"80003"};
    }

    void aCategoryListsItsGoodsAndThoseBelow()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        ListWindow window;
        QVERIFY(clickNode(window->tree1, path));
        QCOMPARE(window.listed(), listed);
    }

    // A goods list whose categories cannot be read says so once, in words,
    // and its root still lists every goods item; opened again once the
    // database is reached, it shows the categories.
    void categoriesThatCannotBeReadAreToldOnce()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        {
            // The setting stays bad for this inner block. The window has to be deleted inside it,
            // so that the second window opens after the setting is good again.
            BadDatabaseSetting bad;
            // Built by hand because ListWindow waits for a loaded tree, which cannot come here.
            QPointer<TFormspgl> form = new TFormspgl;
            form->show();
            // The message may arrive after show() has returned, so the count is polled.
            QTRY_COMPARE(responder.texts().size(), 1);
            QVERIFY2(responder.lastText().startsWith(QStringLiteral("没有读出类别：")), qPrintable(responder.lastText()));
            QCOMPARE(form->tree1->topLevelItemCount(), 1);
            QCOMPARE(form->tree1->topLevelItem(0)->text(0), QStringLiteral("所有"));
            QCOMPARE(form->tree1->topLevelItem(0)->childCount(), 0);
            // The goods are still expected through qspcx while the categories cannot be read.
            QVERIFY(clickNode(form->tree1, {}));
            QCOMPARE(codes(*dbhouse->qspcx, "spbh"), (QStringList{"80001", "80002", "80003", "80004"}));
            form->close();
            delete form;
        }
        ListWindow window;
        QVERIFY(node(window->tree1, {"男装", "上衣", "衬衫"}));
        // The responder has lived through both windows, so a count of 1 shows that the second
        // opening reported nothing.
        QCOMPARE(responder.texts().size(), 1);
    }

    // 查询: the code by its beginning; name, model or initials anywhere.
    void searchFindsCodeNameModelOrInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty") << "" << QStringList{"80001", "80002", "80003", "80004"};
        QTest::newRow("code begins") << "80003" << QStringList{"80003"};
        // A single letter inside the model is enough; 80003 is the one item without a match. A
        // code, by contrast, has to match from its first digit.
        QTest::newRow("model inside") << "l" << QStringList{"80001", "80002", "80004"};
        QTest::newRow("name inside") << "衬" << QStringList{"80001"};
    }

    void searchFindsCodeNameModelOrInitials()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        ListWindow window;
        // Copied out while the dialog is open, because the dialog may be gone when withModal()
        // returns.
        QString prompt;
        QVERIFY(withModal(Formspcxts, [&](TFormspcxts &search) {
            prompt = search.Label1->text();
            typeText(search.Edit1, text);
            search.BitBtn1->click();
        }, [&] { window->BitBtn8->click(); }));
        QCOMPARE(prompt, QString("输入商品编号或名称或规格或助记符"));
        QCOMPARE(window.listed(), listed);
    }

    // 新增产品 wants a category and files the goods there, under the root too.
    void newGoodsGoToTheClickedCategory()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        // withModal() gives false when no dialog came up. Nothing has been clicked in the tree
        // yet, so the button has to refuse with a message.
        QVERIFY(!withModal(Formxzsp, [](TFormxzsp &) {}, [&] { window->BitBtn9->click(); }));
        QCOMPARE(responder.texts(), QStringList{"请先选择一个类别(到本窗体左边的树形列表中选择 )"});
        // The first pass files 80005 under 女装, the second 80006 under the root. The order matters,
        // as each new code follows the highest one stored.
        for (const QStringList &path : {QStringList{"女装"}, QStringList{}}) {
            QVERIFY(clickNode(window->tree1, path));
            QVERIFY(withModal(Formxzsp, [](TFormxzsp &editor) {
                // A failed QVERIFY in this lambda leaves the lambda alone, not the test.
                QVERIFY(!editor.Edit1->isReadOnly());
                QVERIFY(editor.SpeedButton1->isEnabled());
                editor.SpeedButton1->click();
                typeText(editor.Edit2, "长裙");
                editor.BitBtn1->click();
                editor.BitBtn2->click();
            }, [&] { window->BitBtn9->click(); }));
        }
        QCOMPARE(goods("80005").value("lb").toString(), QString("女装"));
        // The goods row holds both the name of its category and the number: 2 for 女装, 0 for the
        // root.
        QCOMPARE(goods("80005").value("jiid").toInt(), 2);
        QCOMPARE(goods("80006").value("lb").toString(), QString("所有"));
        QCOMPARE(goods("80006").value("jiid").toInt(), 0);
        // The root was clicked last, so the list covers all six goods, including the one filed
        // under 女装.
        QCOMPARE(window.listed(), (QStringList{"80001", "80002", "80003", "80004", "80005", "80006"}));
    }

    // 修改 edits the current row with its picture and read-only code, then
    // goes back to the row clicked last, also when nothing was saved.
    void modifyEditsTheCurrentRowAndReturnsToTheClickedOne()
    {
        DbFixture fixture;
        addShop();
        addPicture("80002", "path\\80002\\a.jpg", picture(2));
        ScriptedResponder responder;
        // Answers the question whether to overwrite the existing record; the success text that
        // follows is a plain message.
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickGoods(window->dbgrid3, "80002"));
        QCOMPARE(SelectedMasterKey, QString("80002"));
        QVERIFY(sameColour(window->image88->image(), picture(2)));
        QVERIFY(withModal(Formxzsp, [](TFormxzsp &editor) {
            QCOMPARE(editor.Edit1->text(), QString("80002"));
            QVERIFY(editor.Edit1->isReadOnly());
            QVERIFY(!editor.SpeedButton1->isEnabled());
            QVERIFY(!editor.lblNodeCaption->isVisible());
            QVERIFY(sameColour(editor.picture(), picture(2)));
            editor.Edit5->setText("33");
            editor.BitBtn1->click();
        }, [&] { window->BitBtn1->click(); }));
        QCOMPARE(responder.texts(), (QStringList{"存在相同的商品编号，您确定要更新原来的记录吗？", "修改成功！"}));
        QCOMPARE(goods("80002").value("xsdj").toDouble(), 33.0);
        // Saving an item that already has a picture must not add a second picture row.
        QCOMPARE(picturePaths("80002").size(), 1);
        QCOMPARE(window.current(), QString("80002"));

        // The arrow key moves the current row without a click. Editing has to open 80003, the
        // current row, yet afterwards the list returns to 80002, the row clicked last.
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QCOMPARE(window.current(), QString("80003"));
        QString edited;
        QVERIFY(withModal(Formxzsp, [&](TFormxzsp &editor) {
            edited = editor.Edit1->text();
            editor.BitBtn2->click();
        }, [&] { window->BitBtn1->click(); }));
        QCOMPARE(edited, QString("80003"));
        QCOMPARE(window.current(), QString("80002"));

        // 80004 has no picture, so the one of 80002 must not stay on show.
        QVERIFY(clickGoods(window->dbgrid3, "80004"));
        QVERIFY(window->image88->isEmpty());
    }

    // 删除 takes the goods item with its pictures and its stock rows in
    // every warehouse; the picture files stay.
    void deletingGoodsTakesItsPicturesAndStockRows_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deletingGoodsTakesItsPicturesAndStockRows()
    {
        QFETCH(bool, yes);
        DbFixture fixture;
        addShop();
        addPicture("80001", "path\\80001\\a.jpg", picture(1));
        ScriptedResponder responder;
        responder.answer(yes);
        ListWindow window;
        QVERIFY(clickGoods(window->dbgrid3, "80001"));
        window->BitBtn2->click();
        QCOMPARE(responder.texts(), QStringList{DeleteQuestion});
        // The two stock rows of 80001 are in different warehouses and have to go together. After a
        // no, the picture row added above is still counted: {1, 1, 2}.
        QCOMPARE(storedOf("80001"), yes ? (QList<int>{0, 0, 0}) : (QList<int>{1, 1, 2}));
        QCOMPARE(storedOf("80002"), (QList<int>{1, 0, 1}));
        QCOMPARE(window.listed().contains("80001"), !yes);
        // The stored path has backslashes, while the file is looked up with forward slashes below
        // the fixture's folder.
        QVERIFY(QFile::exists(fixture.file("path/80001/a.jpg")));
    }

    // 全部删除 takes what the list shows: after a search only the matches.
    void deletingAllTakesTheListedGoods()
    {
        DbFixture fixture;
        addShop();
        addPicture("80003", "path\\80003\\a.jpg", picture(3));
        ScriptedResponder responder;
        // The first press is declined and must change nothing; the second is accepted. Both ask
        // the same question.
        responder.answer(false).answer(true);
        ListWindow window;
        QVERIFY(withModal(Formspcxts, [](TFormspcxts &search) {
            // Finds 80002 and 80003 by their initials, so 80001 and 80004 have to survive.
            typeText(search.Edit1, "h");   // 黑外套 hwt, 红裙 hq
            search.BitBtn1->click();
        }, [&] { window->BitBtn8->click(); }));
        window->BitBtn6->click();
        QCOMPARE(count("dd_spmcb"), 4);
        window->BitBtn6->click();
        QCOMPARE(responder.texts(), (QStringList{DeleteAllQuestion, DeleteAllQuestion}));
        QCOMPARE(column("select spbh from dd_spmcb order by spbh"), (QStringList{"80001", "80004"}));
        QCOMPARE(storedOf("80002"), (QList<int>{0, 0, 0}));
        QCOMPARE(storedOf("80003"), (QList<int>{0, 0, 0}));
        QCOMPARE(storedOf("80001"), (QList<int>{1, 0, 2}));
        // The search still applies after the delete, so the list is empty although two goods
        // remain in the table.
        QCOMPARE(window.listed(), QStringList());
    }

    // A delete that fails part way writes nothing: each goods item goes with
    // its pictures and stock rows, 全部删除 with every listed item, or not at all.
    void aFailedDeleteLeavesEverything_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("删除") << "BitBtn2";
        QTest::newRow("全部删除") << "BitBtn6";
    }

    void aFailedDeleteLeavesEverything()
    {
        QFETCH(QString, command);
        DbFixture fixture;
        addShop();
        addPicture("80003", "path\\80003\\a.jpg", picture(3));
        // Has to come after addShop(), as the trigger needs the goods table to exist.
        refuseToDelete80003();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickGoods(window->dbgrid3, "80003"));
        window->findChild<QPushButton *>(command)->click();
        // The first text is the question, the second the failure, whose detail carries the
        // database's own words.
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY(responder.requests.last().detail.contains("kept"));
        // With 全部删除 the list begins with 80001, which can be deleted before 80003 fails. Its rows
        // being intact shows that the whole run was rolled back.
        QCOMPARE(storedOf("80001"), (QList<int>{1, 0, 2}));
        QCOMPARE(storedOf("80003"), (QList<int>{1, 1, 1}));
        QCOMPARE(count("dd_spmcb"), 4);
    }

    // 编辑类别 renames the category and the category name of every goods item
    // filed in it or below it; the root is not renamed.
    void renamingACategoryRenamesItsGoods()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣"}));
        QVERIFY(withModal(Formxgt, [](TFormxgt &rename) {
            rename.Edit1->setText("外衣");
            rename.BitBtn1->click();
        }, [&] { window->N7->trigger(); }));
        // ID 3 is 上衣. 80001 is listed under 衬衫, one level further down, and its category name
        // changes as well.
        QCOMPARE(column("select Caption2 from jf_qybsp where ID = 3"), QStringList{"外衣"});
        QCOMPARE(column("select lb from dd_spmcb order by spbh"),
                 (QStringList{"外衣", "外衣", "女装", "所有"}));

        QVERIFY(clickNode(window->tree1, {}));
        QVERIFY(!withModal(Formxgt, [](TFormxgt &) {}, [&] { window->N7->trigger(); }));
        QCOMPARE(responder.texts(), QStringList{"禁止修改根节点！"});
        QCOMPARE(column("select lb from dd_spmcb order by spbh"),
                 (QStringList{"外衣", "外衣", "女装", "所有"}));
    }

    // A category with goods only in a category below it is kept.
    void aCategoryWithGoodsBelowIsNotDeleted()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣"}));
        window->N2->trigger();
        // The refusal is the one text collected, so it comes before any question and the queued
        // yes is not used.
        QCOMPARE(responder.texts(), QStringList{"此类别下面还有记录，不能删除！"});
        QCOMPARE(count("jf_qybsp"), 5);
        QCOMPARE(window.listed(), (QStringList{"80001", "80002"}));
    }

    void exportWritesTheListedGoods()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        // Narrows the list to 80003, so the export has to follow the list and not the whole table.
        QVERIFY(clickNode(window->tree1, {"女装"}));
        const QString fileName = fixture.file("goods.xls");
        // Answers the request for a file name, so it is queued before the export button is
        // clicked.
        responder.answer(fileName);
        window->BitBtn3->click();
        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Text cells hold GBK bytes. A missing cell gives an empty string, which then fails the
        // comparison instead of crashing.
        auto text = [&cells](int row, int column) {
            const XlsCellRead *cell = xlsCell(cells, row, column);
            return cell ? Gbk::decode(cell->value.toByteArray()) : QString();
        };
        QCOMPARE(text(0, 0), QString("产品编号"));
        QCOMPARE(text(0, 5), QString("租赁单价"));
        QCOMPARE(text(1, 0), QString("80003"));
        QCOMPARE(text(1, 1), QString("红裙"));
        // Row 0 holds the headings and row 1 the single goods item, so nothing may follow in row
        // 2.
        QVERIFY(!xlsCell(cells, 2, 0));
    }
};

CHENGHE_DB_TEST_MAIN(TestSpgl)
#include "tst_spgl.moc"
