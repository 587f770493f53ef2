#include "dbfixture.h"
#include "formdriver.h"
#include "platform/ui/datagrid.h"
#include "responder.h"
#include "stock/kjts.h"
#include "stock/kjxx.h"
#include "stocktest.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace StockTest;

namespace {

// The limits window as the stock view opens it, over the shop of the stock tests.
struct Limits
{
    TFormkjxx form;

    Limits()
    {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the limits window did not become active");
    }
    TFormkjxx *operator->() { return &form; }

    static int rowOf(const QString &code, const QString &warehouse)
    {
        const DataSet &rows = *dbhouse->qbj;
        for (int row = 0; row < rows.recordCount(); ++row)
            if (rows.value(row, "spbh").toString() == code && rows.value(row, "ckmc").toString() == warehouse)
                return row;
        return -1;
    }
    void click(const QString &code, const QString &warehouse, const QString &field)
    {
        DataGrid *grid = form.DBGrid2;
        const QModelIndex cell = grid->model()->index(rowOf(code, warehouse), grid->columnOf(field));
        static_cast<QTableView *>(grid)->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }
    // The operator clicks the row, then its tick box.
    void tick(const QString &code, const QString &warehouse)
    {
        click(code, warehouse, "spmc");
        click(code, warehouse, "sfxz");
    }
    // The ticked rows, in code and warehouse order.
    QStringList ticked() const
    {
        QStringList rows;
        const DataSet &data = *dbhouse->qbj;
        for (int row = 0; row < data.recordCount(); ++row)
            if (data.value(row, "sfxz").toBool())
                rows << data.value(row, "spbh").toString() + "@" + data.value(row, "ckmc").toString();
        rows.sort();
        return rows;
    }
    QStringList listed() const
    {
        QStringList rows;
        const DataSet &data = *dbhouse->qbj;
        for (int row = 0; row < data.recordCount(); ++row)
            rows << data.value(row, "spbh").toString() + "@" + data.value(row, "ckmc").toString();
        return rows;
    }
    // Clicks the command; the prompt shows, and what it showed is returned
    // after `upper` and `lower` were typed and "确定" (or "取消") pressed.
    QStringList setLimits(QPushButton *command, const QString &upper, const QString &lower, bool confirm = true)
    {
        QStringList shown;
        withModal(Formkjts, [&](TFormkjts &prompt) {
            shown = QStringList{prompt.Edit1->text(), prompt.Edit2->text()};
            prompt.Edit1->setText(upper);
            prompt.Edit2->setText(lower);
            (confirm ? prompt.BitBtn1 : prompt.BitBtn2)->click();
        }, [&] { command->click(); });
        return shown;
    }
};

const QString Main = QStringLiteral("总仓");
const QString Branch = QStringLiteral("分仓");

// sx/xx/kczt of a stock row, "" for what is empty.
QStringList limitsOf(const QString &code, const QString &warehouse)
{
    QSqlQuery row = shared().run("select sx, xx, kczt from dd_kcb where spbh= :s and ckmc= :c", {{"s", code}, {"c", warehouse}});
    if (!row.next())
        return {};
    return {row.value(0).isNull() ? QString() : row.value(0).toString(),
            row.value(1).isNull() ? QString() : row.value(1).toString(), row.value(2).toString()};
}

int rowsWithLimits()
{
    return shared().scalar("select count(*) from dd_kcb where sx is not null or xx is not null or kczt is not null").toInt();
}

}

