// Esc in the windows that hold the operator's entry: it gives up a grid cell
// or takes back a field, and never closes the window with the entry in it.
// The lookups and pickers opened from them still close on Esc.

#include "core/Pickdate.h"
#include "core/cssz.h"
#include "core/numberkinds.h"
#include "dbfixture.h"
#include "finance/xgfydj.h"
#include "finance/xgykcz.h"
#include "finance/xzfydj.h"
#include "finance/xzysk.h"
#include "finance/ykcz.h"
#include "masterdata/dckhtqb.h"
#include "masterdata/tpbj.h"
#include "masterdata/xzddgys.h"
#include "masterdata/xzddkh.h"
#include "masterdata/xzsp.h"
#include "masterdata/xzywy.h"
#include "platform/ui/formbehaviour.h"
#include "reservations/rkxglb.h"
#include "reservations/xzdd.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "stock/dbxg.h"
#include "stock/kjts.h"
#include "stock/kjxx.h"
#include "stock/qckcgl.h"
#include "stock/srqcsj.h"
#include "stock/xzdb.h"
#include "stock/xzpd.h"
#include "stock/xzrk.h"
#include "testmain.h"
#include "tests/slips/editordriver.h"
#include "tests/slips/slipeditor.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

#include <functional>
#include <memory>

using namespace SlipTest;
using namespace EditorDriver;

