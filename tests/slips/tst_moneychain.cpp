#include "formdriver.h"
#include "slips/moneychain.h"
#include "testmain.h"

#include <QLineEdit>
#include <QWidget>

namespace {

// The money fields of an editor after a reset, with the chain between them.
struct Fields
{
    QWidget form;
    QLineEdit total{&form}, discountAmount{&form}, member{&form}, tenths{&form}, afterDiscount{&form},
        taxRate{&form}, tax{&form}, totalWithTax{&form}, deposit{&form}, receivable{&form};
    MoneyChain chain{{.total = &total,
                      .discountAmount = &discountAmount,
                      .member = &member,
                      .tenths = &tenths,
                      .afterDiscount = &afterDiscount,
                      .taxRate = &taxRate,
                      .tax = &tax,
                      .totalWithTax = &totalWithTax,
                      .deposit = &deposit,
                      .receivable = &receivable},
                     &form};

    Fields()
    {
        for (QLineEdit *amount : {&total, &discountAmount, &afterDiscount, &taxRate, &tax, &totalWithTax, &deposit})
            amount->setText("0");
        tenths.setText("10");
        receivable.clear();
    }

    // The operator replaces a field's text: the first key replaces the
    // selection, an empty text is a Delete.
    static void type(QLineEdit &field, const QString &text)
    {
        field.selectAll();
        if (text.isEmpty())
            field.del();
        typeText(&field, text);
    }

    QStringList results() const
    {
        return {afterDiscount.text(), tax.text(), totalWithTax.text(), receivable.text()};
    }
};

}

