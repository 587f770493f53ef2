/*
 * Drives the window that edits the named lists in table dd_fzb, where bz holds the list name and
 * nr one entry. The tests type, pick and click as an operator would, then compare the grid with
 * what is expected and, after saving or deleting, read the table itself. Each test creates its
 * DbFixture before the helpers or the form use the shared dbhouse. Where messages or questions
 * matter, a ScriptedResponder answers them and records them.
 */
#include "core/cssz.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "responder.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// The values are bound, so quotes in an entry are plain data.
void addEntry(const QString &list, const QString &entry)
{
    dbhouse->adoconn.execute("insert into dd_fzb(bz,nr) values(:bz,:nr)", {{"bz", list}, {"nr", entry}});
}

// Types text into a field key by key, as the operator would.
void type(QWidget *field, const QString &text)
{
    // The key code is 0 because the line edit inserts the event's text, which also works for
    // Chinese characters that have no Qt key code. sendEvent returns after the field has handled
    // the key, so the grid can be checked right away. Empty text sends nothing.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void clearField(QLineEdit *field)
{
    // Selecting all and pressing Backspace is an edit by the user, so textEdited is emitted;
    // QLineEdit::clear() would not emit it.
    field->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

// The grid's rows as "list:entry".
QStringList gridRows(const TFormcssz &form)
{
    QStringList rows;
    const QAbstractItemModel *model = form.DBGrid5->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + ":" + model->index(r, 1).data().toString();
    return rows;
}

QStringList storedEntries(const QString &list)
{
    QStringList entries;
    // Reads the table and not the grid, so the result does not depend on which list the window
    // shows. Ordering by iid keeps duplicates as separate rows in a fixed order.
    QSqlQuery q = dbhouse->adoconn.run("select nr from dd_fzb where bz=:bz order by iid", {{"bz", list}});
    while (q.next())
        entries << q.value(0).toString();
    return entries;
}

}

class TestCssz : public QObject
{
    Q_OBJECT

    static void seed()
    {
        // The two lists are interleaved and each gets its later entry first, so a grid that merely
        // kept the order of insertion would fail the order checks.
        addEntry(QStringLiteral("结算方式"), "b-transfer");
        addEntry(QStringLiteral("商品单位"), "c-piece");
        addEntry(QStringLiteral("结算方式"), "a-cash");
        addEntry(QStringLiteral("商品单位"), "a-set");
    }

private slots:
    void openingShowsEveryListByNameThenEntry()
    {
        DbFixture fixture;
        seed();
        addEntry("Z-other", "x");
        TFormcssz form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("基础参数设置"));
        const QStringList rows = gridRows(form);
        QCOMPARE(rows.size(), 5);
        // Within a list the entries are in order, and each list is together.
        QCOMPARE(rows.filter(QStringLiteral("商品单位:")),
                 (QStringList{QStringLiteral("商品单位:a-set"), QStringLiteral("商品单位:c-piece")}));
        QCOMPARE(rows.filter(QStringLiteral("结算方式:")),
                 (QStringList{QStringLiteral("结算方式:a-cash"), QStringLiteral("结算方式:b-transfer")}));
        // A distance of 1 shows that no other list's row lies between the two. Which list comes
        // first is left open.
        QVERIFY(qAbs(rows.indexOf(QStringLiteral("结算方式:a-cash")) - rows.indexOf(QStringLiteral("结算方式:b-transfer")))
                == 1);
    }

    void choosingOrTypingAListNameShowsThatList()
    {
        DbFixture fixture;
        seed();
        TFormcssz form;
        form.show();
        form.ComboBox1->setFocus();
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);   // the first item, 商品单位
        QCOMPARE(gridRows(form), (QStringList{QStringLiteral("商品单位:a-set"), QStringLiteral("商品单位:c-piece")}));
        QTest::keyClick(form.ComboBox1, Qt::Key_Down);   // 结算方式
        QCOMPARE(gridRows(form), (QStringList{QStringLiteral("结算方式:a-cash"), QStringLiteral("结算方式:b-transfer")}));

        clearField(form.ComboBox1->lineEdit());
        QCOMPARE(gridRows(form).size(), 4);   // an empty name: every entry
        // A name without entries must give an empty grid, not fall back to showing everything as
        // an empty name does.
        type(form.ComboBox1->lineEdit(), QStringLiteral("付款方式"));
        QCOMPARE(gridRows(form), QStringList());
    }

    void saveAddsTheEntryToTheNamedList()
    {
        DbFixture fixture;
        seed();
        ScriptedResponder responder;
        TFormcssz form;
        form.show();
        type(form.ComboBox1->lineEdit(), QStringLiteral("付款方式"));
        // The apostrophes would end an SQL string literal if the text were pasted into the
        // statement, so this entry also checks that saving keeps them as data.
        type(form.Edit23, QStringLiteral("微信 'wx'"));
        form.BitBtn17->click();
        QCOMPARE(storedEntries(QStringLiteral("付款方式")), QStringList{QStringLiteral("微信 'wx'")});
        // Saving clears the entry but leaves the list name, which is why the second save below
        // types the entry alone and still lands in the same list.
        QCOMPARE(form.Edit23->text(), QString());
        QCOMPARE(gridRows(form), QStringList{QStringLiteral("付款方式:微信 'wx'")});
        // The same entry again is stored again.
        type(form.Edit23, QStringLiteral("微信 'wx'"));
        form.BitBtn17->click();
        QCOMPARE(storedEntries(QStringLiteral("付款方式")).size(), 2);
        QCOMPARE(gridRows(form).size(), 2);
        // A successful save shows no message and asks nothing, not even for a duplicate.
        QVERIFY(responder.requests.isEmpty());
    }

    void saveRefusesAnEmptyNameThenAnEmptyEntry_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QString() << "x" << QStringLiteral("标志不能为空！");
        // Spaces alone count as an empty name, though the field must still hold them after the
        // refusal.
        QTest::newRow("blank name") << "  " << "x" << QStringLiteral("标志不能为空！");
        // With both fields empty just the message about the name appears, so the name is checked
        // first and the check stops there.
        QTest::newRow("neither") << QString() << QString() << QStringLiteral("标志不能为空！");
        QTest::newRow("no entry") << QStringLiteral("商品单位") << QString() << QStringLiteral("内容不能为空！");
    }

    void saveRefusesAnEmptyNameThenAnEmptyEntry()
    {
        QFETCH(QString, list);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        DbFixture fixture;
        ScriptedResponder responder;
        TFormcssz form;
        form.show();
        type(form.ComboBox1->lineEdit(), list);
        type(form.Edit23, entry);
        form.BitBtn17->click();
        QCOMPARE(responder.texts(), QStringList{message});
        // Nothing was seeded, so a count of 0 proves that the refused save wrote no row.
        QCOMPARE(dbhouse->adoconn.scalar("select count(*) from dd_fzb").toInt(), 0);
        // Both fields keep what was typed, so the operator can correct it without starting again.
        QCOMPARE(form.ComboBox1->currentText(), list);
        QCOMPARE(form.Edit23->text(), entry);
    }

    void deleteAsksThenShowsEveryList()
    {
        DbFixture fixture;
        seed();
        ScriptedResponder responder;
        TFormcssz form;
        form.show();
        type(form.ComboBox1->lineEdit(), QStringLiteral("结算方式"));
        // The grid now shows one list sorted by entry: row 0 is a-cash and row 1 is b-transfer.
        // The delete button works on this current row.
        form.DBGrid5->setCurrentIndex(form.DBGrid5->model()->index(1, 0));   // b-transfer

        // The answer is set before the click because the question is asked and answered inside
        // click().
        responder.answer(false);
        form.BitBtn18->click();
        QCOMPARE(responder.requests.last().kind, Dialogs::Kind::Question);
        QCOMPARE(responder.lastText(), QStringLiteral("您确定要删你选择的这条记录吗？"));
        QCOMPARE(storedEntries(QStringLiteral("结算方式")).size(), 2);

        responder.answer(true);
        // No row is selected again, so this also checks that the refusal left b-transfer current.
        form.BitBtn18->click();
        QCOMPARE(storedEntries(QStringLiteral("结算方式")), QStringList{"a-cash"});
        // Four seeded rows less one leave three: the grid goes back to every list although the
        // name field still says 结算方式.
        QCOMPARE(gridRows(form).size(), 3);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("结算方式"));
    }

    void deleteWithNothingShownDoesNothing()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        TFormcssz form;
        form.show();
        // The table is empty, so there is no current row, and the button must return before it
        // asks for confirmation.
        form.BitBtn18->click();
        QVERIFY(responder.requests.isEmpty());
    }

    void refreshShowsAllAndClosingClosesTheQuery()
    {
        DbFixture fixture;
        seed();
        TFormcssz form;
        form.show();
        type(form.ComboBox1->lineEdit(), QStringLiteral("结算方式"));
        QCOMPARE(gridRows(form).size(), 2);
        form.BitBtn19->click();
        QCOMPARE(gridRows(form).size(), 4);
        form.BitBtn23->click();
        QVERIFY(!form.isVisible());
        // qnr belongs to the shared dbhouse and outlives the form, so closing the window has to
        // close it explicitly.
        QVERIFY(!dbhouse->qnr->isActive());
    }
};

CHENGHE_DB_TEST_MAIN(TestCssz)
#include "tst_cssz.moc"
