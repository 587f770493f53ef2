// A long paste into a field or a filter is refused with a message that quotes
// only its head: the operator recognises what was typed, and the box stays a
// box, not a page of the paste.

#include "core/dbware.h"
#include "dbfixture.h"
#include "documents/docfilter.h"
#include "finance/xzfydj.h"
#include "finance/ykcz.h"
#include "masterdata/xzsp.h"
#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/ui/formbehaviour.h"
#include "responder.h"
#include "slips/ckgl.h"
#include "stock/transferstore.h"
#include "testmain.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

namespace {

// What an operator pastes: 8,750 characters, the head of them telling.
QString paste()
{
    // The padding is worked out from the head's own size, so the paste is 8750 characters whatever
    // the head holds. The head counts 17 characters here, so typed.left(20) in the check is the
    // whole head and three x.
    const QString head = QStringLiteral("粘贴开头ABC0123456789");   // 20 characters
    return head + QString(8750 - head.size(), QLatin1Char('x'));
}

// The message of a refusal thrown rather than shown.
QString refusalOf(const std::function<void()> &work)
{
    // AppError alone is caught. Another exception type passes through and fails the row by itself.
    try {
        work();
    } catch (const AppError &error) {
        return error.message();
    }
    // Work that throws nothing gives an empty string, which cannot start with the expected
    // opening, so a missing refusal fails the row.
    return {};
}

using Case = std::function<QStringList(const QString &typed)>;

// The messages the operator sees while `drive` runs.
QStringList shownWhile(const std::function<void()> &drive)
{
    // The responder is made after the form has been built and shown, so a message from those steps
    // is not among the texts returned.
    ScriptedResponder responder;
    drive();
    return responder.texts();
}

template <typename Form>
QStringList inDialog(const std::function<void(Form &)> &drive)
{
    auto form = std::make_unique<Form>();
    form->show();
    return shownWhile([&] { drive(*form); });
}

}

// QTest keeps column values in a QVariant, so the function type needs a metatype. The macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class TestQuotedInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallFormBehaviour(); }

    // The rows store closures and run nothing. Forms and data sets come to life when the test body
    // calls them, after its DbFixture exists.
    void aLongPasteIsQuotedByItsHead_data()
    {
        QTest::addColumn<Case>("refuse");
        QTest::addColumn<QString>("opening");   // the message up to the quote

        QTest::newRow("goods editor: a price") << Case([](const QString &typed) {
            return inDialog<TFormxzsp>([&](TFormxzsp &f) {
                // Code and name are filled in so that the price is the field the refusal is about,
                // as the expected opening shows.
                f.Edit1->setText("G1");
                f.Edit2->setText(QStringLiteral("上衣"));
                f.Edit4->setText(typed);
                f.BitBtn1->click();
            });
        }) << QStringLiteral("进货价“");
        QTest::newRow("goods editor: the production date") << Case([](const QString &typed) {
            return inDialog<TFormxzsp>([&](TFormxzsp &f) {
                f.Edit1->setText("G1");
                f.Edit2->setText(QStringLiteral("上衣"));
                f.Edit6->setText(typed);
                f.BitBtn1->click();
            });
        }) << QStringLiteral("生产日期“");
        QTest::newRow("recharge: the date") << Case([](const QString &typed) {
            return inDialog<TFormykcz>([&](TFormykcz &f) {
                f.Edit1->setText("K1");
                f.Edit4->setText("100");
                f.Edit7->setText(typed);
                f.BitBtn1->click();
            });
        }) << QStringLiteral("充值日期“");
        QTest::newRow("recharge: a member not found") << Case([](const QString &typed) {
            return inDialog<TFormykcz>([&](TFormykcz &f) {
                // Here the paste is the member code itself: the refusal comes from a search that
                // finds nobody, not from reading a number or a date.
                f.Edit1->setText(typed);
                f.Edit4->setText("100");
                f.BitBtn1->click();
            });
        }) << QStringLiteral("没有编号为“");
        QTest::newRow("member grade: the discount") << Case([](const QString &typed) {
            return inDialog<TFormxzfydj>([&](TFormxzfydj &f) {
                f.Edit1->setText(QStringLiteral("铜卡"));
                f.Edit2->setText(typed);
                f.BitBtn1->click();
            });
        }) << QStringLiteral("打几折“");
        QTest::newRow("slip list: the date filter") << Case([](const QString &typed) {
            auto *form = new TFormckgl;   // a child window frees itself when closed
            form->show();
            const QStringList shown = shownWhile([&] {
                form->Edit2->setText(typed);
                // The other end of the range is a proper date, so one message is expected and not
                // two.
                form->Edit3->setText("2026-05-10");
                form->spSkinButton5->click();
            });
            form->close();
            return shown;
        }) << QStringLiteral("“");
        QTest::newRow("a list's date filter") << Case([](const QString &typed) {
            return QStringList{refusalOf([&] { DateBound(typed, true); })};
        }) << QStringLiteral("“");
        QTest::newRow("transfer date") << Case([](const QString &typed) {
            return QStringList{TransferDateRefusal(typed)};
        }) << QStringLiteral("“");
        // The data set is made inside the closure because it needs the fixture's connection. The
        // row is appended outside refusalOf, so just the assignment to scrq may supply the
        // refusal.
        QTest::newRow("a date cell") << Case([](const QString &typed) {
            DataSet goods("qgoods", &dbhouse->adoconn);
            goods.setSql("select * from dd_spmcb");
            goods.open();
            goods.append();
            return QStringList{refusalOf([&] { goods.setValue("scrq", typed); })};
        }) << QStringLiteral("“");
    }

    void aLongPasteIsQuotedByItsHead()
    {
        QFETCH(Case, refuse);
        QFETCH(QString, opening);
        DbFixture fixture;
        const QString typed = paste();
        const QStringList shown = refuse(typed);
        QCOMPARE(shown.size(), 1);
        const QString &message = shown.first();
        // For the price row the message must begin 进货价“粘贴开头ABC0123456789xxx…”.
        QVERIFY2(message.startsWith(opening + typed.left(20) + QStringLiteral("…”")), qPrintable(message));
        // That beginning takes 4 + 20 + 2 = 26 characters, which leaves at most 53 for the rest of
        // the sentence.
        QVERIFY2(message.size() < 80, qPrintable(message));
    }
};

CHENGHE_DB_TEST_MAIN(TestQuotedInput)
#include "tst_quotedinput.moc"