class TestStockLimits : public QObject
{
    Q_OBJECT

private slots:
    // Every stock row is listed on opening, one per warehouse, told apart by
    // the warehouse column; the search takes name and model anywhere and the
    // code by its beginning.
    void theList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("everything") << ""
                                    << QStringList{"A100@总仓", "A100@分仓", "A200@总仓", "B300@总仓", "C400@分仓",
                                                   "D500@总仓", "Z999@总仓"};
        QTest::newRow("a code's beginning, a name or model anywhere")
            << "a1" << QStringList{"A100@总仓", "A100@分仓", "A200@总仓", "B300@总仓"};
        QTest::newRow("not inside a code") << "100" << QStringList{};
        QTest::newRow("a model anywhere") << "1-s" << QStringList{"A200@总仓"};
    }

    void theList()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, listed);
        DbFixture fixture;
        addShop();
        // The list searches the stock rows' own copies of the goods.
        shared().execute("update dd_kcb set spmc = :n where spbh = 'B300'", {{"n", QStringLiteral("帽子A1")}});
        shared().execute("update dd_kcb set xhgg = 'A1-S' where spbh = 'A200'");
        Limits window;
        QCOMPARE(window.listed().size(), 7);
        QVERIFY(window->DBGrid2->columnOf("ckmc") >= 0);
        window->Edit1->setText(search);
        window->BitBtn1->click();
        QStringList got = window.listed();
        std::sort(got.begin(), got.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(got, listed);
    }

    // One ticked row: its limits, with the status of its quantity, and the
    // row's colour; the prompt shows the row's limits, 0 when never set.
    void theCurrentTickedRow_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // A100 in 总仓 holds 10.
        QTest::newRow("at both limits") << "10" << "10" << "正常" << QColor();
        QTest::newRow("above the upper") << "9" << "2" << "过量" << QColor(0, 128, 0);
        QTest::newRow("below the lower") << "20" << "10.5" << "不足" << QColor(255, 0, 0);
        QTest::newRow("lower above upper") << "5" << "12" << "过量" << QColor(0, 128, 0);
    }

    void theCurrentTickedRow()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        DbFixture fixture;
        addShop();
        Limits window;
        ScriptedResponder responder;
        window.tick("A100", Main);
        QCOMPARE(window.setLimits(window->BitBtn2, upper, lower), (QStringList{"0", "0"}));
        QCOMPARE(limitsOf("A100", Main), (QStringList{upper, lower, status}));
        QCOMPARE(rowsWithLimits(), 1);
        QCOMPARE(window->DBGrid2->rowTextColour(Limits::rowOf("A100", Main)), colour);
        // The list is read again, with the tick kept, at its first row.
        QCOMPARE(window.ticked(), QStringList{"A100@总仓"});
        QCOMPARE(dbhouse->qbj->row(), 0);
        QCOMPARE(dbhouse->qbj->value(Limits::rowOf("A100", Main), "sx").toString(), upper);

        window.click("A100", Main, "spmc");
        QCOMPARE(window.setLimits(window->BitBtn2, "1", "0"), (QStringList{upper, lower}));
        QCOMPARE(responder.texts(), QStringList());
    }

    // Esc leaves the prompt open with the limits typed, and 确定 then
    // stores them (Esc in either field as the operator types them is in the
    // editors' Esc tests).
    void escapeInThePromptKeepsTheLimits()
    {
        DbFixture fixture;
        addShop();
        Limits window;
        ScriptedResponder responder;
        window.tick("A100", Main);
        bool open = false;
        QStringList kept;
        QVERIFY(withModal(Formkjts, [&](TFormkjts &prompt) {
            prompt.Edit1->setText("12");
            prompt.Edit2->setText("3");
            QTest::keyClick(&prompt, Qt::Key_Escape);
            open = prompt.isVisible();
            kept = {prompt.Edit1->text(), prompt.Edit2->text()};
            prompt.BitBtn1->click();
        }, [&] { window->BitBtn2->click(); }));
        QVERIFY(open);
        QCOMPARE(kept, (QStringList{"12", "3"}));
        QCOMPARE(limitsOf("A100", Main), (QStringList{"12", "3", "正常"}));
        QCOMPARE(responder.texts(), QStringList());
    }

    // The single command refuses an unticked current row, also when others
    // are ticked; the batch one refuses when nothing is ticked.
    void nothingTicked()
    {
        DbFixture fixture;
        addShop();
        Limits window;
        ScriptedResponder responder;
        window->BitBtn3->click();
        window.tick("B300", Main);
        window.click("A200", Main, "spmc");
        window->BitBtn2->click();
        QCOMPARE(responder.texts(),
                 (QStringList{QStringLiteral("至少要钩选一条记录！"), QStringLiteral("请先钩选一条记录！")}));
        QCOMPARE(rowsWithLimits(), 0);
        QCOMPARE(window.ticked(), QStringList{"B300@总仓"});
    }

    // The batch sets the limits of the ticked rows only, each with the status
    // of its own quantity; the prompt shows the current row's limits, ticked
    // or not. A tick just set on the current row counts.
    void everyTickedRow()
    {
        DbFixture fixture;
        addShop();
        shared().execute("update dd_kcb set sx = 7.5, xx = 1 where spbh = 'D500'");
        Limits window;
        ScriptedResponder responder;
        window.tick("A100", Main);
        window.tick("A100", Branch);
        window.tick("B300", Main);
        window.click("D500", Main, "spmc");
        QCOMPARE(window.setLimits(window->BitBtn3, "8", "4"), (QStringList{"7.5", "1"}));
        QCOMPARE(limitsOf("A100", Main), (QStringList{"8", "4", QStringLiteral("过量")}));
        QCOMPARE(limitsOf("A100", Branch), (QStringList{"8", "4", QStringLiteral("不足")}));
        QCOMPARE(limitsOf("B300", Main), (QStringList{"8", "4", QStringLiteral("正常")}));
        QCOMPARE(limitsOf("D500", Main), (QStringList{"7.5", "1", ""}));
        QCOMPARE(rowsWithLimits(), 4);
        QCOMPARE(window.ticked(), (QStringList{"A100@分仓", "A100@总仓", "B300@总仓"}));

        // 全选 ticks every listed row; unticking it unticks them.
        window->cb1->click();
        QCOMPARE(window.ticked().size(), 7);
        window.setLimits(window->BitBtn3, "0", "0");
        QCOMPARE(shared().scalar("select count(*) from dd_kcb where sx = 0 and xx = 0").toInt(), 7);
        QCOMPARE(limitsOf("Z999", Main), (QStringList{"0", "0", QStringLiteral("过量")}));
        window->cb1->click();
        QCOMPARE(window.ticked(), QStringList());
        QCOMPARE(responder.texts(), QStringList());
    }

    // Limits that are not numbers are refused before anything is written;
    // cancelling writes nothing; both keep the ticks.
    void refusedOrCancelled_data()
    {
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("an upper limit of letters") << "abc" << "1" << true << QStringList{"库存上限不是有效的数字！"};
        QTest::newRow("no upper limit") << "" << "1" << true << QStringList{"库存上限不是有效的数字！"};
        QTest::newRow("a decimal comma") << "5" << "1,5" << true << QStringList{"库存下限不是有效的数字！"};
        QTest::newRow("no lower limit") << "5" << " " << true << QStringList{"库存下限不是有效的数字！"};
        QTest::newRow("infinite") << "inf" << "1" << true << QStringList{"库存上限不是有效的数字！"};
        QTest::newRow("cancelled") << "5" << "1" << false << QStringList{};
    }

    void refusedOrCancelled()
    {
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(bool, confirm);
        QFETCH(QStringList, told);
        DbFixture fixture;
        addShop();
        Limits window;
        window.tick("A100", Main);
        window.tick("B300", Main);
        for (QPushButton *command : {window->BitBtn2, window->BitBtn3}) {
            ScriptedResponder responder;
            window.setLimits(command, upper, lower, confirm);
            QCOMPARE(responder.texts(), told);
            QCOMPARE(rowsWithLimits(), 0);
            QCOMPARE(window.ticked(), (QStringList{"A100@总仓", "B300@总仓"}));
        }
    }

    // 查询 unticks 全选 and every row, whatever the list held before.
    void aQueryClearsTheTicks()
    {
        DbFixture fixture;
        addShop();
        Limits window;
        window->cb1->click();
        window->Edit1->setText("nothing");
        window->BitBtn1->click();
        QVERIFY(dbhouse->qbj->isEmpty());
        QVERIFY(!window->cb1->isChecked());
        window->cb1->click();
        window->Edit1->clear();
        window->BitBtn1->click();
        QVERIFY(!window->cb1->isChecked());
        QCOMPARE(window.ticked(), QStringList());
    }

    // The ticks are this PC's: what the shared table holds of sfxz, written by
    // another PC or an older program, neither shows nor counts here, and
    // ticking here writes nothing to it.
    void ticksStayOnThisPc()
    {
        DbFixture fixture;
        addShop();
        shared().execute("update dd_kcb set sfxz = :t", {{"t", true}});
        Limits window;
        QCOMPARE(window.ticked(), QStringList());
        ScriptedResponder responder;
        window->BitBtn3->click();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("至少要钩选一条记录！")});

        shared().execute("update dd_kcb set sfxz = :t", {{"t", false}});
        window.tick("C400", Branch);
        window.click("A200", Main, "spmc");
        QCOMPARE(shared().scalar("select count(*) from dd_kcb where sfxz = :t", {{"t", true}}).toInt(), 0);
        shared().execute("update dd_kcb set sfxz = :t where spbh = 'A200'", {{"t", true}});   // another PC ticks
        window.setLimits(window->BitBtn3, "3", "1");
        QCOMPARE(rowsWithLimits(), 1);
        QCOMPARE(limitsOf("C400", Branch), (QStringList{"3", "1", QStringLiteral("正常")}));
        QCOMPARE(window.ticked(), QStringList{"C400@分仓"});
    }
};

CHENGHE_DB_TEST_MAIN(TestStockLimits)
#include "tst_kjxx.moc"
