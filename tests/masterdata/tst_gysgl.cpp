#include "core/dbware.h"
#include "core/main.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/xzddgys.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "suppliertest.h"
#include "testmain.h"
#include "xlsrecords.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

using namespace CustomerTest;
using namespace SupplierTest;

class TestGysgl : public QObject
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
        QTest::newRow("menu 供应商管理") << "s_gysgl";
        QTest::newRow("navigation 供应商管理") << "spSkinButton11";
    }

    void opensFromTheMainWindowAndReturnCloses()
    {
        QFETCH(QString, command);
        MainWindowFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        LogInAsAdminAndRun(fixture, command);

        QVERIFY(Formgysgl);
        QPointer<TFormgysgl> form = Formgysgl;
        QVERIFY(IsTheMaximizedChild(form));
        QCOMPARE(form->windowTitle(), QString("供应商管理"));
        QCOMPARE(codes(*dbhouse->qgyscx, "gysbh"), (QStringList{"S001", "S002", "S003", "S004"}));
        QVERIFY(treeLoaded(form->tree1, 2));
        QTRY_VERIFY(node(form->tree1, {"服装", "戏服"})->isExpanded());

        form->BitBtn4->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
        QVERIFY(!Formgysgl);
        QVERIFY(!dbhouse->qgyscx->isActive());
        QCOMPARE(responder.texts(), QStringList());
    }

    void aCategoryListsItsSuppliersAndThoseBelow_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("所有") << QStringList{} << QStringList{"S001", "S002", "S003", "S004"};
        QTest::newRow("服装") << QStringList{"服装"} << QStringList{"S001", "S002"};
        QTest::newRow("京剧") << QStringList{"服装", "戏服", "京剧"} << QStringList{"S001"};
        QTest::newRow("越剧") << QStringList{"服装", "戏服", "越剧"} << QStringList{};
        QTest::newRow("道具") << QStringList{"道具"} << QStringList{"S003"};
    }

    void aCategoryListsItsSuppliersAndThoseBelow()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addSuppliers();
        ListWindow window;
        QVERIFY(clickNode(window->tree1, path));
        QCOMPARE(window.listed(), listed);
    }

    // 新增 files new suppliers in the clicked category, one after the other,
    // without a phone if need be.
    void newSuppliersGoToTheClickedCategory()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(!withModal(Formxzddgys, [](TFormxzddgys &) {}, [&] { window->BitBtn9->click(); }));
        QCOMPARE(responder.texts(), QStringList{"请先选择一个类别"});

        QVERIFY(clickNode(window->tree1, {"服装", "戏服", "越剧"}));
        QVERIFY(withModal(Formxzddgys, [](TFormxzddgys &editor) {
            QCOMPARE(editor.windowTitle(), QString("编辑供应商"));
            QCOMPARE(editor.lblNodeCaption->text(), QString("越剧"));
            QVERIFY(!editor.Edit1->isReadOnly());
            for (const auto &[code, name] : {std::pair{"S101", "绍兴戏装"}, {"S102", "嵊州剧服"}}) {
                editor.Edit1->setText(code);
                typeText(editor.Edit2, name);
                editor.BitBtn1->click();
            }
            editor.BitBtn2->click();
        }, [&] { window->BitBtn9->click(); }));
        QCOMPARE(responder.texts().mid(1), (QStringList{"新增成功！", "新增成功！"}));
        QCOMPARE(filing("S101"), (QList<int>{5, 3, 1, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(supplier("S102").value("pyzjh").toString(), QString("szjf"));
        QCOMPARE(window.listed(), (QStringList{"S101", "S102"}));
    }

    // 修改 edits the current row with its code fixed, asks before it saves,
    // and then goes back to the row clicked last.
    void modifyEditsTheCurrentRow()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickRow(window->dbgrid3, "S002"));
        QCOMPARE(SelectedMasterKey, QString("S002"));
        QVERIFY(withModal(Formxzddgys, [](TFormxzddgys &editor) {
            QCOMPARE(editor.Edit1->text(), QString("S002"));
            QCOMPARE(editor.Edit2->text(), QString("杭州丝绸"));
            QCOMPARE(editor.Edit5->text(), QString("057188886666"));
            QVERIFY(editor.Edit1->isReadOnly());
            QVERIFY(!editor.SpeedButton1->isEnabled());
            QVERIFY(!editor.lblNodeCaption->isVisible());
            editor.Edit3->setText("周经理");
            editor.BitBtn1->click();
            QVERIFY(!editor.isVisible());
        }, [&] { window->BitBtn1->click(); }));
        QCOMPARE(responder.texts(), (QStringList{"存在相同的供应商编号，您确定要更新原来的记录吗？", "修改成功！"}));
        QCOMPARE(supplier("S002").value("lxr").toString(), QString("周经理"));
        QCOMPARE(supplier("S002").value("lb").toString(), QString("戏服"));
        QCOMPARE(window.current(), QString("S002"));
    }

    void deletingASupplierAsksFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("yes");
        QTest::newRow("删除, yes") << "BitBtn2" << true;
        QTest::newRow("删除, no") << "BitBtn2" << false;
        QTest::newRow("删除一条供应商, yes") << "N3" << true;
    }

    void deletingASupplierAsksFirst()
    {
        QFETCH(QString, command);
        QFETCH(bool, yes);
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(yes);
        ListWindow window;
        QVERIFY(clickRow(window->dbgrid3, "S003"));
        if (command == "N3")
            window->N3->trigger();
        else
            window->BitBtn2->click();
        QCOMPARE(responder.texts(), QStringList{"您确定要删除你选择的这条记录吗？"});
        QCOMPARE(supplier("S003").isEmpty(), yes);
        QCOMPARE(window.listed().contains("S003"), !yes);
        QCOMPARE(supplierCount(), yes ? 3 : 4);
    }

    // 删除类别 looks for suppliers without touching the list.
    void deletingACategoryLeavesTheListAsItIs_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("categories");
        QTest::newRow("suppliers below") << QStringList{"服装", "戏服"}
                                         << QStringList{"此类别下面还有记录，不能删除！"} << 5;
        QTest::newRow("empty") << QStringList{"服装", "戏服", "越剧"} << QStringList{"你确认要删除\"越剧\"吗?"} << 4;
    }

    void deletingACategoryLeavesTheListAsItIs()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, messages);
        QFETCH(int, categories);
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        responder.answer(true);
        ListWindow window;
        QVERIFY(clickNode(window->tree1, path));
        const QStringList listed = window.listed();
        window->N2->trigger();
        QCOMPARE(responder.texts(), messages);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from jf_qybgys").toInt(), categories);
        QCOMPARE(window.listed(), listed);
        QVERIFY(!dbhouse->qkhcx->isActive());
    }

    void exportWritesTheListedSuppliers()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        ListWindow window;
        QVERIFY(clickNode(window->tree1, {"服装"}));
        const QString fileName = fixture.file("suppliers.xls");
        responder.answer(fileName);
        window->BitBtn3->click();
        QCOMPARE(responder.texts().value(1), QString("数据导出完毕！"));
        QString error;
        const QList<XlsCellRead> cells = xlsCells(readXlsRecords(fileName, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto text = [&cells](int row, int column) { return xlsCellText(cells, row, column); };
        QCOMPARE(text(0, 0), QString("供应商编号"));
        QCOMPARE(text(0, 6), QString("开户行"));
        QCOMPARE(text(0, 10), QString("拼音助记符"));
        QCOMPARE(text(1, 0), QString("S001"));
        QCOMPARE(text(2, 1), QString("杭州丝绸"));
        QVERIFY(!xlsCell(cells, 3, 0));
    }
};

CHENGHE_DB_TEST_MAIN(TestGysgl)
#include "tst_gysgl.moc"