namespace {

QString shown(const QWidget *field)
{
    if (const auto *box = qobject_cast<const QComboBox *>(field))
        return box->currentText();
    return static_cast<const QLineEdit *>(field)->text();
}

// What the program writes into a field: a load, a lookup, a reset.
void write(QWidget *field, const QString &text)
{
    if (auto *box = qobject_cast<QComboBox *>(field))
        box->setEditText(text);
    else
        static_cast<QLineEdit *>(field)->setText(text);
}

// A cell of the grid is being edited: its editor has the focus.
bool editingCell(const DataGrid *grid)
{
    const QWidget *editor = focused();
    return editor && editor != grid && grid->isAncestorOf(editor);
}

void escape()
{
    QTest::keyClick(focused(), Qt::Key_Escape);
}

// A window holding the operator's entry, created and prepared as its opener
// does; lines typed into the grid or entered through the line panel.
struct EditorCase
{
    const char *name;
    std::function<QDialog *()> create;
    const char *field;              // a field the operator types into
    QString typed;                  // what the operator types there
    QString back;                   // the caption of the button that closes it
    QString cell = {};              // the column of the line grid typed into, if any
    QString cellText = {};
    // A line entered through the line panel, and the goods code it has.
    std::function<void(QDialog &)> addLine = {};
    QString lineCode = {};
};

template <typename Form>
std::function<QDialog *()> created()
{
    return [] { return new Form; };
}

template <typename Form>
std::function<QDialog *()> reset()
{
    return [] {
        auto *form = new Form;
        form->ini();
        return form;
    };
}

const QList<EditorCase> &editors()
{
    static const QList<EditorCase> cases = {
        {"slip",
         [] {
             EditingReservation = false;
             return reset<TFormxzck>()();
         },
         "Edit20", QStringLiteral("婚礼用"), QStringLiteral("返回"), "spmc", QStringLiteral("自带道具")},
        {"reservation",
         [] {
             EditingReservation = true;
             return reset<TFormxzckdd>()();
         },
         "Edit20", QStringLiteral("婚礼用"), QStringLiteral("返回"), "spmc", QStringLiteral("自带道具")},
        {"rental category", reset<TFormxzdd>(), "Edit3", QStringLiteral("婚礼套装"), QStringLiteral("返回"), "dj", "7.5",
         [](QDialog &form) {
             auto &f = static_cast<TFormxzdd &>(form);
             if (f.Edit3->text().isEmpty())
                 f.Edit3->setText(QStringLiteral("婚礼套装"));
             f.Edit6->setText("X1");
             f.Edit7->setText(QStringLiteral("头饰"));
             f.Edit13->setText("3");
             f.BitBtn1->click();
         },
         "X1"},
        {"stock-in", reset<TFormxzrk>(), "Edit20", QStringLiteral("补货"), QStringLiteral("返回"), "sl", "3"},
        {"transfer", reset<TFormxzdb>(), "Edit4", QStringLiteral("补分仓"), QStringLiteral("返回"), {}, {},
         [](QDialog &form) {
             auto &f = static_cast<TFormxzdb &>(form);
             f.Edit6->setText("80001");
             f.Edit7->setText(QStringLiteral("上衣"));
             f.Edit12->setText("2");
             f.BitBtn1->click();
         },
         "80001"},
        {"customer", reset<TFormxzddkh>(), "Edit3", QStringLiteral("张先生"), QStringLiteral("返回")},
        {"supplier", reset<TFormxzddgys>(), "Edit3", QStringLiteral("陈厂长"), QStringLiteral("返回")},
        {"goods", reset<TFormxzsp>(), "Edit3", "XL", QStringLiteral("返回")},
        {"salesman", reset<TFormxzywy>(), "Edit4", QStringLiteral("东街1号"), QStringLiteral("返回")},
        {"new grade",
         [] {
             auto *form = new TFormxzfydj;
             form->iniClick();
             return form;
         },
         "Edit1", QStringLiteral("铜卡"), QStringLiteral("返回")},
        {"grade change", created<TFormxgfydj>(), "Edit1", QStringLiteral("铜卡"), QStringLiteral("返回")},
        {"recharge", created<TFormykcz>(), "Edit5", QStringLiteral("年卡"), QStringLiteral("返回")},
        {"recharge change", created<TFormxgykcz>(), "Edit5", QStringLiteral("年卡"), QStringLiteral("返回")},
        {"receipt", created<TFormxzysk>(), "Edit7", "CW01", QStringLiteral("返回")},
        {"category line", created<TFormrkxglb>(), "Edit7", QStringLiteral("头饰"), QStringLiteral("返回")},
        {"transfer line", created<TFormdbxg>(), "ComboBox1", QStringLiteral("套"), QStringLiteral("取消")},
        {"opening stock", reset<TFormsrqcsj>(), "Edit1", "80004", QStringLiteral("返回")},
        {"stock count", reset<TFormxzpd>(), "Edit11", QStringLiteral("盘盈"), QStringLiteral("返回")},
        {"stock row", reset<TFormqckcgl>(), "Edit9", "12", QStringLiteral("返回")},
        {"stock limits", created<TFormkjxx>(), "Edit1", QStringLiteral("上衣"), QStringLiteral("返回")},
        {"stock limit prompt", created<TFormkjts>(), "Edit1", "12", QStringLiteral("取消")},
        {"option lists", created<TFormcssz>(), "Edit23", QStringLiteral("箱"), QStringLiteral("返回")},
        {"photo editor",
         [] {
             auto *form = new TFormtpbj;
             QImage photo(64, 48, QImage::Format_RGB32);
             photo.fill(qRgb(120, 90, 60));
             form->LoadPhoto(photo);
             return form;
         },
         "Edit12", "20", QStringLiteral("返回")},
    };
    return cases;
}

// The editor on the screen for as long as this lives.
struct Opened
{
    std::unique_ptr<QDialog> form;
    QWidget *field;

    explicit Opened(const EditorCase &editor) : form(editor.create())
    {
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the editor did not become active");
        field = form->findChild<QWidget *>(editor.field);
    }

    QPushButton *button(const QString &caption) const
    {
        for (QPushButton *button : form->findChildren<QPushButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }
};

// The operator clicks into the field and types.
void typeInto(QWidget *field, const QString &text)
{
    field->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    typeText(focused(), text);
}

const EditorCase &editorNamed(const QString &name)
{
    for (const EditorCase &c : editors())
        if (name == c.name)
            return c;
    qFatal("no editor case %s", qPrintable(name));
}

// An editor with a line grid, filled so that 保存 stores it, and where that
// lands: its stored header and the stored value of a cell, each found by the
// document's number ("dd_ckhzb where xsdh").
struct SavedCase
{
    const char *editor;                            // a name of editors()
    QString cell;                                  // a number column typed into
    int decimals;                                  // as many as the cell takes
    QString kept;                                  // what the first row holds there
    std::function<void(DocumentEditor &)> fill;
    QString headers;
    QString rows;
    bool fees = false;                             // the cell is in the fee grid
};

// The line (or fee) typed into the first row of the editor's grid.
void typeFirstRow(DocumentEditor &form, const QVariantMap &values, bool fees = false)
{
    typeRow(*(fees ? form.kind().fees.data : form.kind().lines.data), 0, values);
}

void fillRental(DocumentEditor &form, const QString &customer)
{
    takeCustomer(static_cast<RentalEditor &>(form), customer);
    typeFirstRow(form, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 2}, {"dj", 12.5}, {"ts", 3}});
}

