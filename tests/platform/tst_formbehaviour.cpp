#include "platform/ui/formbehaviour.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLineEdit *field(QWidget *owner, const char *name, const QString &text = {})
{
    auto *edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

// The names of the widgets Tab visits from the first field on.
QStringList tabWalk(QWidget *first, int steps)
{
    QStringList names;
    QWidget *at = first;
    for (int i = 0; i < steps; ++i) {
        names << at->objectName();
        at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(first->window()) || at->focusProxy())
            at = at->nextInFocusChain();
    }
    return names;
}

// A small form with two number fields, a name and two buttons, shown and
// active with the focus in 数量.
struct NumberForm
{
    QDialog form;
    QLineEdit *quantity = field(&form, "quantity");
    QLineEdit *price = field(&form, "price");
    QLineEdit *name = field(&form, "name");
    QPushButton *save = new QPushButton(QStringLiteral("保存"), &form);
    QPushButton *back = new QPushButton(QStringLiteral("返回"), &form);
    int saved = 0;

    NumberForm()
    {
        RefuseBadNumberOnLeaving(quantity, QStringLiteral("数量"), {.minimum = 0, .maximum = 100000, .decimals = 3});
        RefuseBadNumberOnLeaving(price, QStringLiteral("单价"), {.minimum = 0, .maximum = 1000000, .decimals = 4});
        QObject::connect(save, &QPushButton::clicked, &form, [this] { ++saved; });
        QObject::connect(back, &QPushButton::clicked, &form, &QDialog::reject);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *widget : {static_cast<QWidget *>(quantity), static_cast<QWidget *>(price),
                                static_cast<QWidget *>(name), static_cast<QWidget *>(save),
                                static_cast<QWidget *>(back)})
            layout->addWidget(widget);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the form did not become active");
        quantity->setFocus(Qt::TabFocusReason);
    }
};

}

class TestFormBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallFormBehaviour(); }

    // Fields created in another order than the form shows them: Tab follows
    // the form, through rows of a form layout, a grid row by row, a tab page.
    void tabAsTheFormReads()
    {
        QDialog form;
        QLineEdit *price = field(&form, "price");
        QLineEdit *model = field(&form, "model");
        auto *unit = new QComboBox(&form);
        unit->setObjectName("unit");
        QLineEdit *right = field(&form, "right");
        QLineEdit *left = field(&form, "left");
        auto *tabs = new QTabWidget(&form);
        auto *page = new QWidget;
        QLineEdit *paged = field(page, "paged");
        (new QVBoxLayout(page))->addWidget(paged);
        tabs->addTab(page, QStringLiteral("明细"));
        auto *save = new QPushButton(QStringLiteral("保存"), &form);
        save->setObjectName("save");

        auto *fields = new QFormLayout;
        fields->addRow(QStringLiteral("型号规格"), model);
        fields->addRow(QStringLiteral("单位"), unit);
        fields->addRow(QStringLiteral("进货价"), price);
        auto *grid = new QGridLayout;
        grid->addWidget(left, 0, 0);
        grid->addWidget(right, 0, 1);
        auto *layout = new QVBoxLayout(&form);
        layout->addLayout(fields);
        layout->addLayout(grid);
        layout->addWidget(tabs);
        layout->addWidget(save);
        form.show();

        QCOMPARE(tabWalk(model, 7), (QStringList{"model", "unit", "price", "left", "right", "paged", "save"}));
    }

    // A number in a field is selected when the field takes the focus, by a
    // click or by the keyboard, and by the first click into it when the
    // focus was there already (a lookup or Tab put it there), so what is
    // typed replaces it; a second click places the cursor. Other texts and
    // read-only fields are left as they are.
    void aNumberIsTypedOver_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("after");
        const int click = 0, tab = 1, putThereThenClick = 2, tabThenClick = 3, clickTwice = 4, typedThenClick = 5;
        QTest::newRow("quantity, clicked") << "1" << false << click << "4";
        QTest::newRow("quantity, tabbed") << "1" << false << tab << "4";
        QTest::newRow("quantity, put there by a lookup, then clicked") << "1" << false << putThereThenClick << "4";
        QTest::newRow("quantity, tabbed, then clicked") << "1" << false << tabThenClick << "4";
        QTest::newRow("quantity, a second click places the cursor") << "1" << false << clickTwice << "14";
        QTest::newRow("quantity, a click after typing places the cursor") << "1" << false << typedThenClick << "154";
        QTest::newRow("price, clicked") << "12.5" << false << click << "4";
        QTest::newRow("price, put there, then clicked") << "12.5" << false << putThereThenClick << "4";
        QTest::newRow("a name, clicked") << QStringLiteral("上衣") << false << click << QStringLiteral("上衣4");
        QTest::newRow("a name, put there, then clicked")
            << QStringLiteral("上衣") << false << putThereThenClick << QStringLiteral("上衣4");
        QTest::newRow("read-only") << "1" << true << click << "1";
    }

    void aNumberIsTypedOver()
    {
        QFETCH(QString, held);
        QFETCH(bool, readOnly);
        QFETCH(int, focus);
        QFETCH(QString, after);
        QWidget form;
        QLineEdit *before = field(&form, "before");
        QLineEdit *quantity = field(&form, "quantity", held);
        quantity->setReadOnly(readOnly);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(quantity);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        before->setFocus();
        const auto clickAtTheEnd = [quantity] {
            QTest::mouseClick(quantity, Qt::LeftButton, {}, QPoint(quantity->width() - 4, quantity->height() / 2));
            QCoreApplication::processEvents();
        };
        if (focus == 1 || focus == 3) {
            QTest::keyClick(before, Qt::Key_Tab);
        } else if (focus == 2) {
            quantity->setFocus();
        } else if (focus == 5) {
            quantity->setFocus();
            QCoreApplication::processEvents();
            QTest::keyClick(quantity, Qt::Key_End);
            QTest::keyClicks(quantity, "5");
        }
        QCoreApplication::processEvents();
        if (focus != 1)
            clickAtTheEnd();
        if (focus == 4)
            clickAtTheEnd();
        QVERIFY(quantity->hasFocus());
        QTest::keyClicks(quantity, "4");
        QCOMPARE(quantity->text(), after);
    }

    // Leaving a number field by Tab, Shift+Tab or Enter moving on, with a
    // text its rule refuses: told once, back in the field with the text as
    // typed and selected. What the rule takes, and an empty field, pass
    // without a word.
    void aBadNumberIsRefusedOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");
        QTest::addColumn<QString>("told");
        const int tab = 0, backtab = 1, moved = 2;
        QTest::newRow("below 0, Tab") << "-5" << tab << QStringLiteral("数量不能小于0！");
        QTest::newRow("too big, Shift+Tab") << "100001" << backtab << QStringLiteral("数量不能大于100000！");
        QTest::newRow("too many decimals, moved on") << "1.2345" << moved << QStringLiteral("数量最多只能有3位小数！");
        QTest::newRow("no number") << "abc" << tab << QStringLiteral("数量不是有效的数字！");
        QTest::newRow("infinity") << "inf" << tab << QStringLiteral("数量不是有效的数字！");
        QTest::newRow("a good number") << "12.5" << tab << QString();
        QTest::newRow("the bound itself") << "100000" << moved << QString();
        QTest::newRow("empty") << "" << tab << QString();
    }

    void aBadNumberIsRefusedOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(QString, told);
        NumberForm f;
        ScriptedResponder responder;
        QTest::keyClicks(f.quantity, typed);
        if (leave == 0)
            QTest::keyClick(f.quantity, Qt::Key_Tab);
        else if (leave == 1)
            QTest::keyClick(f.quantity, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            f.name->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(f.quantity->hasFocus(), !told.isEmpty());
        QCOMPARE(f.quantity->text(), typed);
        if (!told.isEmpty())
            QCOMPARE(f.quantity->selectedText(), typed);
    }

    // A click on a button or the window closing is never held up by a bad
    // number: no box, the button's command runs (保存 checks for itself).
    void leavingByAButtonOrClosing_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("返回 clicked") << 0;
        QTest::newRow("保存 clicked") << 1;
        QTest::newRow("window closed") << 2;
    }

    void leavingByAButtonOrClosing()
    {
        QFETCH(int, leave);
        NumberForm f;
        ScriptedResponder responder;
        f.quantity->setText("-1");
        if (leave == 0)
            QTest::mouseClick(f.back, Qt::LeftButton);
        else if (leave == 1)
            QTest::mouseClick(f.save, Qt::LeftButton);
        else
            f.form.close();
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(f.form.isVisible(), leave == 1);
        QCOMPARE(f.saved, leave == 1 ? 1 : 0);
    }

    // Tab from one bad field into another: the first is refused and the
    // focus going back to it checks nothing more.
    void oneRefusalAtATime()
    {
        NumberForm f;
        ScriptedResponder responder;
        f.price->setText("-2");
        f.quantity->setText("-1");
        QTest::keyClick(f.quantity, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("数量不能小于0！")});
        QVERIFY(f.quantity->hasFocus());
        f.quantity->setText("1");
        QTest::keyClick(f.quantity, Qt::Key_Tab);
        QTest::keyClick(f.price, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(responder.texts(), (QStringList{QStringLiteral("数量不能小于0！"), QStringLiteral("单价不能小于0！")}));
        QVERIFY(f.price->hasFocus());
    }

    // In a window kept open on Esc, a number refused on leaving its field
    // has not begun a new entry there: Esc takes the field back to what it
    // held when the operator came to it (here what the program wrote), also
    // after more typing since the refusal and whether the refusal's box took
    // the focus or not. Only the refused field is taken back. A window that
    // keeps its fields on Esc leaves the refused number as typed.
    void escapeAfterARefusal_data()
    {
        QTest::addColumn<bool>("takeBack");
        QTest::addColumn<bool>("aRealBox");
        QTest::addColumn<QString>("typedOn");
        QTest::addColumn<QString>("after");
        QTest::newRow("taken back") << true << false << QString() << "7";
        QTest::newRow("taken back, the box took the focus") << true << true << QString() << "7";
        QTest::newRow("taken back, typed on after the refusal") << true << false << "9" << "7";
        QTest::newRow("kept") << false << false << QString() << "-5";
        QTest::newRow("kept, typed on after the refusal") << false << false << "9" << "9";
    }

    void escapeAfterARefusal()
    {
        QFETCH(bool, takeBack);
        QFETCH(bool, aRealBox);
        QFETCH(QString, typedOn);
        QFETCH(QString, after);
        NumberForm f;
        KeepOpenOnEscape(&f.form, takeBack ? EscapeInField::TakeBack : EscapeInField::Keep);
        ScriptedResponder responder;
        responder.messagesTakeTheFocus = aRealBox;
        f.name->setFocus(Qt::MouseFocusReason);
        f.quantity->setText("7");
        f.price->setText("2.5");
        QTest::keyClick(f.name, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(f.price, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(f.quantity->hasFocus());
        QTest::keyClick(f.quantity, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.quantity, "-5");
        QTest::keyClick(f.quantity, Qt::Key_Tab);
        QTRY_COMPARE(responder.texts(), QStringList{QStringLiteral("数量不能小于0！")});
        QTRY_VERIFY(f.quantity->hasFocus() && f.form.isActiveWindow());
        QTest::keyClicks(f.quantity, typedOn);
        QTest::keyClick(f.quantity, Qt::Key_Escape);
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.quantity->text(), after);
        QCOMPARE(f.price->text(), QString("2.5"));
        if (!takeBack)
            return;
        // The field entered anew starts a new entry: Esc takes back to what it holds then.
        QTest::keyClick(f.quantity, Qt::Key_Tab);
        QTest::keyClick(f.price, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(f.quantity->hasFocus());
        QTest::keyClick(f.quantity, Qt::Key_End);
        QTest::keyClicks(f.quantity, "0");
        QTest::keyClick(f.quantity, Qt::Key_Escape);
        QCOMPARE(f.quantity->text(), after);
    }

    // A window sized for a larger screen than its own is shrunk to fit and
    // moved inside the screen when it first opens; one that fits is left
    // where and as large as it is.
    void aWindowFitsItsScreen_data()
    {
        QTest::addColumn<int>("extraWidth");
        QTest::addColumn<int>("extraHeight");
        QTest::addColumn<bool>("fits");
        QTest::newRow("wider") << 300 << -300 << false;
        QTest::newRow("taller") << -300 << 200 << false;
        QTest::newRow("both") << 60 << 60 << false;
        QTest::newRow("smaller") << -300 << -300 << true;
    }

    void aWindowFitsItsScreen()
    {
        QFETCH(int, extraWidth);
        QFETCH(int, extraHeight);
        QFETCH(bool, fits);
        QWidget window;
        auto *grid = new QGridLayout(&window);
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 4; ++column) {
                grid->addWidget(new QLabel(QStringLiteral("仓库名称"), &window), row, 2 * column);
                grid->addWidget(new QLineEdit(&window), row, 2 * column + 1);
            }
        const QRect available = window.screen()->availableGeometry();
        const QSize asked = available.size() + QSize(extraWidth, extraHeight);
        window.resize(asked);
        const QPoint at = available.topLeft() + QPoint(fits ? 40 : -30, fits ? 50 : 0);
        window.move(at);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fits) {
            QCOMPARE(window.size(), asked);
            QCOMPARE(window.pos(), at);
        } else {
            const QRect frame = window.frameGeometry();
            QVERIFY2(available.contains(frame), qPrintable(QString("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                               .arg(frame.width()).arg(frame.height())));
            QVERIFY(window.width() < asked.width() || window.height() < asked.height());
        }
    }
};

CHENGHE_TEST_MAIN(TestFormBehaviour)
#include "tst_formbehaviour.moc"
