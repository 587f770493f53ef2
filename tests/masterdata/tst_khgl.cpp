#include "core/dbware.h"
#include "core/main.h"
#include "customertest.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "masterdata/categorytree.h"
#include "masterdata/khgl.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/spcxts.h"
#include "masterdata/xgqcjf.h"
#include "masterdata/xgt.h"
#include "masterdata/xzddkh.h"
#include "masterdata/xzqy.h"
#include "responder.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace CustomerTest;

namespace {

// The customer list as the main window shows it, with its tree loaded.
struct ListWindow
{
    QPointer<TFormkhgl> form = new TFormkhgl;

    ListWindow()
    {
        form->resize(1000, 600);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the customer list did not become active");
        if (!treeLoaded(form->tree1, 2))
            qWarning("the category tree did not load");
    }
    ~ListWindow()
    {
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormkhgl *operator->() const { return form; }
    QStringList listed() const { return codes(*dbhouse->qkhcx); }
    QString current() const { return dbhouse->qkhcx->text("khbh"); }
};

// 导出Excel of the listed customers into `fileName`, told done; `cells` the
// cells written.
void exportList(const ListWindow &window, ScriptedResponder &responder, const QString &fileName,
                QList<XlsCellRead> &cells)
{
    const qsizetype asked = responder.requests.size();
    responder.answer(fileName);
    window->BitBtn3->click();
    QCOMPARE(responder.texts().value(asked + 1), QString("数据导出完毕！"));
    QString error;
    cells = xlsCells(readXlsRecords(fileName, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QList<int> categoryRows()
{
    QList<int> ids;
    QSqlQuery rows = dbhouse->adoconn.run("select ID from jf_qyb order by ID");
    while (rows.next())
        ids << rows.value(0).toInt();
    return ids;
}

QString categoryCaption(int id)
{
    return dbhouse->adoconn.scalar("select Caption2 from jf_qyb where ID = :id", {{"id", id}}).toString();
}

int parentOf(const QString &caption)
{
    return dbhouse->adoconn.scalar("select PID from jf_qyb where Caption2 = :c", {{"c", caption}}).toInt();
}

}

class TestKhgl : public QObject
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
        QTest::newRow("menu 客户管理") << "s_khgl";
        QTest::newRow("navigation 客户管理") << "spSkinButton7";
    }

    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        addShop();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);

        QVERIFY(Formkhgl);
        QPointer<TFormkhgl> form = Formkhgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QString("客户管理"));
        QCOMPARE(codes(*dbhouse->qkhcx), (QStringList{"K001", "K002", "K003", "K004"}));
        QVERIFY(treeLoaded(form->tree1, 2));
        // 300 ms after the show Timer1 opens every branch loaded by then, the
        // root's too. A loader slower than that (a busy machine) shows the
        // tree afterwards with its root closed: the timer then runs once more
        // over the whole tree, as the show started it.
        QTimer *expand = form->categories->Timer1;
        QCOMPARE(expand->interval(), 300);
        QVERIFY(expand->isSingleShot());
        QTRY_VERIFY(!expand->isActive());
        if (!node(form->tree1, {})->isExpanded()) {
            expand->start();
            QTRY_VERIFY(!expand->isActive());
        }
        QVERIFY(node(form->tree1, {})->isExpanded());
        QVERIFY(node(form->tree1, {"男装", "上衣"})->isExpanded());
        form->BitBtn7->click();
        QVERIFY(!node(form->tree1, {})->isExpanded());
        QVERIFY(!node(form->tree1, {"男装"})->isExpanded());

