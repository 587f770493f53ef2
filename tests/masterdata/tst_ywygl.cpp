/*
 * Drives the salesman list and its modal editor by clicks and typed text, then compares the rows
 * of dd_ywyb, the rows the list holds and the messages shown with what is expected. A test sets up
 * its fixture and salesmen first, then a responder that records the dialogs and replies from
 * queued answers, and last the list window. Answers have to be queued before the click that raises
 * the question. The list and the checks share the qywycx data set of the global dbhouse, so
 * reading that set tells what the window lists.
 */
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "customertest.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/xzywy.h"
#include "masterdata/ywygl.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

using CustomerTest::codes;

namespace {

// Left-out identity numbers and addresses are null strings. salesman() reads columns back with
// toString(), so a NULL column and an empty text compare equal in these tests.
void addSalesman(const QString &name, const QString &phone, const QString &id = {}, const QString &address = {})
{
    dbhouse->adoconn.execute("insert into dd_ywyb (xm, lxdh, sfzh, addr) values (:x, :p, :i, :a)",
                             {{"x", name}, {"p", phone}, {"i", id}, {"a", address}});
}

// 王芳, 李强, 张伟, 李娜: two names share their first character, two phones their beginning.
void addSalesmen()
{
    // Only this salesman has an identity number and an address, which the change and export tests
    // read back.
    addSalesman(QStringLiteral("王芳"), "13800001111", "440101199001011234", QStringLiteral("广州市"));
    addSalesman(QStringLiteral("李强"), "13900002222");
    addSalesman(QStringLiteral("张伟"), "13800003333");
    addSalesman(QStringLiteral("李娜"), "02088886666");
}

// name, phone, identity number, address; empty when there is no such salesman.
QStringList salesman(const QString &name)
{
    // Reads just the first match. Had a save added a second row of the same name, this would not
    // show it; salesmanCount() does.
    QSqlQuery row = dbhouse->adoconn.run("select xm, lxdh, sfzh, addr from dd_ywyb where xm = :x", {{"x", name}});
    if (!row.next())
        return {};
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()};
}

int salesmanCount()
{
    return dbhouse->adoconn.scalar("select count(*) from dd_ywyb").toInt();
}

// Takes the list by value, so the caller's stays as it was. Sorting both sides of a comparison
// makes it independent of how the database orders Chinese names.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

struct ListWindow
{
    // Becomes null by itself if the form is destroyed early, which the destructor relies on.
    QPointer<TFormywygl> form = new TFormywygl;

    ListWindow()
    {
        form->resize(900, 500);
        form->show();
        form->activateWindow();
        // A window that stays inactive only gives a warning here, since a constructor cannot end
        // the test; typed text may then fail to arrive.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the salesman list did not become active");
    }
    ~ListWindow()
    {
        // Closing may already destroy the form. The pointer is then null and the delete does
        // nothing; otherwise the delete frees it at once.
        if (form) {
            form->close();
            delete form;
        }
    }
    TFormywygl *operator->() const { return form; }
    QStringList listed() const { return codes(*dbhouse->qywycx, "xm"); }

    void search(const QString &text)
    {
        // typeText adds to what the field holds, so a second search would otherwise run on both
        // texts joined.
        form->Edit1->clear();
        typeText(form->Edit1, text);
        form->BitBtn1->click();
    }
};

void fill(TFormxzywy &editor, const QStringList &fields)
{
    QLineEdit *edits[] = {editor.Edit1, editor.Edit2, editor.Edit3, editor.Edit4};
    for (int i = 0; i < 4; ++i) {
        edits[i]->clear();
        // value() gives an empty string past the end of the list, so {name, phone} leaves the
        // identity number and address cleared.
        typeText(edits[i], fields.value(i));
    }
}

}

