#include "categorytest.h"
#include "dbfixture.h"
#include "masterdata/dcsptqb.h"
#include "refusewrites.h"
#include "reservations/rkxglb.h"
#include "reservations/xzdd.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/reservations/reservationeditor.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace CategoryTest;
using namespace EditorDriver;

namespace {

using Operate = std::function<void(TFormdcsptqb &)>;

// The category editor as the list opens it for a new category.
struct CategoryEditor
{
    TFormxzdd form;

    CategoryEditor()
    {
        form.ini();
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the category editor did not become active");
    }
    TFormxzdd *operator->() { return &form; }
};

// The goods lookup of a code field (Enter in it), worked by `operate`;
// whether the lookup was shown.
bool lookUp(QLineEdit *code, const QString &text, const Operate &operate)
{
    return withModal(Formdcsptqb, operate, [&] { typeAndEnter(code, text); });
}

// In the lookup: the goods of these codes ticked, then 选择.
Operate choose(const QStringList &codes)
{
    return [codes](TFormdcsptqb &dialog) {
        for (const QString &code : codes)
            QVERIFY(clickCell(dialog.dbgrid3, "spbh", code, "sfxz"));
        dialog.BitBtn5->click();
    };
}

// A line typed into the panel and confirmed.
void enterLine(TFormxzdd &f, const QString &code, const QString &name, const QString &price)
{
    f.Edit6->setText(code);
    f.Edit7->setText(name);
    f.Edit13->setText(price);
    f.BitBtn1->click();
}

// The whole-box flag of 80002 is set in the shared goods table; no lookup
// may change it, nor tick anything there.
void addGoodsWithABox()
{
    addGoods();
    shared().execute("update dd_spmcb set sfzx= :t where spbh='80002'", {{"t", true}});
}

const QString BoxOnly = "ticked: box:80002";

}

