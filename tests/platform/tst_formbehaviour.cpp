#include "platform/ui/formbehaviour.h"
#include "testmain.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    // click or by the keyboard, so what is typed replaces it; other texts and
    // read-only fields are left as they are.
    void aNumberIsTypedOver_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("click");
        QTest::addColumn<QString>("after");
        QTest::newRow("quantity, clicked") << "1" << false << true << "4";
        QTest::newRow("quantity, tabbed") << "1" << false << false << "4";
        QTest::newRow("price, clicked") << "12.5" << false << true << "4";
        QTest::newRow("a name, clicked") << QStringLiteral("上衣") << false << true << QStringLiteral("上衣4");
        QTest::newRow("read-only") << "1" << true << true << "1";
    }

    void aNumberIsTypedOver()
    {
        QFETCH(QString, held);
        QFETCH(bool, readOnly);
        QFETCH(bool, click);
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
        if (click)
            QTest::mouseClick(quantity, Qt::LeftButton, {}, QPoint(quantity->width() - 4, quantity->height() / 2));
        else
            QTest::keyClick(before, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY(quantity->hasFocus());
        QTest::keyClicks(quantity, "4");
        QCOMPARE(quantity->text(), after);
    }
};

CHENGHE_TEST_MAIN(TestFormBehaviour)
#include "tst_formbehaviour.moc"