const QList<SavedCase> &savedCases()
{
    static int categories = 0;
    static const QList<SavedCase> cases = {
        {"slip", "sl", 3, "2", [](DocumentEditor &f) { fillRental(f, "K002"); }, "dd_ckhzb where xsdh",
         "dd_ckmxb where xsdh"},
        {"slip", "je", 4, "100",
         [](DocumentEditor &f) {
             fillRental(f, "K002");
             typeFirstRow(f, {{"fymc", QStringLiteral("运费")}, {"je", 100}}, true);
             f.pg1->setCurrentWidget(f.TabSheet2);
         },
         "dd_ckhzb where xsdh", "x_qtfyb where djh", true},
        {"reservation", "sl", 3, "2", [](DocumentEditor &f) { fillRental(f, "K001"); }, "dd_ddhzb where xsdh",
         "dd_ddmxb where xsdh"},
        {"rental category", "dj", 4, "3",
         [](DocumentEditor &f) {
             static_cast<TFormxzdd &>(f).Edit3->setText(QStringLiteral("类别%1").arg(++categories));
             editorNamed("rental category").addLine(f);
         },
         "dd_hzb where ddbh", "dd_mxb where ddbh"},
        {"stock-in", "sl", 3, "5",
         [](DocumentEditor &f) {
             auto &form = static_cast<TFormxzrk &>(f);
             form.Edit21->setText("G001");
             form.Edit3->setText(QStringLiteral("华服厂"));
             typeFirstRow(f, {{"spbh", "80001"}, {"spmc", QStringLiteral("上衣")}, {"sl", 5}, {"dj", 10}});
         },
         "dd_rkhzb where ddbh", "dd_rkmxb where ddbh"},
    };
    return cases;
}

// How the operator comes to 保存 with a refused text in the cell.
enum class ToSave { Click, TabThenClick, ClickWithARealBox };

// The prompts where an amount or a limit is typed and then confirmed.
enum class Prompt { Limits, Recharge, Receipt };

const QString MainStore = QStringLiteral("总仓");
// 张三's slip that the receipt pays.
const QString PaidSlip = "CK2605109990001";

// The shop as each prompt finds it: no limits on 80001 in 总仓 (10 in
// stock), 张三 (K001) with 300 prepaid and no recharge, his slip owing 807
// with no receipt.
void resetForPrompts()
{
    Connection &db = dbhouse->adoconn;
    db.execute("update dd_kcb set sx = null, xx = null, kczt = null");
    db.execute("delete from dd_khczb");
    db.execute("update dd_khmcb set ye = 300 where khbh = 'K001'");
    db.execute("delete from dd_hkb");
    db.execute("delete from dd_ckhzb where xsdh = :x", {{"x", PaidSlip}});
    storeSlip(PaidSlip, at(0), "K001", MainStore, {{"hjyskje", 807}, {"yfkje", 0}, {"wfkje", 807}});
}

QString numberOf(const QVariant &value)
{
    return value.isNull() ? QString() : FloatToStr(value.toDouble());
}