class TestYwygl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once, before the first test.
        RegisterMasterDataWindows();
    }

    // From the menu: every salesman, by name; 返回 closes.
    void opensFromTheMenuWithEverySalesman()
    {
        MainWindowFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        fixture.show();
        LogIn(fixture, "admin", DefaultAdminPassword());
        Formmain->MainMenu1->findChild<QAction *>("s_ywygl")->trigger();

        QVERIFY(Formywygl);
        // A guarded copy, because the global is checked on its own below and a plain pointer could
        // not tell that the form is gone.
        QPointer<TFormywygl> form = Formywygl;
        QMdiSubWindow *frame = Formmain->MdiArea->subWindowList().value(0);
        QVERIFY(frame && frame->widget() == form);
        QCOMPARE(form->windowTitle(), QString("业务员管理"));
        QCOMPARE(sorted(codes(*dbhouse->qywycx, "xm")), sorted({"王芳", "李强", "张伟", "李娜"}));
        QCOMPARE(form->dbgrid3->column(2).title, QString("身份证号"));

        form->BitBtn6->click();
        // Deletions put off with deleteLater() wait for an event loop. Delivering them here lets
        // the form go before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formywygl);
        QVERIFY(!dbhouse->qywycx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    // Names and phones that begin with the text.
    void searchFindsBeginningsOfNameOrPhone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("empty") << "" << sorted({"王芳", "李强", "张伟", "李娜"});
        QTest::newRow("name") << "李" << sorted({"李强", "李娜"});
        // 强 ends 李强, and 8888 in the last row sits inside 李娜's phone 02088886666; a search for
        // text anywhere would find both.
        QTest::newRow("name inside") << "强" << QStringList{};
        QTest::newRow("phone") << "138" << sorted({"王芳", "张伟"});
        QTest::newRow("phone inside") << "8888" << QStringList{};
    }

    void searchFindsBeginningsOfNameOrPhone()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addSalesmen();
        ListWindow window;
        window.search(text);
        QCOMPARE(sorted(window.listed()), listed);
    }

    // 新增: each new name is stored and the editor stays open, empty; a name
    // that is stored overwrites that salesman without asking and closes it.
    void addingSalesmen()
    {
        DbFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        ListWindow window;
        // Both flags start opposite to the expected result, so an editor step that is never
        // reached fails the test.
        bool openAfterNew = false;
        bool openAfterStored = true;
        // The second function opens the editor and the first works on it while it is modal. A
        // failed check inside the first leaves only that function, not the test.
        QVERIFY(withModal(Formxzywy, [&](TFormxzywy &editor) {
            QCOMPARE(editor.windowTitle(), QString("编辑业务员"));
            fill(editor, {"赵敏", "13700004444", "110101199202021111", "北京市"});
            editor.BitBtn1->click();
            openAfterNew = editor.isVisible();
            QVERIFY(editor.Edit1->text().isEmpty() && editor.Edit4->text().isEmpty());
            fill(editor, {"李强", "13911112222", "", "深圳市"});
            editor.BitBtn1->click();
            openAfterStored = editor.isVisible();
        }, [&] { window->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), (QStringList{"新增保存成功！", "修改成功！"}));
        QVERIFY(openAfterNew);
        QVERIFY(!openAfterStored);
        QCOMPARE(salesman("赵敏"), (QStringList{"赵敏", "13700004444", "110101199202021111", "北京市"}));
        QCOMPARE(salesman("李强"), (QStringList{"李强", "13911112222", "", "深圳市"}));
        // Four stored plus 赵敏; 李强 was overwritten, not added again.
        QCOMPARE(salesmanCount(), 5);
        QVERIFY(window.listed().contains("赵敏"));
    }

    void aNameIsRequired_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  ";
    }

    void aNameIsRequired()
    {
        QFETCH(QString, name);
        DbFixture fixture;
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(withModal(Formxzywy, [&](TFormxzywy &editor) {
            fill(editor, {name, "13700004444"});
            editor.BitBtn1->click();
            QVERIFY(editor.isVisible());
        }, [&] { window->BitBtn2->click(); }));
        QCOMPARE(responder.texts(), QStringList{"姓名不能为空！"});
        // No salesman was added beforehand, so any row would come from the refused save.
        QCOMPARE(salesmanCount(), 0);
    }

    // 修改 shows the current salesman; a changed phone is saved to that
    // salesman, a changed name makes a new one beside the old.
    void changingASalesman_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("count");
        // The count tells the cases apart: 4 means the row was overwritten, 5 that one was added.
        QTest::newRow("same name") << "王芳" << "修改成功！" << 4;
        QTest::newRow("new name") << "王芳芳" << "新增保存成功！" << 5;
    }

    void changingASalesman()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, count);
        DbFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        ListWindow window;
        // Leaves 王芳 as the single row, and so the current one for 修改.
        window.search("王");
        QStringList shown;
        QVERIFY(withModal(Formxzywy, [&](TFormxzywy &editor) {
            shown = QStringList{editor.Edit1->text(), editor.Edit2->text(), editor.Edit3->text(),
                                editor.Edit4->text()};
            // fill() clears all four fields, so the identity number and address shown must be
            // typed in again to be kept.
            fill(editor, {name, "13500005555", shown[2], shown[3]});
            editor.BitBtn1->click();
        }, [&] { window->BitBtn3->click(); }));
        QCOMPARE(shown, (QStringList{"王芳", "13800001111", "440101199001011234", "广州市"}));
        QCOMPARE(responder.texts(), QStringList{message});
        QCOMPARE(salesman(name).value(1), QString("13500005555"));
        QCOMPARE(salesmanCount(), count);
        // Under a new name, the old salesman must still have the old phone.
        if (name != "王芳")
            QCOMPARE(salesman("王芳").value(1), QString("13800001111"));
    }

    // 删除 asks, deletes the current salesman and keeps the search.
    void deletingASalesman_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void deletingASalesman()
    {
        QFETCH(bool, yes);
        DbFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        responder.answer(yes);
        ListWindow window;
        window.search("李");
        // Two salesmen are listed, so the click settles which one is deleted.
        QVERIFY(clickRow(window->dbgrid3, "李娜"));
        window->BitBtn4->click();
        QCOMPARE(responder.texts(), QStringList{"您确定要删除你选择的这条记录吗？"});
        QCOMPARE(salesman("李娜").isEmpty(), yes);
        QCOMPARE(sorted(window.listed()), yes ? QStringList{"李强"} : sorted({"李强", "李娜"}));
        QCOMPARE(window->Edit1->text(), QString("李"));
        QCOMPARE(salesmanCount(), yes ? 3 : 4);
    }

    // With no salesman listed, 修改, 删除 and 导出Excel do nothing.
    void commandsWithoutARowDoNothing()
    {
        DbFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        ListWindow window;
        window.search("nobody");
        // withModal returns false when no editor appears, which is the expected result here.
        QVERIFY(!withModal(Formxzywy, [](TFormxzywy &) {}, [&] { window->BitBtn3->click(); }));
        window->BitBtn4->click();
        window->BitBtn5->click();
        // Requests include file dialogs as well as messages, so this also shows that the export
        // asked for no file name.
        QCOMPARE(responder.requests.size(), 0);
        QCOMPARE(salesmanCount(), 4);
    }

    void exportWritesTheListedSalesmen()
    {
        DbFixture fixture;
        addSalesmen();
        ScriptedResponder responder;
        ListWindow window;
        window.search("王");
        const QString fileName = fixture.file("salesmen.xls");
        responder.answer(fileName);
        window->BitBtn5->click();
        // Entry 0 belongs to the file dialog, so the message is entry 1. value() gives an empty
        // string if it never came.
        QCOMPARE(responder.texts().value(1), QString("数据导出完毕！"));
        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto text = [&cells](int row, int column) { return xlsCellText(cells, row, column); };
        QCOMPARE(text(0, 0), QString("姓名"));
        QCOMPARE(text(0, 3), QString("住址"));
        QCOMPARE(text(1, 0), QString("王芳"));
        // A number cell holds a double, which cannot keep these 18 digits exactly; the full match
        // shows that none were rounded.
        QCOMPARE(text(1, 2), QString("440101199001011234"));
        // Row 0 holds the headings and row 1 王芳. An empty row 2 shows that the three salesmen
        // outside the search were left out.
        QVERIFY(!xlsCell(cells, 2, 0));
    }
};

CHENGHE_DB_TEST_MAIN(TestYwygl)
#include "tst_ywygl.moc"