        form->BitBtn4->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formkhgl);
        QVERIFY(Formmain->MdiArea->subWindowList().isEmpty());
        QVERIFY(!dbhouse->qkhcx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    // Each customer stores its node and its ancestors, so a category lists
    // its own customers and those of every category below it.
    void aCategoryListsItsCustomersAndThoseBelow_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("所有") << QStringList{} << QStringList{"K001", "K002", "K003", "K004"};
        QTest::newRow("男装") << QStringList{"男装"} << QStringList{"K001", "K002"};
        QTest::newRow("上衣") << QStringList{"男装", "上衣"} << QStringList{"K001", "K002"};
        QTest::newRow("衬衫") << QStringList{"男装", "上衣", "衬衫"} << QStringList{"K001"};
        QTest::newRow("外套") << QStringList{"男装", "上衣", "外套"} << QStringList{};
        QTest::newRow("女装") << QStringList{"女装"} << QStringList{"K003"};
    }

    void aCategoryListsItsCustomersAndThoseBelow()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, path));
        QCOMPARE(window.listed(), listed);
        QCOMPARE(responder.texts(), QStringList());
    }

    void searchFindsCodeNameOrInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty") << "" << QStringList{"K001", "K002", "K003", "K004"};
        QTest::newRow("code begins") << "K003" << QStringList{"K003"};
        QTest::newRow("code inside") << "003" << QStringList{};
        QTest::newRow("name inside") << "四" << QStringList{"K002"};
        QTest::newRow("initials inside") << "l" << QStringList{"K002", "K004"};
        QTest::newRow("phone") << "13800000002" << QStringList{};
    }

    void searchFindsCodeNameOrInitials()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        ListWindow window;
        QString prompt;
        QVERIFY(withModal(Formspcxts, [&](TFormspcxts &search) {
            prompt = search.windowTitle() + ":" + search.Label1->text();
            typeText(search.Edit1, text);
            search.BitBtn1->click();
        }, [&] { window->BitBtn6->click(); }));
        QCOMPARE(prompt, QString("提示:输入客户编号或名称或助记符"));
        QCOMPARE(window.listed(), listed);
    }

    void aCancelledSearchKeepsTheList()
    {
        DbFixture fixture;
        addShop();
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"女装"}));
        QVERIFY(withModal(Formspcxts, [](TFormspcxts &search) {
            typeText(search.Edit1, "K");
            search.BitBtn2->click();
        }, [&] { window->BitBtn6->click(); }));
        QCOMPARE(window.listed(), QStringList{"K003"});
    }

    void aNewCustomerNeedsACategory()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(!withModal(Formxzddkh, [](TFormxzddkh &) {}, [&] { window->BitBtn9->click(); }));
        QCOMPARE(responder.texts(), QStringList{"请先选择一个类别(到本窗体左边的树形列表中选择 )"});
    }

    // 新增客户 files the customers in the clicked category, one after the other.
    void newCustomersGoToTheClickedCategory()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣", "衬衫"}));
        QVERIFY(withModal(Formxzddkh, [](TFormxzddkh &editor) {
            QCOMPARE(editor.lblNodeCaption->text(), QString("衬衫"));
            QVERIFY(!editor.Edit1->isReadOnly());
            QVERIFY(editor.SpeedButton1->isEnabled());
            for (const auto &[code, name] : {std::pair{"K101", "孙七"}, {"K102", "周八"}}) {
                editor.Edit1->setText(code);
                typeText(editor.Edit2, name);
                editor.Edit5->setText("020");
                choose(editor.cbfy, "否");
                editor.BitBtn1->click();
            }
            editor.BitBtn2->click();
        }, [&] { window->BitBtn9->click(); }));
        QCOMPARE(responder.texts(), (QStringList{"新增成功！", "新增成功！"}));
        for (const char *code : {"K101", "K102"}) {
            const QVariantMap row = customer(code);
            QCOMPARE(row.value("lb").toString(), QString("衬衫"));
            QCOMPARE(row.value("jiid").toInt(), 4);
            QCOMPARE(row.value("fid").toInt(), 3);
            QCOMPARE(row.value("fid2").toInt(), 1);
            QCOMPARE(row.value("fid3").toInt(), 0);
        }
        QCOMPARE(customer("K102").value("pyzjh").toString(), QString("zb"));
        // The list shows the category with them.
        QCOMPARE(window.listed(), (QStringList{"K001", "K101", "K102"}));
    }

    // 修改客户 edits the current row, asks before it saves, and then goes back
    // to the row clicked last, also when nothing was saved.
    void modifyEditsTheCurrentRowAndReturnsToTheClickedOne()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickRow(window->dbgrid3, "K002"));
        QCOMPARE(SelectedMasterKey, QString("K002"));
        QVERIFY(withModal(Formxzddkh, [](TFormxzddkh &editor) {
            QCOMPARE(editor.Edit1->text(), QString("K002"));
            QVERIFY(editor.Edit1->isReadOnly());
            QVERIFY(!editor.SpeedButton1->isEnabled());
            QVERIFY(!editor.lblNodeCaption->isVisible());
            QCOMPARE(editor.cbfy->currentText(), QString("否"));
            editor.Edit3->setText("李经理");
            editor.BitBtn1->click();
            QVERIFY(!editor.isVisible());
        }, [&] { window->BitBtn1->click(); }));
        QCOMPARE(responder.texts(), (QStringList{"存在相同的客户编号，您确定要更新原来的记录吗？", "修改成功！"}));
        QCOMPARE(customer("K002").value("lxr").toString(), QString("李经理"));
        QCOMPARE(window.current(), QString("K002"));

        // The keyboard moves the row on without a click: the editor shows that
        // row, and 返回 goes back to the one clicked.
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QTest::keyClick(window->dbgrid3, Qt::Key_Down);
        QCOMPARE(window.current(), QString("K004"));
        QString edited;
        QVERIFY(withModal(Formxzddkh, [&](TFormxzddkh &editor) {
            edited = editor.Edit1->text();
            editor.BitBtn2->click();
        }, [&] { window->BitBtn1->click(); }));
        QCOMPARE(edited, QString("K004"));
        QCOMPARE(window.current(), QString("K002"));
    }

    void deletingACustomerAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("yes");
        QTest::newRow("删除客户, yes") << "BitBtn2" << true;
        QTest::newRow("删除客户, no") << "BitBtn2" << false;
        QTest::newRow("删除一条客户, yes") << "N3" << true;
    }

    void deletingACustomerAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(bool, yes);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        responder.answer(yes);
        ListWindow window;
        QVERIFY(clickRow(window->dbgrid3, "K003"));
        if (command == "N3")
            window->N3->trigger();
        else
            window->BitBtn2->click();
        QCOMPARE(responder.texts(), QStringList{"您确定要删除你选择的这条记录吗？"});
        QCOMPARE(customer("K003").isEmpty(), yes);
        QCOMPARE(window.listed().contains("K003"), !yes);
        QCOMPARE(customerCount(), yes ? 3 : 4);
    }

    void openingPoints_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("number") << "50.5" << true << 50.5 << QStringList{};
        QTest::newRow("not a number") << "abc" << true << 120.0 << QStringList{"“abc”不是有效的积分！"};
        QTest::newRow("cancelled") << "80" << false << 120.0 << QStringList{};
    }

    void openingPoints()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirmed);
        QFETCH(double, stored);
        QFETCH(QStringList, messages);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickRow(window->dbgrid3, "K001"));
        QStringList shown;
        QVERIFY(withModal(Formxgqcjf, [&](TFormxgqcjf &points) {
            shown = QStringList{points.windowTitle(), points.Edit1->text(), points.Edit2->text(), points.Edit3->text()};
            QVERIFY(points.Edit1->isReadOnly());
            points.Edit3->setText(typed);
            (confirmed ? points.BitBtn1 : points.BitBtn2)->click();
        }, [&] { window->N9->trigger(); }));
        QCOMPARE(shown, (QStringList{"修改积分提示", "K001", "张三", "120"}));
        QCOMPARE(responder.texts(), messages);
        QCOMPARE(customer("K001").value("jf").toDouble(), stored);
        QCOMPARE(window.current(), QString("K001"));
    }

    // New categories beside and below the selected one; renaming keeps the
    // customers' category names; the root is neither renamed nor deleted.
    void categoriesAreEditedFromTheTreeMenu()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣"}));
        QStringList lines;
        QVERIFY(withModal(Formxzqy, [&](TFormxzqy &name) {
            lines = QStringList{name.windowTitle(), name.Label2->text(), name.Label3->text()};
            typeText(name.Edit1, "裤子");
            name.BitBtn1->click();
        }, [&] { window->N4->trigger(); }));
        QCOMPARE(lines, (QStringList{"奖扣设置", "上衣", "男装"}));
        QCOMPARE(parentOf("裤子"), 1);
        QVERIFY(node(window->tree1, {"男装", "裤子"}));

        QVERIFY(clickNode(window->tree1, {"男装", "上衣", "衬衫"}));
        QVERIFY(withModal(Formxzqy, [](TFormxzqy &name) {
            typeText(name.Edit1, "长袖");
            name.BitBtn1->click();
        }, [&] { window->N5->trigger(); }));
        QCOMPARE(parentOf("长袖"), 4);
        QVERIFY(withModal(Formxzqy, [](TFormxzqy &name) {
            typeText(name.Edit1, "不要的");
            name.BitBtn2->click();
        }, [&] { window->N5->trigger(); }));
        QCOMPARE(categoryRows().size(), 7);
        // A name of blanks names nothing: refused, new or renamed.
        QVERIFY(withModal(Formxzqy, [](TFormxzqy &name) {
            name.Edit1->setText("  ");
            name.BitBtn1->click();
        }, [&] { window->N5->trigger(); }));
        QVERIFY(withModal(Formxgt, [](TFormxgt &rename) {
            rename.Edit1->setText("");
            rename.BitBtn1->click();
        }, [&] { window->N7->trigger(); }));
        QCOMPARE(responder.texts(), (QStringList{"类别名称不能为空！", "类别名称不能为空！"}));
        responder.requests.clear();
        QCOMPARE(categoryRows().size(), 7);
        QCOMPARE(categoryCaption(4), QString("衬衫"));

        QVERIFY(withModal(Formxgt, [&](TFormxgt &rename) {
            lines = QStringList{rename.windowTitle(), rename.Edit1->text()};
            rename.Edit1->setText("正装衬衫");
            rename.BitBtn1->click();
        }, [&] { window->N7->trigger(); }));
        QCOMPARE(lines, (QStringList{"修改", "衬衫"}));
        QCOMPARE(categoryCaption(4), QString("正装衬衫"));
        QCOMPARE(node(window->tree1, {"男装", "上衣", "正装衬衫"}), window->tree1->currentItem());
        QCOMPARE(customer("K001").value("lb").toString(), QString("衬衫"));
        // A new customer now takes the new name.
        QVERIFY(withModal(Formxzddkh, [](TFormxzddkh &editor) {
            QCOMPARE(editor.lblNodeCaption->text(), QString("正装衬衫"));
        }, [&] { window->BitBtn9->click(); }));

        QVERIFY(clickNode(window->tree1, {}));
        QVERIFY(!withModal(Formxgt, [](TFormxgt &) {}, [&] { window->N7->trigger(); }));
        QCOMPARE(responder.texts(), QStringList{"禁止修改根节点！"});
        QCOMPARE(node(window->tree1, {})->text(0), QString("所有"));
    }

    void deletingACategory_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("remaining");
        const QString refused = "此类别下面还有记录，不能删除！";
        QTest::newRow("customers below") << QStringList{"男装"} << true << QStringList{refused}
                                         << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("empty branch, yes") << QStringList{"男装", "上衣", "外套"} << true
                                           << QStringList{"你确认要删除\"外套\"吗?"} << QList<int>{1, 2, 3, 4};
        QTest::newRow("empty branch, no") << QStringList{"男装", "上衣", "外套"} << false
                                          << QStringList{"你确认要删除\"外套\"吗?"}
                                          << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("root") << QStringList{} << true << QStringList{refused} << QList<int>{1, 2, 3, 4, 5, 6};
    }

    void deletingACategory()
    {
        QFETCH(QStringList, path);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, remaining);
        DbFixture fixture;
        addShop();
        addCategory(6, 5, "羽绒服");
        ScriptedResponder responder;
        responder.answer(yes);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, path));
        window->N2->trigger();
        QCOMPARE(responder.texts(), messages);
        if (messages.first().startsWith("你确认"))
            QCOMPARE(responder.requests.first().title, QString("提示"));
        QCOMPARE(categoryRows(), remaining);
        QCOMPARE(node(window->tree1, path) != nullptr, remaining.size() == 6);
    }

    void anEmptyStoreRefusesToDeleteTheRoot()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        responder.answer(true);
        TFormkhgl *form = new TFormkhgl;
        form->show();
        QVERIFY(QTest::qWaitFor([form] { return form->tree1->topLevelItemCount() == 1; }, 5000));
        QVERIFY(clickNode(form->tree1, {}));
        form->N2->trigger();
        QCOMPARE(responder.texts(), (QStringList{"你确认要删除\"所有\"吗?", "禁止删除根节点！"}));
        QCOMPARE(form->tree1->topLevelItemCount(), 1);
        form->close();
        delete form;
    }

    // The tree commands and a click want a selected category with a name.
    void commandsWantASelectedCategory_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("messages");
        const QStringList noArea{"请先选择一个区域!"};
        QTest::newRow("新增同级类别") << "N4" << noArea;
        QTest::newRow("新增下一级类别") << "N5" << QStringList{"请先选择一个项目!"};
        QTest::newRow("新增下一级类别 below a category without a name") << "click N5" << noArea + noArea;
        QTest::newRow("删除类别") << "N2" << noArea;
        QTest::newRow("编辑类别") << "N7" << QStringList{};
        QTest::newRow("click on a category without a name") << "click" << noArea;
    }

    void commandsWantASelectedCategory()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, messages);
        DbFixture fixture;
        addShop();
        addCategory(6, 2, "");
        ScriptedResponder responder;
        ListWindow window;
        if (command.startsWith("click")) {
            QVERIFY(clickNode(window->tree1, {"女装", ""}));
            if (command.endsWith("N5"))
                window->N5->trigger();
        } else {
            window->tree1->clearSelection();
            window->findChild<QAction *>(command)->trigger();
        }
        QCOMPARE(responder.texts(), messages);
        QCOMPARE(categoryRows().size(), 6);
        QVERIFY(!Formxzqy && !Formxgt);
        QCOMPARE(window.listed().size(), 4);
    }

    // The category deleted, a new customer goes to the category highlighted
    // in its place, never to the one that is gone.
    void aDeletedCategoryTakesNoNewCustomers()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣", "外套"}));
        window->N2->trigger();
        QCOMPARE(categoryRows(), (QList<int>{1, 2, 3, 4}));
        // The tree may be loaded anew once events run, which frees its items:
        // the highlighted caption is read while nothing has run yet.
        const QList<QTreeWidgetItem *> selected = window->tree1->selectedItems();
        QCOMPARE(selected.size(), 1);
        const QString highlighted = selected.first()->text(0);
        QVERIFY(highlighted != QString("外套"));
        QString filedIn;
        QVERIFY(withModal(Formxzddkh, [&](TFormxzddkh &editor) { filedIn = editor.lblNodeCaption->text(); },
                          [&] { window->BitBtn9->click(); }));
        QCOMPARE(filedIn, highlighted);
    }

    void exportWritesTheListedCustomers()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"男装", "上衣", "外套"}));
        window->BitBtn3->click();
        QVERIFY(responder.requests.isEmpty());

        QVERIFY(clickNode(window->tree1, {"男装"}));
        QList<XlsCellRead> cells;
        exportList(window, responder, fixture.file("customers.xls"), cells);
        auto text = [&cells](int row, int column) { return xlsCellText(cells, row, column); };
        QCOMPARE(text(0, 0), QString("客户编号"));
        QCOMPARE(text(0, 13), QString("拼音助记符"));
        QCOMPARE(text(1, 0), QString("K001"));
        QCOMPARE(text(2, 1), QString("李四"));
        QVERIFY(!xlsCell(cells, 3, 0));
    }

    // A list longer than a screen shows its first rows and reads the rest
    // when needed: a title click shows the first screen of every customer in
    // the new order, the export writes every one, and the lookups over the
    // same dataset read every row again once the window closes.
    void aLongListSortsAndExportsEveryCustomer()
    {
        DbFixture fixture;
        addCategoryTree();
        const int count = DataGrid::ScreenRows + 30;
        {
            Transaction transaction(dbhouse->adoconn);
            for (int n = 1; n <= count; ++n)
                addCustomer({{"khbh", QString("K%1").arg(n, 4, 10, QChar('0'))},
                             {"khmc", QStringLiteral("客户%1").arg(n)}, {"jiid", 0}});
            transaction.commit();
        }
        ScriptedResponder responder;
        ListWindow window;
        const DataSet &customers = *dbhouse->qkhcx;
        QVERIFY(customers.fetchedCount() < count);

        QHeaderView *titles = window->dbgrid3->horizontalHeader();
        const int code = window->dbgrid3->columnOf("khbh");
        const QPoint title(titles->sectionViewportPosition(code) + titles->sectionSize(code) / 2, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, title);
        QVERIFY(window->dbgrid3->model()->rowCount() < count);
        QCOMPARE(window->dbgrid3->cellText(0, code), QString("K%1").arg(count, 4, 10, QChar('0')));

        QList<XlsCellRead> cells;
        exportList(window, responder, fixture.file("customers.xls"), cells);
        QVERIFY(xlsCell(cells, count, 0));
        QVERIFY(!xlsCell(cells, count + 1, 0));

        window->BitBtn4->click();
        QCOMPARE(dbhouse->qkhcx->pageRows(), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestKhgl)
#include "tst_khgl.moc"