// What the prompt's confirmation stored: the limits and status of 80001 in
// 总仓; the recharges (paid/spendable) and 张三's balance; the receipts and
// the slip's received/unpaid amounts.
QString storedBy(Prompt prompt)
{
    Connection &db = dbhouse->adoconn;
    QStringList stored;
    if (prompt == Prompt::Limits) {
        QSqlQuery row = db.run("select sx, xx, kczt from dd_kcb where spbh = '80001' and ckmc = :c", {{"c", MainStore}});
        if (row.next())
            stored << numberOf(row.value(0)) << numberOf(row.value(1)) << row.value(2).toString();
        return stored.join('/');
    }
    if (prompt == Prompt::Recharge) {
        for (QSqlQuery row = db.run("select bcje, kxhje from dd_khczb"); row.next();)
            stored << numberOf(row.value(0)) + "/" + numberOf(row.value(1));
        return stored.join(' ') + QStringLiteral(" 余额") + numberOf(db.scalar("select ye from dd_khmcb where khbh = 'K001'"));
    }
    for (QSqlQuery row = db.run("select hkje from dd_hkb"); row.next();)
        stored << numberOf(row.value(0));
    QSqlQuery slip = db.run("select yfkje, wfkje from dd_ckhzb where xsdh = :x", {{"x", PaidSlip}});
    if (slip.next())
        stored << QStringLiteral("已收") + numberOf(slip.value(0)) << QStringLiteral("欠") + numberOf(slip.value(1));
    return stored.join(' ');
}

// The operator clicks the row of the limits window, then its tick box.
void tickLimitsRow(TFormkjxx &window, const QString &code, const QString &warehouse)
{
    DataGrid *grid = window.DBGrid2;
    const DataSet &rows = *dbhouse->qbj;
    int row = 0;
    while (row < rows.recordCount()
           && (rows.value(row, "spbh").toString() != code || rows.value(row, "ckmc").toString() != warehouse))
        ++row;
    for (const char *field : {"spmc", "sfxz"}) {
        const QModelIndex cell = grid->model()->index(row, grid->columnOf(field));
        static_cast<QTableView *>(grid)->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
}

// Opens the prompt as its opener does, lets `operate` work it as the
// operator, who then confirms: the limits prompt from the limits window for
// the ticked 80001 in 总仓, then 确定; the recharge dialog with 张三 looked
// up by his code, then 确定; the receipt editor for 张三's slip, then 保存.
void inPrompt(Prompt prompt, const std::function<void(QDialog &)> &operate)
{
    if (prompt == Prompt::Limits) {
        TFormkjxx window;
        window.show();
        backTo(window);
        tickLimitsRow(window, "80001", MainStore);
        const bool shown = withModal(Formkjts, [&operate](TFormkjts &f) {
            backTo(f);
            operate(f);
            f.BitBtn1->click();
        }, [&window] { window.BitBtn2->click(); });
        QVERIFY(shown);
    } else if (prompt == Prompt::Recharge) {
        TFormykcz f;
        f.Edit7->setText(Today.toString("yyyy-MM-dd"));
        f.show();
        backTo(f);
        typeAndEnter(f.Edit1, "K001");
        QCOMPARE(f.Edit2->text(), QStringLiteral("张三"));
        operate(f);
        f.spSkinButton2->click();
    } else {
        DataSet slips("slips", &dbhouse->adoconn);
        slips.setSql("select * from dd_ckhzb where xsdh = :x");
        slips.setParam("x", PaidSlip);
        slips.open();
        TFormxzysk f;
        f.loadSlip(slips);
        f.show();
        backTo(f);
        operate(f);
        f.spSkinButton1->click();
    }
}

}

Q_DECLARE_METATYPE(ToSave)
Q_DECLARE_METATYPE(Prompt)

class EditorEscapeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Shop> m_shop;

    static void editorRows(bool typedCells)
    {
        QTest::addColumn<int>("editor");
        for (int i = 0; i < editors().size(); ++i)
            if (!typedCells || !editors().at(i).cell.isEmpty())
                QTest::newRow(editors().at(i).name) << i;
    }