class TestMoneyChain : public QObject
{
    Q_OBJECT

private slots:
    // The member, the discount in tenths, the discount amount, the tax rate
    // and the deposit are set, then the lines' total arrives.
    void theAmountsFollowTheTotal_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("tenths");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("results");   // after discount, tax, with tax, receivable
        QTest::newRow("no member") << QStringLiteral("否") << "8" << "50" << "0.06" << "200" << "1000"
                                   << QStringList{"950", "57", "1007", "807"};
        QTest::newRow("member, 8 tenths") << QStringLiteral("是") << "8" << "50" << "0.06" << "200" << "1000"
                                          << QStringList{"760", "45.6", "805.6", "605.6"};
        QTest::newRow("member, 8.5 tenths") << QStringLiteral("是") << "8.5" << "50" << "0.06" << "200" << "1000"
                                            << QStringList{"807.5", "48.45", "855.95", "655.95"};
        QTest::newRow("member, 0 tenths") << QStringLiteral("是") << "0" << "0" << "0.06" << "100" << "500"
                                          << QStringList{"0", "0", "0", "-100"};
        QTest::newRow("member flag not exactly 是") << "" << "8" << "0" << "0" << "0" << "100"
                                                   << QStringList{"100", "0", "100", "100"};
        QTest::newRow("discount above the total") << QStringLiteral("否") << "10" << "150" << "0.1" << "0" << "100"
                                                  << QStringList{"-50", "-5", "-55", "-55"};
        QTest::newRow("rounded to cents") << QStringLiteral("是") << "9" << "" << "0.06" << "0" << "33.33"
                                          << QStringList{"30", "1.8", "31.8", "31.8"};
        QTest::newRow("a tie goes to the even cent") << QStringLiteral("否") << "10" << "0" << "0" << "0" << "0.125"
                                                     << QStringList{"0.12", "0", "0.12", "0.12"};
        QTest::newRow("tax not rounded") << QStringLiteral("否") << "10" << "0" << "0.17" << "0" << "0.33"
                                         << QStringList{"0.33", "0.0561", "0.3861", "0.3861"};
    }

    void theAmountsFollowTheTotal()
    {
        QFETCH(QString, member);
        QFETCH(QString, tenths);
        QFETCH(QString, discount);
        QFETCH(QString, rate);
        QFETCH(QString, deposit);
        QFETCH(QString, total);
        QFETCH(QStringList, results);
        Fields f;
        f.member.setText(member);
        f.tenths.setText(tenths);
        Fields::type(f.discountAmount, discount);
        Fields::type(f.taxRate, rate);
        f.deposit.setText(deposit);
        f.total.setText(total);   // as the data module writes it
        QCOMPARE(f.results(), results);
    }

    // A typed amount after discount holds until the total, the discount amount
    // or the tenths change; a member's new tenths recompute at once.
    void aTypedAmountAfterDiscountHoldsUntilItsInputsChange()
    {
        Fields f;
        f.member.setText(QStringLiteral("是"));
        f.total.setText("100");
        Fields::type(f.taxRate, "0.1");
        Fields::type(f.afterDiscount, "80");
        QCOMPARE(f.results(), (QStringList{"80", "8", "88", "88"}));
        f.member.setText(QStringLiteral("否"));     // no step of its own
        QCOMPARE(f.afterDiscount.text(), QString("80"));
        f.tenths.setText("9");
        QCOMPARE(f.results(), (QStringList{"100", "10", "110", "110"}));   // not a member any more
        f.member.setText(QStringLiteral("是"));
        f.total.setText("200");
        QCOMPARE(f.results(), (QStringList{"180", "18", "198", "198"}));
        f.deposit.setText("50");
        QCOMPARE(f.receivable.text(), QString("148"));
    }

    // Emptied fields: the tax rate, the amount after discount, the total with
    // tax and the deposit come back as 0; the discount amount stays empty and
    // counts as 0; an emptied tenths or total comes back as 10 or 0.
    void emptiedFieldsTakeTheirNeutralValue()
    {
        Fields f;
        f.total.setText("100");
        Fields::type(f.taxRate, "0.1");
        Fields::type(f.discountAmount, "10");
        QCOMPARE(f.results(), (QStringList{"90", "9", "99", "99"}));
        Fields::type(f.taxRate, "");
        QCOMPARE(f.taxRate.text(), QString("0"));
        QCOMPARE(f.results(), (QStringList{"90", "0", "90", "90"}));
        Fields::type(f.discountAmount, "");
        QCOMPARE(f.discountAmount.text(), QString());
        QCOMPARE(f.afterDiscount.text(), QString("100"));
        Fields::type(f.afterDiscount, "");
        QCOMPARE(f.afterDiscount.text(), QString("0"));
        QCOMPARE(f.totalWithTax.text(), QString("0"));
        f.tenths.clear();
        QCOMPARE(f.tenths.text(), QString("10"));
        QCOMPARE(f.afterDiscount.text(), QString("100"));
        f.deposit.clear();
        QCOMPARE(f.deposit.text(), QString("0"));
        f.total.clear();
        QCOMPARE(f.total.text(), QString("0"));
        QCOMPARE(f.results(), (QStringList{"0", "0", "0", "0"}));
    }

    // A text that is no number ends the step; the fields after it keep their values.
    void aTextThatIsNoNumberStopsTheStep()
    {
        Fields f;
        f.total.setText("100");
        Fields::type(f.taxRate, "0.1");
        QCOMPARE(f.results(), (QStringList{"100", "10", "110", "110"}));
        Fields::type(f.discountAmount, "1x");   // computed at "1", kept at "1x"
        QCOMPARE(f.results(), (QStringList{"99", "9.9", "108.9", "108.9"}));
        Fields::type(f.discountAmount, "20");
        QCOMPARE(f.results(), (QStringList{"80", "8", "88", "88"}));
        Fields::type(f.taxRate, ".");
        QCOMPARE(f.results(), (QStringList{"80", "8", "88", "88"}));
        Fields::type(f.taxRate, ".5");
        QCOMPARE(f.results(), (QStringList{"80", "40", "120", "120"}));
        f.deposit.setText("abc");
        QCOMPARE(f.receivable.text(), QString("120"));
    }
};

CHENGHE_TEST_MAIN(TestMoneyChain)
#include "tst_moneychain.moc"
