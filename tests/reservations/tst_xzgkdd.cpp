#include "core/dbware.h"
#include "dbfixture.h"
#include "errorof.h"
#include "masterdata/dckcxx.h"
#include "platform/db/dataset.h"
#include "platform/ui/datagrid.h"
#include "reservationeditor.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"
#include "tests/slips/sliptest.h"
#include "slips/xzgk.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace SlipTest;
using namespace EditorDriver;
using namespace ReservationTest;

namespace {

const QString FirstNumber = "DD2605100010001";

// 演出套装: three goods at 10, 20 and 30 a day.
void addThreeGoodsCategory()
{
    insert("dd_hzb", {{"ddbh", "DD2605010010003"}, {"khbh", QStringLiteral("演出套装")},
                      {"khmc", QStringLiteral("演出套装")}});
    const struct
    {
        const char *code;
        const char *name;
        double rent;
    } goods[] = {{"80001", "上衣", 10}, {"80002", "裤子", 20}, {"80003", "帽子", 30}};
    for (const auto &g : goods)
        insert("dd_mxb", {{"ddbh", "DD2605010010003"}, {"khmc", QStringLiteral("演出套装")}, {"spbh", g.code},
                          {"spmc", QString::fromUtf8(g.name)}, {"dw", QStringLiteral("件")}, {"dj", g.rent}});
}

// A line typed in the grid: name, quantity, price, days, each cell left with Tab.
void typeGridLine(DataGrid *grid, int row, const QString &name, const QString &quantity, const QString &price,
                  const QString &days)
{
    const QList<QPair<QString, QString>> cells = {{"spmc", name}, {"sl", quantity}, {"dj", price}, {"ts", days}};
    for (const auto &[field, text] : cells) {
        typeCell(grid, row, field, text);
        pressInGrid(Qt::Key_Tab);
    }
}

}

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
        QTest::newRow("not among them") << QStringLiteral("旧仓") << QString();
    }

    void aNewReservationIsNumberedAndPaddedWithBlankRows()
    {
        QFETCH(QString, operatorsWarehouse);
        QFETCH(QString, selected);
        Shop shop;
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
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        for (QLineEdit *amount : {f.Edit24, f.eyhje, f.eyhhje, f.Edit25, f.Edit26, f.Edit27, f.edjje, f.eye})
            QCOMPARE(amount->text(), QString("0"));
        QCOMPARE(f.ezk->text(), QString("10"));
        QVERIFY(!f.edjje->isReadOnly());               // the deposit is typed
        QCOMPARE(f.esffy->text(), QString());
        QCOMPARE(f.cbfydj->currentIndex(), -1);
        QCOMPARE(f.ComboBox1->currentText(), selected);
        QCOMPARE(f.ComboBox1->count(), 2);
        QCOMPARE(f.skfs, QStringLiteral("现金"));

        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "xsdh = '" + FirstNumber
                                           + "' and spmc = '' and sl is null and je is null and ts is null "
                                             "and qx = 1 and sfzx = 0 and drq is null"),
                 100);
        QCOMPARE(count("x_qtfylsbdd"), 30);
        QCOMPARE(count("x_qtfylsbdd", "djh = '" + FirstNumber + "' and fymc = '' and je is null"), 30);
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
        f.ddbh = "X";
        f.htbh = "Y";
        f.skfs = QStringLiteral("转账");
        typeAndEnter(f.Edit23, "5");
        QCOMPARE(f.ejsrq->text(), QString("2026-05-15 00:00:00"));
        typeCell(f.DBGrid1, 0, "spmc", QStringLiteral("自带道具"));
        pressInGrid(Qt::Key_Tab);
        insert("dd_ddhzb", {{"xsdh", FirstNumber}, {"khmc", QStringLiteral("别人")}});

        f.BitBtn4->click();
        QCOMPARE(f.Edit2->text(), QString("DD2605100010002"));
        QCOMPARE(f.Edit23->text(), QString("5"));
        QCOMPARE(f.ejsrq->text(), QString("2026-05-11"));
        QCOMPARE(f.Edit21->text(), QString());
        QCOMPARE(f.Edit3->text(), QString());
        QCOMPARE(f.esffy->text(), QString());
        QCOMPARE(f.ddbh, QString());
        QCOMPARE(f.htbh, QString());
        QCOMPARE(f.skfs, QStringLiteral("现金"));
        QCOMPARE(count("dd_ckmxblsdd"), 100);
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
        f.Edit25->setText("0.06");
        f.Edit24->setText("100");
        QCOMPARE(f.eyhhje->text(), QString("100"));
        QCOMPARE(f.Edit27->text(), QString("106"));
        f.ezk->setText("9");
        QCOMPARE(f.eyhhje->text(), QString("90"));
        QCOMPARE(f.Edit26->text(), QString("5.4"));
        QCOMPARE(f.Edit27->text(), QString("95.4"));
        f.edjje->setText("50");                         // the deposit is outside the chain
        QCOMPARE(f.Edit27->text(), QString("95.4"));

        f.Edit17->setText("13900009999");
        ScriptedResponder responder;
        f.ComboBox4->setEditText(QStringLiteral("王经理"));
        f.Edit21->setText("K002");
        f.Edit3->setText(QStringLiteral("李四"));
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
        QCOMPARE(f.Edit24->text(), QString("102.5"));
        QCOMPARE(slip.Edit24->text(), QString("7"));

        // A fee deleted: asked first, then the total drops by its amount.
        f.DBGridEh1->setCurrentCell(0, "je");
        {
            ScriptedResponder responder;
            responder.answer(true);
            f.N9->trigger();
            QCOMPARE(responder.texts(), (QStringList{QStringLiteral("您确定要删除你选择的这条记录吗"),
                                                     QStringLiteral("删除成功，关闭本窗体之前，请点保存“整张业务单”按钮！")}));
        }
        QCOMPARE(count("x_qtfylsbdd"), 29);
        QCOMPARE(dbhouse->qqtls->row(), 0);
        QCOMPARE(f.Edit24->text(), QString("90"));
        QCOMPARE(slip.Edit24->text(), QString("7"));
    }

    // The stock-row lookup fills the line from the goods and the header's days.
    void theGoodsLookupFillsTheLine()
    {
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        f.Edit23->setText("2");
        QVERIFY(withModal(Formdckcxx, [](TFormdckcxx &dialog) { chooseStockRow(dialog, "80002", QStringLiteral("总仓")); },
                          [&] {
                              typeCell(f.DBGrid1, 0, "spbh", "8000");
                              pressInGrid(Qt::Key_Return);
                          }));
        const QStringList filled = {line(0, "spbh"), line(0, "spmc"), line(0, "ph"), line(0, "sl"), line(0, "dj"),
                                    line(0, "ts"), line(0, "je")};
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
        QCOMPARE(lines.size(), 73);
        QCOMPARE(column(lines, "spbh").mid(0, 4), (QStringList{"80001", "80002", "80003", ""}));
        QCOMPARE(column(lines, "sl").mid(0, 4), (QStringList{"1", "1", "1", ""}));
        QCOMPARE(column(lines, "je").mid(0, 3), (QStringList{"20", "40", "60"}));
        QCOMPARE(count("dd_ckmxblsdd", "xsdh = '" + FirstNumber + "'"), 73);
        QCOMPARE(f.Edit1->text(), QString("2026-05-10"));
        QCOMPARE(f.Edit25->text(), QString("0"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("总仓"));
        QCOMPARE(f.ComboBox4->currentText(), QString());
        QCOMPARE(f.cbfydj->currentIndex(), -1);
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

    // A load that fails on the shared database leaves the typed lines, in the
    // working table and in the grid; shared by the slip and the reservation editor.
    void aFailedCategoryLoadKeepsTheLines_data()
    {
        QTest::addColumn<bool>("reservation");
        QTest::newRow("reservation") << true;
        QTest::newRow("slip") << false;
    }

    void aFailedCategoryLoadKeepsTheLines()
    {
        QFETCH(bool, reservation);
        Shop shop;
        addCategories();
        std::unique_ptr<ReservationEditor> reservationEditor;
        std::unique_ptr<SlipTest::Editor> slipEditor;
        RentalEditor *f = nullptr;
        if (reservation)
            f = &(reservationEditor = std::make_unique<ReservationEditor>())->form;
        else
            f = &(slipEditor = std::make_unique<SlipTest::Editor>())->form;
        const QString table = f->kind().lines.table;
        typeAndEnter(f->Edit21, "ls");
        typeGridLine(f->DBGrid1, 0, QStringLiteral("自带道具"), "2", "10", "1");
        QCOMPARE(f->Edit24->text(), QString("20"));
        dbhouse->adoconn.execute("alter table dd_mxb rename to dd_mxb_away");

        ScriptedResponder responder;
        responder.answer(true);                          // replace the typed line
        pick(f->ComboBox2, QStringLiteral("婚礼套装"));
        QCOMPARE(responder.requests.size(), 2);          // the question, then the failure
        QCOMPARE(responder.requests.last().kind, Dialogs::Kind::Message);
        QCOMPARE(count(table), 100);
        QCOMPARE(count(table, "spmc = '自带道具' and je = 20"), 1);
        QCOMPARE(dbhouse->qckbd->recordCount(), 100);
        QCOMPARE(dbhouse->qckbd->value(0, "spmc").toString(), QStringLiteral("自带道具"));
        QCOMPARE(f->Edit24->text(), QString("20"));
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
        QCOMPARE(header, (QStringList{"2026-05-05", "K001", QStringLiteral("张三"), QStringLiteral("大剧院"),
                                      QStringLiteral("王经理"), "2", QStringLiteral("婚礼套装"), QStringLiteral("分仓"),
                                      QStringLiteral("是"), "8.5", "50", "807.5", "200", "48.45", "855.95",
                                      "2026-05-20", "2026-05-22", "Y-01", "HT-9", QStringLiteral("转账")}));
        const QList<QVariantMap> lines = working("dd_ckmxblsdd");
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
        QTest::newRow("no date") << "Edit1" << "" << QStringLiteral("日期不能为空！") << "";
        QTest::newRow("no customer code") << "Edit21" << "" << QStringLiteral("客户编号不能为空！") << "";
        QTest::newRow("no customer name") << "Edit3" << "" << QStringLiteral("客户名称不能为空！") << "";
        QTest::newRow("no warehouse") << "ComboBox1" << "" << QStringLiteral("仓库名称不能为空！") << "ComboBox1";
        QTest::newRow("no start") << "eksrq" << "" << QStringLiteral("预定计划开始日期不能为空！") << "eksrq";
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
        typeAndEnter(f.Edit21, "zs");
        typeGridLine(f.DBGrid1, 0, QStringLiteral("上衣"), "2", "10", "1");
        QWidget *refused = f.findChild<QWidget *>(field);
        QVERIFY(refused);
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

    // Declining the question about a reservation without deposit.
    void noDepositIsQuestionedForNonMembers_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("deposit");
        QTest::newRow("no deposit typed") << "ls" << "";
        QTest::newRow("0.00 typed") << "ls" << "0.00";
        QTest::newRow("hand-typed customer") << "nobody" << "0";
    }

    void noDepositIsQuestionedForNonMembers()
    {
        QFETCH(QString, customer);
        QFETCH(QString, deposit);
        Shop shop;
        ReservationEditor editor;
        TFormxzckdd &f = editor.form;
        typeAndEnter(f.Edit21, customer);
        if (f.Edit3->text().isEmpty())
            f.Edit3->setText(QStringLiteral("散客"));
        f.edjje->setText(deposit);
        typeGridLine(f.DBGrid1, 0, QStringLiteral("上衣"), "2", "10", "1");

        ScriptedResponder responder;
        responder.answer(false);
        backTo(f);
        f.BitBtn6->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("定金金额为 0 您确定要保存吗？")});
        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::Question);
        QCOMPARE(QApplication::focusWidget(), f.edjje);
        QCOMPARE(f.edjje->text(), deposit.isEmpty() ? QString("0") : deposit);
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_ddhzb").toInt(), 0);
        QCOMPARE(count("dd_ckmxblsdd"), 100);
        QCOMPARE(count("dd_ckmxblsdd", "khbh <> ''"), 0);
    }
};

CHENGHE_DB_TEST_MAIN(TestXzgkdd)
#include "tst_xzgkdd.moc"