private slots:
    // One shop for every editor: what a case saves is looked for by its own number.
    void initTestCase()
    {
        InstallFormBehaviour();
        m_shop = std::make_unique<Shop>();
    }
    void cleanupTestCase() { m_shop.reset(); }

    // The operator typed into a header field and a line, then pressed Enter
    // in the line grid, where no cell is being edited any more: Esc changes
    // nothing, and 返回 still closes the editor.
    void escapeLeavesTheEntryWhole_data() { editorRows(false); }
    void escapeLeavesTheEntryWhole()
    {
        QFETCH(int, editor);
        const EditorCase &c = editors().at(editor);
        ScriptedResponder responder;
        Opened opened(c);
        QDialog &form = *opened.form;
        QVERIFY(opened.field);
        typeInto(opened.field, c.typed);
        QTest::keyClick(focused(), Qt::Key_Tab);
        const QString entry = shown(opened.field);
        QVERIFY2(entry.contains(c.typed), qPrintable(entry));
        escape();
        QVERIFY(form.isVisible());
        QCOMPARE(shown(opened.field), entry);

        if (auto *document = qobject_cast<DocumentEditor *>(&form)) {
            DataGrid *grid = document->DBGrid1;
            if (c.addLine) {
                c.addLine(form);
                grid->setFocus(Qt::MouseFocusReason);
                grid->setCurrentCell(0, "spbh");
            } else {
                typeCell(grid, 0, c.cell, c.cellText);
            }
            pressInGrid(Qt::Key_Return);
            QVERIFY(!editingCell(grid));
            escape();
            QVERIFY(form.isVisible());
            QCOMPARE(shown(opened.field), entry);
            const DataSet &lines = *grid->dataSet();
            QVERIFY(lines.recordCount() > 0);
            if (c.addLine)
                QCOMPARE(lines.value(0, "spbh").toString(), c.lineCode);
            else
                QCOMPARE(DataSet::textOf(lines.value(0, c.cell)), c.cellText);
        }
        QCOMPARE(responder.texts(), QStringList());

        QPushButton *back = opened.button(c.back);
        QVERIFY(back);
        back->click();
        QVERIFY(!form.isVisible());
    }

    // Enter in 备注 of a line does not move on, so the line is still being
    // edited when no cell is; Esc keeps it all the same, stored in the working
    // table as when the row is left.
    void escapeAfterEnterInTheRemarkKeepsTheLine_data()
    {
        QTest::addColumn<int>("editor");
        for (int i = 0; i < editors().size(); ++i)
            if (QString(editors().at(i).name) == "slip" || QString(editors().at(i).name) == "reservation")
                QTest::newRow(editors().at(i).name) << i;
    }

    void escapeAfterEnterInTheRemarkKeepsTheLine()
    {
        QFETCH(int, editor);
        ScriptedResponder responder;
        Opened opened(editors().at(editor));
        auto &form = static_cast<DocumentEditor &>(*opened.form);
        DataGrid *grid = form.DBGrid1;
        typeCell(grid, 1, "bzsm", QStringLiteral("带回"));
        pressInGrid(Qt::Key_Return);
        QVERIFY(!editingCell(grid));
        escape();
        QVERIFY(form.isVisible());
        const DataSet &lines = *grid->dataSet();
        QCOMPARE(lines.state(), DataSet::State::Browse);
        QCOMPARE(lines.value(1, "bzsm").toString(), QStringLiteral("带回"));
        QCOMPARE(responder.texts(), QStringList());
    }

    // Esc in a field takes back what was typed since the field took the
    // focus, or since the program last wrote it; the editor stays open, and
    // its close box still closes it. (The stock-limit prompt keeps what was
    // typed: escapeInThePrompts.)
    void escapeTakesBackAFieldEdit_data()
    {
        QTest::addColumn<int>("editor");
        for (int i = 0; i < editors().size(); ++i)
            if (QString(editors().at(i).name) != "stock limit prompt")
                QTest::newRow(editors().at(i).name) << i;
    }
    void escapeTakesBackAFieldEdit()
    {
        QFETCH(int, editor);
        const EditorCase &c = editors().at(editor);
        ScriptedResponder responder;
        Opened opened(c);
        QDialog &form = *opened.form;
        QVERIFY(opened.field);

        typeInto(opened.field, "9");
        write(opened.field, c.typed);
        typeText(focused(), "8");
        QVERIFY(shown(opened.field) != c.typed);
        escape();
        QVERIFY(form.isVisible());
        QCOMPARE(shown(opened.field), c.typed);
        escape();
        QVERIFY(form.isVisible());
        QCOMPARE(shown(opened.field), c.typed);

        // Typed, left and entered again: Esc goes back to what it held then.
        typeText(focused(), "7");
        QTest::keyClick(focused(), Qt::Key_Tab);
        const QString left = shown(opened.field);
        typeInto(opened.field, "6");
        QVERIFY(shown(opened.field) != left);
        escape();
        QVERIFY(form.isVisible());
        QCOMPARE(shown(opened.field), left);
        QCOMPARE(responder.texts(), QStringList());

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
    }

    // Esc while a cell of the line grid is being edited gives up the cell
    // only; the next Esc leaves the editor open.
    void escapeInACellTakesTheCellBack_data() { editorRows(true); }
    void escapeInACellTakesTheCellBack()
    {
        QFETCH(int, editor);
        const EditorCase &c = editors().at(editor);
        ScriptedResponder responder;
        Opened opened(c);
        auto &form = static_cast<DocumentEditor &>(*opened.form);
        if (c.addLine)
            c.addLine(form);
        const DataSet &lines = *form.DBGrid1->dataSet();
        const QString before = DataSet::textOf(lines.value(0, c.cell));
        typeCell(form.DBGrid1, 0, c.cell, "12");
        QVERIFY(editingCell(form.DBGrid1));
        escape();
        QVERIFY(form.isVisible());
        QVERIFY(!editingCell(form.DBGrid1));
        QCOMPARE(DataSet::textOf(lines.value(0, c.cell)), before);
        escape();
        QVERIFY(form.isVisible());
    }

    // A text the line grid refuses stays in its cell, and 保存 then stores
    // nothing: told once, the cursor back in the cell with the text selected.
    // Esc (which gives the cell up) or a correction, and 保存 stores it.
    void aRefusedCellStopsTheSave_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ToSave>("toSave");
        QTest::addColumn<bool>("corrected");
        for (int i = 0; i < savedCases().size(); ++i) {
            const SavedCase &c = savedCases().at(i);
            const QString name = QString(c.editor) + " " + c.cell;
            const QStringList refused = {"NaN", "inf", "1e15", "-1e15", "1." + QString(c.decimals + 1, '1')};
            for (int v = 0; v < refused.size(); ++v)
                QTest::addRow("%s, %s", qPrintable(name), qPrintable(refused.at(v)))
                    << i << refused.at(v) << ToSave::Click << (v % 2 == 1);
            QTest::addRow("%s, Tab first", qPrintable(name)) << i << "1e15" << ToSave::TabThenClick << false;
            QTest::addRow("%s, a real box", qPrintable(name)) << i << "NaN" << ToSave::ClickWithARealBox << true;
        }
    }

    void aRefusedCellStopsTheSave()
    {
        QFETCH(int, editor);
        QFETCH(QString, typed);
        QFETCH(ToSave, toSave);
        QFETCH(bool, corrected);
        const SavedCase &c = savedCases().at(editor);
        ScriptedResponder responder;
        responder.messagesTakeTheFocus = toSave == ToSave::ClickWithARealBox;
        Opened opened(editorNamed(c.editor));
        auto &form = static_cast<DocumentEditor &>(*opened.form);
        c.fill(form);
        DataGrid *grid = c.fees ? form.DBGridEh1 : form.DBGrid1;
        const QString number = form.findChild<QLineEdit *>("Edit2")->text();
        const auto stored = [&](const QString &where, const QString &column) {
            QStringList values;
            QSqlQuery rows = dbhouse->adoconn.run("select " + column + " from " + where + "= :n", {{"n", number}});
            while (rows.next())
                values << FloatToStr(rows.value(0).toDouble());
            return values;
        };
        const QStringList stockBefore = stock();
        const DataGrid::Column column = grid->column(grid->columnOf(c.cell));
        const QString told = NumberRefusal(column.messageCaption(), typed, *column.number);
        QVERIFY(!told.isEmpty());
        // A fee's 金额 is named as the fees', apart from the lines' 金额.
        QCOMPARE(told.startsWith(QStringLiteral("其他费用的")), c.fees);

        typeCell(grid, 0, c.cell, typed);
        QVERIFY(editingCell(grid));
        QStringList expected;
        if (toSave == ToSave::TabThenClick) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            expected << told;
            QTRY_COMPARE(responder.texts(), expected);
        }
        QTRY_VERIFY(form.isActiveWindow());
        QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
        expected << told;
        QTRY_COMPARE(responder.texts(), expected);
        QCOMPARE(stored(c.headers, "count(*)"), QStringList{"0"});
        QCOMPARE(stock(), stockBefore);
        QTRY_VERIFY(form.isActiveWindow());
        QTRY_VERIFY(editingCell(grid));
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, grid->columnOf(c.cell)));
        auto *cell = qobject_cast<QLineEdit *>(focused());
        QVERIFY(cell);
        QCOMPARE(cell->text(), typed);
        QCOMPARE(cell->selectedText(), typed);
        QCOMPARE(DataSet::textOf(grid->dataSet()->value(0, c.cell)), c.kept);

        if (corrected)
            QTest::keyClick(cell, '3');
        else
            escape();
        QTest::mouseClick(form.BitBtn6, Qt::LeftButton);
        QCOMPARE(responder.texts(), expected);
        QCOMPARE(stored(c.headers, "count(*)"), QStringList{"1"});
        QCOMPARE(stored(c.rows, c.cell), QStringList{corrected ? "3" : c.kept});
        QCOMPARE(responder.unanswered, 0);
    }

    // Esc in the prompts where a number is typed and then confirmed: the
    // stock-limit prompt keeps both typed limits alike, whichever field has
    // the focus, refused or not, and 确定 stores them; in the recharge and
    // the receipt Esc takes back what was typed, also a number refused on
    // leaving the field, to what the field held when the operator came to it
    // (the spendable amount the program offered), so the confirmation sees
    // that and not the number typed.
    void escapeInThePrompts_data()
    {
        QTest::addColumn<Prompt>("prompt");
        QTest::addColumn<QString>("otherField");   // typed into first
        QTest::addColumn<QString>("otherText");
        QTest::addColumn<QString>("field");        // Esc is pressed here
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");      // when leaving it by Tab
        QTest::addColumn<QString>("afterEscape");
        QTest::addColumn<QStringList>("confirmTells");
        QTest::addColumn<QString>("stored");
        const QString none;
        QTest::newRow("stock limits, 库存上限")
            << Prompt::Limits << "Edit2" << "3" << "Edit1" << "12" << none << "12" << QStringList() << "12/3/正常";
        QTest::newRow("stock limits, 库存下限")
            << Prompt::Limits << "Edit1" << "12" << "Edit2" << "3" << none << "3" << QStringList() << "12/3/正常";
        QTest::newRow("stock limits, a refused 库存上限")
            << Prompt::Limits << "Edit2" << "3" << "Edit1" << "-1" << QStringLiteral("库存上限不能小于0！") << "-1"
            << QStringList{QStringLiteral("库存上限不能小于0！")} << "//";
        QTest::newRow("stock limits, a refused 库存下限")
            << Prompt::Limits << "Edit1" << "12" << "Edit2" << "abc" << QStringLiteral("库存下限不是有效的数字！")
            << "abc" << QStringList{QStringLiteral("库存下限不是有效的数字！")} << "//";
        QTest::newRow("recharge, 本次充值金额")
            << Prompt::Recharge << none << none << "Edit4" << "100" << none << ""
            << QStringList{QStringLiteral("本次充值金额不能为空！")} << QStringLiteral(" 余额300");
        QTest::newRow("recharge, a refused 本次充值金额")
            << Prompt::Recharge << none << none << "Edit4" << "-5" << QStringLiteral("本次充值金额不能小于0！") << ""
            << QStringList{QStringLiteral("本次充值金额不能为空！")} << QStringLiteral(" 余额300");
        QTest::newRow("recharge, a refused 本次可消费金额")
            << Prompt::Recharge << "Edit4" << "100" << "ekxhje" << "-5" << QStringLiteral("本次可消费金额不能小于0！")
            << "100" << QStringList{QStringLiteral("充值成功\r\n当前余额为：400")} << QStringLiteral("100/100 余额400");
        QTest::newRow("receipt, 收款金额")
            << Prompt::Receipt << none << none << "Edit9" << "50" << none << ""
            << QStringList{QStringLiteral("金额不能为空！")} << QStringLiteral("已收0 欠807");
        QTest::newRow("receipt, a refused 收款金额")
            << Prompt::Receipt << none << none << "Edit9" << "1e15" << QStringLiteral("收款金额不能大于100000000！") << ""
            << QStringList{QStringLiteral("金额不能为空！")} << QStringLiteral("已收0 欠807");
    }

    void escapeInThePrompts()
    {
        QFETCH(Prompt, prompt);
        QFETCH(QString, otherField);
        QFETCH(QString, otherText);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, afterEscape);
        QFETCH(QStringList, confirmTells);
        QFETCH(QString, stored);
        resetForPrompts();
        ScriptedResponder responder;
        QStringList told;
        inPrompt(prompt, [&](QDialog &form) {
            QLineEdit *other = otherField.isEmpty() ? nullptr : form.findChild<QLineEdit *>(otherField);
            auto *typedInto = form.findChild<QLineEdit *>(field);
            QVERIFY(typedInto);
            // The operator clicks into the field and types over what it holds.
            const auto typeOver = [](QLineEdit *into, const QString &text) {
                typeInto(into, {});
                QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
                typeText(focused(), text);
                QCOMPARE(into->text(), text);
            };
            if (other)
                typeOver(other, otherText);
            typeOver(typedInto, typed);
            if (!refusal.isEmpty()) {
                QTest::keyClick(focused(), Qt::Key_Tab);
                QTRY_COMPARE(responder.texts(), QStringList{refusal});
                QTRY_COMPARE(focused(), static_cast<QWidget *>(typedInto));
            }
            escape();
            QVERIFY(form.isVisible());
            QCOMPARE(typedInto->text(), afterEscape);
            if (other)
                QCOMPARE(other->text(), otherText);
            told = responder.texts();
        });
        QCOMPARE(told, refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(responder.texts().mid(told.size()), confirmTells);
        QCOMPARE(storedBy(prompt), stored);
    }

    // The take-back is typed as the operator would type it, so what follows
    // the field follows it back: the project leader's phone.
    void escapeRetypesWhatAFieldLeadsTo()
    {
        ScriptedResponder responder;
        Editor editor;
        TFormxzck &f = editor.form;
        pick(f.ComboBox4, QStringLiteral("王经理"));
        QCOMPARE(f.Edit17->text(), QString("13900001111"));
        typeText(focused(), QStringLiteral("甲"));
        QCOMPARE(f.Edit17->text(), QString());
        escape();
        QVERIFY(f.isVisible());
        QCOMPARE(f.ComboBox4->currentText(), QStringLiteral("王经理"));
        QCOMPARE(f.Edit17->text(), QString("13900001111"));
    }

    // Esc in an open list closes the list, not the editor.
    void escapeClosesAnOpenList()
    {
        ScriptedResponder responder;
        Editor editor;
        TFormxzck &f = editor.form;
        const QString warehouse = f.ComboBox1->currentText();
        f.ComboBox1->setFocus(Qt::MouseFocusReason);
        f.ComboBox1->showPopup();
        QVERIFY(f.ComboBox1->view()->isVisible());
        QTest::keyClick(f.ComboBox1->view(), Qt::Key_Escape);
        QTRY_VERIFY(!f.ComboBox1->view()->isVisible());
        QVERIFY(f.isVisible());
        QCOMPARE(f.ComboBox1->currentText(), warehouse);
    }

    // The lookups and pickers an editor opens hold no entry: Esc closes them
    // and leaves the editor as it was.
    void escapeClosesTheLookups_data()
    {
        QTest::addColumn<int>("lookup");
        QTest::newRow("customer lookup") << 0;
        QTest::newRow("date picker") << 1;
    }
    void escapeClosesTheLookups()
    {
        QFETCH(int, lookup);
        ScriptedResponder responder;
        Editor editor;
        TFormxzck &f = editor.form;
        const QString registered = f.Edit1->text();
        bool closed = false;
        const auto escapeIn = [&closed](QDialog &dialog) {
            dialog.activateWindow();
            QTRY_VERIFY(focused() && focused()->window() == &dialog);
            escape();
            closed = !dialog.isVisible();
        };
        const bool shown = lookup == 0 ? withModal(Formdckhtqb, escapeIn, [&] { f.BitBtn7->click(); })
                                       : withModal(BrDateForm, escapeIn, [&] { f.BitBtn12->click(); });
        QVERIFY(shown);
        QVERIFY(closed);
        QVERIFY(f.isVisible());
        QCOMPARE(f.Edit1->text(), registered);
        QCOMPARE(responder.texts(), QStringList());
    }
};

CHENGHE_DB_TEST_MAIN(EditorEscapeTest)
#include "tst_editorescape.moc"