class TestXzdd : public QObject
{
    Q_OBJECT

private slots:
    void composeSaveAndLoad_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::newRow("into a slip") << "slip";
        QTest::newRow("into a reservation") << "reservation";
    }

    // A category of goods picked several at once, one picked and priced in
    // the panel, and one typed by hand; saved, it is offered to the slip and
    // reservation editors, which load its goods with its prices.
    void composeSaveAndLoad()
    {
        QFETCH(QString, loader);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoodsWithABox();
        ScriptedResponder responder;
        {
            CategoryEditor editor;
            TFormxzdd &f = editor.form;
            QCOMPARE(f.windowTitle(), QStringLiteral("编辑租赁项目类别"));
            QCOMPARE(f.Edit2->text(), QString("DD2605100010001"));
            typeAndEnter(f.Edit3, QStringLiteral("婚礼套装"));
            QCOMPARE(focused(), f.Edit6);
            // Several ticked: added at once with their rental prices; the panel stays.
            QVERIFY(lookUp(f.Edit6, "800", choose({"80003", "80001"})));
            QCOMPARE(workingLines(), (QStringList{QStringLiteral("80001 上衣 M 件 12.5 服装 sy"),
                                                  QStringLiteral("80003 帽子 M 件 8 配饰 mz")}));
            QCOMPARE(f.Edit6->text(), QString("800"));
            // One ticked: the panel is filled, the price corrected and the line confirmed.
            QVERIFY(lookUp(f.Edit6, "80002", choose({"80002"})));
            QCOMPARE(workingLines().size(), 2);
            QCOMPARE(f.Edit7->text(), QStringLiteral("裤子"));
            QCOMPARE(f.eph->text(), QStringLiteral("服装"));
            QCOMPARE(f.ComboBox3->currentText(), QStringLiteral("件"));
            QCOMPARE(f.Edit13->text(), QString("20"));
            QCOMPARE(f.focusWidget(), f.Edit13);
            f.Edit13->selectAll();
            typeText(f.Edit13, "1x8");   // the letter is kept out
            f.BitBtn1->click();
            QCOMPARE(f.Edit6->text(), QString());
            QCOMPARE(f.Edit13->text(), QString());
            QCOMPARE(f.ComboBox3->currentText(), QStringLiteral("件"));   // the unit stays for the next line
            // No goods of that code: no lookup, the name is typed.
            QVERIFY(!lookUp(f.Edit6, "X9", choose({})));
            QCOMPARE(f.focusWidget(), f.Edit7);
            f.Edit7->setText(QStringLiteral("自带道具"));
            f.Edit13->setText("5");
            f.BitBtn1->click();
            QCOMPARE(workingLines().size(), 4);
            QCOMPARE(goodsFlags(), BoxOnly);

            f.BitBtn6->click();
            QCOMPARE(f.Edit2->text(), QString("DD2605100010002"));   // a new category begins
            QCOMPARE(f.Edit3->text(), QString());
            QCOMPARE(workingLines(), QStringList());
            QVERIFY(f.isVisible());
        }
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(storedCategory("DD2605100010001"),
                 QStringLiteral("婚礼套装/婚礼套装 hltz [] 管理员 1/0 2026-05-10:"
                                " 婚礼套装/婚礼套装 80001 上衣 M sy 件 12.5 服装 1/0/1/-/管理员"
                                " 婚礼套装/婚礼套装 80003 帽子 M mz 件 8 配饰 1/0/1/-/管理员"
                                " 婚礼套装/婚礼套装 80002 裤子 M kz 件 18 服装 1/0/1/-/管理员"
                                " 婚礼套装/婚礼套装 X9 自带道具  zddj 件 5  1/0/1/-/管理员"));

        QList<QVariantMap> lines;
        if (loader == "slip") {
            SlipTest::Editor slip;
            QCOMPARE(slip.form.ComboBox2->findText(QStringLiteral("婚礼套装")), 0);
            typeAndEnter(slip.form.Edit21, "ls");
            pick(slip.form.ComboBox2, QStringLiteral("婚礼套装"));
            lines = working("dd_ckmxbls", "spbh <> ''");
        } else {
            ReservationTest::ReservationEditor reservation;
            QCOMPARE(reservation.form.ComboBox2->findText(QStringLiteral("婚礼套装")), 0);
            typeAndEnter(reservation.form.Edit21, "ls");
            pick(reservation.form.ComboBox2, QStringLiteral("婚礼套装"));
            lines = working("dd_ckmxblsdd", "spbh <> ''");
        }
        QCOMPARE(column(lines, "spbh"), (QStringList{"80001", "80003", "80002", "X9"}));
        QCOMPARE(column(lines, "dj"), (QStringList{"12.5", "8", "18", "5"}));
        QCOMPARE(column(lines, "sl"), (QStringList{"1", "1", "1", "1"}));
        QCOMPARE(goodsFlags(), BoxOnly);
    }

    // The header list of a new slip or reservation holds the categories
    // stored at that moment: those another PC stored, replaced or deleted
    // since the editor last opened too.
    void theCategoryListIsAsStoredAtEachNewDocument_data()
    {
        composeSaveAndLoad_data();
    }

    void theCategoryListIsAsStoredAtEachNewDocument()
    {
        QFETCH(QString, loader);
        DbFixture fixture;
        addCategories();
        const auto listed = [&loader] {
            const auto entries = [](const QComboBox *box) {
                QStringList names;
                for (int i = 0; i < box->count(); ++i)
                    names << box->itemText(i);
                return names;
            };
            if (loader == "slip") {
                SlipTest::Editor slip;
                return entries(slip.form.ComboBox2);
            }
            ReservationTest::ReservationEditor reservation;
            return entries(reservation.form.ComboBox2);
        };
        const auto stored = [] {
            QStringList names;
            QSqlQuery rows = shared().run("select khmc from dd_hzb  order by khmc  ");
            while (rows.next())
                names << rows.value(0).toString();
            return names;
        };
        QCOMPARE(listed(), stored());
        const QList<QStringList> otherPc{
            {"insert into dd_hzb(ddbh,khbh,khmc) values('DD2605010010003','yc','演出套装')"},
            // Replaced as the category store replaces one: the same count.
            {"delete from dd_hzb where ddbh='DD2605010010002'",
             "insert into dd_hzb(ddbh,khbh,khmc) values('DD2605010010002','wh','晚会套装')"},
            {"delete from dd_hzb where ddbh='DD2605010010001'"}};
        for (const QStringList &statements : otherPc) {
            {
                Connection other("another pc");
                other.openLike(shared());
                for (const QString &sql : statements)
                    other.execute(sql);
            }
            QCOMPARE(listed(), stored());
        }
        QCOMPARE(stored().size(), 2);
        QVERIFY(stored().contains(QStringLiteral("晚会套装")));
    }

    void aLineIsRefused_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("told");
        QTest::newRow("no date") << "Edit1" << "5" << QStringLiteral("日期不能为空！");
        QTest::newRow("no name for the category") << "Edit3" << "5" << QStringLiteral("租赁类型不能为空！");
        QTest::newRow("no goods code") << "Edit6" << "5" << QStringLiteral("设备编号不能为空！");
        QTest::newRow("no goods name") << "Edit7" << "5" << QStringLiteral("设备名称不能为空！");
        QTest::newRow("a price that is no number") << "" << "1.2.3" << QStringLiteral("租赁单价不是有效的数字！");
        QTest::newRow("a lone minus") << "" << "-" << QStringLiteral("租赁单价不是有效的数字！");
        QTest::newRow("no price is 0") << "" << "" << "";
    }

    // Each check of "输入完一行确定" tells the operator and adds nothing.
    void aLineIsRefused()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, price);
        QFETCH(QString, told);
        DbFixture fixture;
        PinnedClock clock;
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        f.Edit6->setText("X1");
        f.Edit7->setText(QStringLiteral("头饰"));
        f.Edit13->setText(price);
        if (!emptied.isEmpty())
            f.findChild<QLineEdit *>(emptied)->clear();
        ScriptedResponder responder;
        f.BitBtn1->click();
        if (told.isEmpty()) {
            QCOMPARE(responder.texts(), QStringList());
            QCOMPARE(workingLines(), QStringList{QStringLiteral("X1 头饰   0  ts")});
        } else {
            QCOMPARE(responder.texts(), QStringList{told});
            QCOMPARE(workingLines(), QStringList());
        }
    }

    // A lookup closed without a tick, or cancelled, adds nothing and leaves
    // the panel.
    void aLookupWithoutAChoice_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("chosen without a tick") << false << QStringList{QStringLiteral("至少要钩先一条记录！")};
        QTest::newRow("cancelled") << true << QStringList{};
    }

    void aLookupWithoutAChoice()
    {
        QFETCH(bool, cancelled);
        QFETCH(QStringList, told);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoodsWithABox();
        CategoryEditor editor;
        ScriptedResponder responder;
        QVERIFY(lookUp(editor->Edit6, "800", [cancelled](TFormdcsptqb &dialog) {
            (cancelled ? dialog.BitBtn6 : dialog.BitBtn5)->click();
        }));
        QCOMPARE(responder.texts(), told);
        QCOMPARE(workingLines(), QStringList());
        QCOMPARE(editor->Edit7->text(), QString());
        QVERIFY(!editor->BitBtn11->isVisible());
        QCOMPARE(goodsFlags(), BoxOnly);
    }

    // The goods ">>>" shows while 设备编号 has the focus; hidden, it keeps
    // its room: the fields beside it and the window stay put.
    void theGoodsButtonKeepsItsRoom()
    {
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoodsWithABox();
        CategoryEditor editor;
        const auto places = [&editor] {
            QStringList at{QString("window %1x%2").arg(editor->width()).arg(editor->height())};
            for (QWidget *w : std::initializer_list<QWidget *>{editor->Edit6, editor->Edit7, editor->Edit13})
                at << QString("%1 %2,%3 %4").arg(w->objectName()).arg(w->mapTo(&editor.form, QPoint()).x())
                          .arg(w->mapTo(&editor.form, QPoint()).y()).arg(w->width());
            return at;
        };
        editor->Edit7->setFocus();
        QVERIFY(!editor->BitBtn11->isVisible());
        const QStringList hidden = places();
        editor->Edit6->setFocus();
        QVERIFY(editor->BitBtn11->isVisible());
        QCOMPARE(places(), hidden);
        QVERIFY(lookUp(editor->Edit6, "800", choose({"80001"})));
        QVERIFY(!editor->BitBtn11->isVisible());
        QCOMPARE(places(), hidden);
    }

    void aLineIsChanged_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("line");
        const QString unchanged = QStringLiteral("80001 上衣 M 件 12.5 服装 sy");
        QTest::newRow("goods and price") << "9.5" << true << QStringList{}
                                         << QStringLiteral("80003 帽子 S 顶 9.5 配饰 sy");
        QTest::newRow("返回") << "9.5" << false << QStringList{} << unchanged;
        QTest::newRow("no price") << "" << true << QStringList{QStringLiteral("租赁单价不能为空！")} << unchanged;
        QTest::newRow("a price that is no number")
            << "1.2.3" << true << QStringList{QStringLiteral("租赁单价不是有效的数字！")} << unchanged;
    }

    // A double-click opens the line in "修改一行记录", filled from it; its
    // lookup takes the first goods ticked in the list's order. 确定 changes
    // the line only with a price that is a number; the dialog stays open
    // otherwise.
    void aLineIsChanged()
    {
        QFETCH(QString, price);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, told);
        QFETCH(QString, line);
        DbFixture fixture;
        PinnedClock clock;
        addShop();
        addGoodsWithABox();
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        QVERIFY(lookUp(f.Edit6, "800", choose({"80001", "80002"})));
        ScriptedResponder responder;
        QStringList filled;
        bool stillOpen = false;
        const bool shown = withModal(Formrkxglb, [&](TFormrkxglb &dialog) {
            filled = QStringList{dialog.Edit6->text(), dialog.Edit7->text(), dialog.Edit8->text(), dialog.eph->text(),
                                 dialog.ComboBox3->currentText(), dialog.Edit13->text()};
            dialog.Edit6->setText("8000");
            QVERIFY(withModal(Formdcsptqb, choose({"80004", "80003"}), [&] { dialog.BitBtn11->click(); }));
            QCOMPARE(dialog.Edit6->text(), QString("80003"));
            QCOMPARE(dialog.focusWidget(), dialog.Edit13);
            dialog.Edit8->setText("S");
            dialog.ComboBox3->setEditText(QStringLiteral("顶"));
            dialog.Edit13->setText(price);
            (confirmed ? dialog.BitBtn1 : dialog.BitBtn2)->click();
            stillOpen = dialog.isVisible();
        }, [&] { QVERIFY(clickCell(f.DBGrid1, "spbh", "80001", "spmc", true)); });
        QVERIFY(shown);
        QCOMPARE(filled, (QStringList{"80001", QStringLiteral("上衣"), "M", QStringLiteral("服装"), QStringLiteral("件"),
                                      "12.5"}));
        QCOMPARE(responder.texts(), told);
        QCOMPARE(stillOpen, !told.isEmpty());
        QCOMPARE(workingLines(), (QStringList{line, QStringLiteral("80002 裤子 M 件 20 服装 kz")}));
        QCOMPARE(goodsFlags(), BoxOnly);
    }

    // 删除一行 asks first; 修改 and 删除一行 on an empty table do nothing.
    void aLineIsDeleted()
    {
        DbFixture fixture;
        PinnedClock clock;
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        ScriptedResponder responder;
        f.BitBtn3->click();
        f.BitBtn13->click();
        QCOMPARE(responder.requests.size(), 0);
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        enterLine(f, "X1", QStringLiteral("头饰"), "3");
        enterLine(f, "X2", QStringLiteral("扇子"), "4");
        QVERIFY(clickCell(f.DBGrid1, "spbh", "X2", "spmc"));
        responder.answer(false);
        f.BitBtn13->click();
        QCOMPARE(workingLines().size(), 2);
        responder.answer(true);
        f.BitBtn13->click();
        QCOMPARE(workingLines(), QStringList{QStringLiteral("X1 头饰   3  ts")});
        QCOMPARE(responder.texts(), QStringList(2, QStringLiteral("您确定要删除你选择的这条记录吗")));
        QCOMPARE(responder.requests.first().title, QStringLiteral("询问"));
    }

    // A price typed into the grid counts when the operator saves straight
    // from the cell; without lines nothing is saved, without a name the
    // operator is told.
    void theSave()
    {
        DbFixture fixture;
        PinnedClock clock;
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList());
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        enterLine(f, "X1", QStringLiteral("头饰"), "3");
        f.Edit3->clear();
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("租赁类别不能为空！")});
        QCOMPARE(countOf("dd_hzb"), 0);
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        typeCell(f.DBGrid1, 0, "dj", "7.5");
        QTest::mouseClick(f.BitBtn6, Qt::LeftButton);
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(storedCategory("DD2605100010001"),
                 QStringLiteral("婚礼套装/婚礼套装 hltz [] 管理员 1/0 2026-05-10:"
                                " 婚礼套装/婚礼套装 X1 头饰  ts  7.5  1/0/1/-/管理员"));
        f.BitBtn6->click();   // the new, empty category
        QCOMPARE(countOf("dd_hzb"), 1);
    }

    // Another PC stored a category under the editor's number meanwhile: the
    // save takes the next number and says so.
    void aTakenNumberMovesOn()
    {
        DbFixture fixture;
        PinnedClock clock;
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        insert("dd_hzb", {{"ddbh", "DD2605100010001"}, {"khmc", QStringLiteral("别人的")}});
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        enterLine(f, "X1", QStringLiteral("头饰"), "3");
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.texts(),
                 QStringList{QStringLiteral("租赁类别号DD2605100010001已被其他电脑保存，本单已改存为租赁类别号DD2605100010002！")});
        QCOMPARE(shared().scalar("select khmc from dd_hzb where ddbh='DD2605100010001'").toString(), QStringLiteral("别人的"));
        QVERIFY(storedCategory("DD2605100010002").startsWith(QStringLiteral("婚礼套装/婚礼套装")));
        QCOMPARE(f.Edit2->text(), QString("DD2605100010003"));
    }

    // A save that fails part-way stores nothing and leaves the lines to save again.
    void aFailingSaveKeepsTheLines()
    {
        DbFixture fixture;
        PinnedClock clock;
        CategoryEditor editor;
        TFormxzdd &f = editor.form;
        f.Edit3->setText(QStringLiteral("婚礼套装"));
        enterLine(f, "X1", QStringLiteral("头饰"), "3");
        enterLine(f, "X2", QStringLiteral("扇子"), "4");
        RefuseWrites(shared(), "refuse_header", "insert", "dd_hzb", "1 = 1");
        ScriptedResponder responder;
        f.BitBtn6->click();
        QCOMPARE(responder.requests.size(), 1);
        QCOMPARE(countOf("dd_mxb"), 0);
        QCOMPARE(f.Edit2->text(), QString("DD2605100010001"));
        QCOMPARE(workingLines().size(), 2);
        QCOMPARE(dbhouse->qddbd->recordCount(), 2);
    }
};

CHENGHE_DB_TEST_MAIN(TestXzdd)
#include "tst_xzdd.moc"
