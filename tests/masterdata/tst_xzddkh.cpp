/*
 * Tests the customer editor from the operator's side: fields are filled, BitBtn1 saves, and the
 * messages, the state of the form and the stored customer are compared with what is expected. The
 * save takes one of two paths, an insert into the current category when the code is new, or an
 * update after a question when it is stored; most cases check what each path writes and what it
 * must leave alone. Others cover the discount taken from the grade, automatic codes, and changes
 * made by someone else during a save. Data is stored before the editor or list that reads it is
 * opened.
 */
#include "core/dbware.h"
#include "customertest.h"
#include "dbfixture.h"
#include "otherpc.h"
#include "formdriver.h"
#include "masterdata/xzddkh.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CustomerTest;

namespace {

const QString UpdateQuestion = QStringLiteral("存在相同的客户编号，您确定要更新原来的记录吗？");
// Caption, id, parent's caption, parent's id, in that order; this is the third-level category used
// when a test does not care which one it is.
const CategoryValues Shirts{QStringLiteral("衬衫"), "4", QStringLiteral("上衣"), "3"};

// Opens the customer form in a category, or without one for std::nullopt, which is how a customer
// loaded from the list is edited.
struct Editor : EditorOnScreen<TFormxzddkh>
{
    explicit Editor(const std::optional<CategoryValues> &category = Shirts)
        : EditorOnScreen(category)
    {
    }

    // Fills the four fields that a save requires: code, name, phone and membership. An empty
    // member leaves cbfy without a choice, which is how the missing answer is tested; the other
    // three are written even when empty.
    void type(const QString &code, const QString &name, const QString &phone, const QString &member)
    {
        form.Edit1->setText(code);
        typeText(form.Edit2, name);
        form.Edit5->setText(phone);
        if (!member.isEmpty())
            choose(form.cbfy, member);
    }
};

// Stores three grades with the discounts 8, 9.5 and none. The form reads the grades for its combo
// box, so this has to run before the editor is created.
void addGrades()
{
    // Only the first element names std::pair; the compiler takes the type of the list from it, and
    // the bare braces after it are converted. The empty QVariant is the grade that has no
    // discount.
    for (const auto &[grade, discount] :
         {std::pair{QStringLiteral("金卡"), QVariant(8)}, {QStringLiteral("银卡"), QVariant(9.5)},
          {QStringLiteral("无折"), QVariant()}})
        dbhouse->adoconn.execute("insert into dd_fydjb (fydj, zk) values (:g, :z)", {{"g", grade}, {"z", discount}});
}

// Opens the shared customer list, from which fillFrom loads a customer and in which a new one must
// show up after a save. Rows added by a test have to be stored before this call.
void openCustomers()
{
    dbhouse->qkhcx->close();
    dbhouse->qkhcx->setSql("select * from dd_khmcb order by iid");
    dbhouse->qkhcx->open();
}

}

class TestXzddkh : public QObject
{
    Q_OBJECT

private slots:
    // The focus column holds the object name of the widget that must have the focus after the
    // refusal; an empty one means that the focus is not checked.
    void requiredFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("code") << "" << "张三" << "138" << "是" << "客户编号不能为空！" << "";
        QTest::newRow("blank code") << "  " << "张三" << "138" << "是" << "客户编号不能为空！" << "";
        QTest::newRow("name") << "K100" << "" << "138" << "是" << "客户名称不能为空！" << "";
        QTest::newRow("phone") << "K100" << "张三" << "" << "否" << "联系电话不能为空！" << "Edit5";
        // All the other fields are filled, so the message can only come from the membership, which
        // has no default.
        QTest::newRow("member") << "K100" << "张三" << "138" << "" << "是否会员不能为空！" << "cbfy";
    }

    void requiredFieldsAreRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, member);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        DbFixture fixture;
        ScriptedResponder responder;
        Editor editor;
        editor.type(code, name, phone, member);
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{message});
        // No customer was added beforehand, so 0 shows that nothing was written.
        QCOMPARE(customerCount(), 0);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit2->text(), name);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    // A new customer is filed in the category with its ancestors (0 past the
    // top and always in fid8), its pinyin initials, no balance and no points;
    // the editor stays open, reset, in the same category.
    void aNewCustomerIsFiledInTheCategory_data()
    {
        QTest::addColumn<QStringList>("category");
        QTest::addColumn<QList<int>>("ids");   // jiid, fid, fid2 ... fid8
        // The ids climb from the category to the top: 4, its parent 3, that one's parent 1, then
        // zeros. The category given to the editor names only 4 and 3; the 1 comes from the stored
        // tree.
        QTest::newRow("third level") << QStringList{"衬衫", "4", "上衣", "3"} << QList<int>{4, 3, 1, 0, 0, 0, 0, 0, 0};
        QTest::newRow("top level") << QStringList{"女装", "2", "所有", "0"} << QList<int>{2, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("root") << QStringList{"所有", "0", "所有", "0"} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    }

    void aNewCustomerIsFiledInTheCategory()
    {
        QFETCH(QStringList, category);
        QFETCH(QList<int>, ids);
        DbFixture fixture;
        addShop();
        openCustomers();
        ScriptedResponder responder;
        Editor editor(CategoryValues{category[0], category[1], category[2], category[3]});
        QCOMPARE(editor->lblNodeCaption->text(), category[0]);
        QVERIFY(editor->lblNodeCaption->isVisible());
        // A fresh form already shows 10, meaning no discount, before any grade is chosen.
        QCOMPARE(editor->ezk->text(), QString("10"));
        editor.type("K100", "演出公司", "020-1234", "是");
        editor->Edit3->setText("陈经理");
        editor->Edit4->setText("广州市");
        editor->Memo1->setPlainText("老客户");
        editor->BitBtn1->click();

        QCOMPARE(responder.texts(), QStringList{"新增成功！"});
        const QVariantMap row = customer("K100");
        QCOMPARE(row.value("khmc").toString(), QString("演出公司"));
        // One letter per character: yan chu gong si gives ycgs.
        QCOMPARE(row.value("pyzjh").toString(), QString("ycgs"));
        QCOMPARE(row.value("lxr").toString(), QString("陈经理"));
        QCOMPARE(row.value("khdz").toString(), QString("广州市"));
        QCOMPARE(row.value("bzsm").toString(), QString("老客户"));
        QCOMPARE(row.value("sffy").toString(), QString("是"));
        // Being a member alone brings no discount: without a grade the 10 shown by the form is
        // stored.
        QCOMPARE(row.value("zk").toDouble(), 10.0);
        QCOMPARE(row.value("ye").toDouble(), 0.0);
        QCOMPARE(row.value("jf").toDouble(), 0.0);
        QCOMPARE(row.value("lb").toString(), category[0]);
        // Listed in the same order as the ids column of the data, since both are read with the
        // same index.
        const QStringList columns{"jiid", "fid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(row.value(columns[i]).toInt(), ids[i]);

        // Open for the next one, in the same category; the list shows the new customer.
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit2->text(), QString());
        // The membership goes back to no choice, so the next customer does not silently take over
        // the answer given for this one.
        QCOMPARE(editor->cbfy->currentIndex(), -1);
        QCOMPARE(editor->lblNodeCaption->text(), category[0]);
        QVERIFY(codes(*dbhouse->qkhcx).contains("K100"));
        // A second save through the same editor shows that the reset did not lose the category id:
        // in the third-level row, K101 must also get jiid 4.
        editor.type("K101", "第二家", "020-5678", "否");
        editor->BitBtn1->click();
        QCOMPARE(customer("K101").value("jiid").toInt(), ids[0]);
    }

    // "Yes" overwrites what the operator typed and keeps the category, the
    // balance and the points, which this form does not hold; "No" writes nothing.
    void aStoredCodeIsUpdatedOnlyAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void aStoredCodeIsUpdatedOnlyAfterTheQuestion()
    {
        QFETCH(bool, yes);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        responder.answer(yes);
        // K001 is stored in 衬衫, id 4. Opening the editor in 女装, id 2, makes it visible if the
        // update moved the customer.
        Editor editor(CategoryValues{QStringLiteral("女装"), "2", QStringLiteral("所有"), "0"});
        // The form is filled by hand and not loaded from K001, so whatever is not typed here is
        // empty or at its default when the update writes it.
        editor.type("K001", "张三丰", "13911112222", "否");
        editor->BitBtn1->click();

        QCOMPARE(responder.requests.first().kind, Dialogs::Kind::Question);
        QCOMPARE(responder.requests.first().title, QString("询问"));
        QCOMPARE(responder.requests.first().text, UpdateQuestion);
        const QVariantMap row = customer("K001");
        // Neither answer may add or remove a customer; addShop stored four.
        QCOMPARE(customerCount(), 4);
        // After "No" the question is the only request, the old name stands and the form stays open
        // with the input. The checks below apply to "Yes" only.
        if (!yes) {
            QCOMPARE(responder.requests.size(), 1);
            QCOMPARE(row.value("khmc").toString(), QString("张三"));
            QVERIFY(editor->isVisible());
            return;
        }
        // Skips the question, which was compared above.
        QCOMPARE(responder.texts().mid(1), QStringList{"修改成功！"});
        QVERIFY(!editor->isVisible());
        QCOMPARE(row.value("khmc").toString(), QString("张三丰"));
        QCOMPARE(row.value("pyzjh").toString(), QString("zsf"));
        QCOMPARE(row.value("lxdh").toString(), QString("13911112222"));
        QCOMPARE(row.value("sffy").toString(), QString("否"));
        QCOMPARE(row.value("fydj").toString(), QString());
        // K001 had a discount of 8. The fresh form has no grade and shows 10, and the update
        // writes both, so the old discount is replaced and not kept like the category.
        QCOMPARE(row.value("zk").toDouble(), 10.0);
        QCOMPARE(row.value("lb").toString(), QString("衬衫"));
        QCOMPARE(row.value("jiid").toInt(), 4);
        QCOMPARE(row.value("fid2").toInt(), 1);
        // Balance and points were not loaded into this form, so the update has to leave these
        // columns out; writing the form's empty values would wipe 300 and 120.
        QCOMPARE(row.value("ye").toDouble(), 300.0);
        QCOMPARE(row.value("jf").toDouble(), 120.0);
    }

    // The list's 修改客户 loads the customer, points included, and writes them back.
    void aLoadedCustomerKeepsItsPoints()
    {
        DbFixture fixture;
        addShop();
        openCustomers();
        // fillFrom takes the customer from the query's current row, so the query must stand on
        // K001 first.
        dbhouse->qkhcx->locate("khbh", "K001");
        ScriptedResponder responder;
        responder.answer(true);
        Editor editor(std::nullopt);
        editor->fillFrom(*dbhouse->qkhcx, true);
        QVERIFY(!editor->lblNodeCaption->isVisible());
        QCOMPARE(editor->Edit2->text(), QString("张三"));
        QCOMPARE(editor->cbfy->currentText(), QString("是"));
        QCOMPARE(editor->ezk->text(), QString("8"));
        // Edit10 carries the points. Here they were loaded, unlike in a form filled by hand, and
        // must come back unchanged.
        QCOMPARE(editor->Edit10->text(), QString("120"));
        // Only the address changes; the points and the discount checked at the end therefore have
        // to survive the way from the row to the form and back.
        editor->Edit4->setText("新地址");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), (QStringList{UpdateQuestion, "修改成功！"}));
        const QVariantMap row = customer("K001");
        QCOMPARE(row.value("khdz").toString(), QString("新地址"));
        QCOMPARE(row.value("jf").toDouble(), 120.0);
        QCOMPARE(row.value("zk").toDouble(), 8.0);
    }

    // The discount comes from the chosen grade; a missing discount of any kind
    // is stored as 10 (no discount), never as 0.
    void theDiscountComesFromTheGrade_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no grade chosen") << "" << "10";
        QTest::newRow("金卡") << "金卡" << "8";
        QTest::newRow("银卡") << "银卡" << "9.5";
        QTest::newRow("grade without a discount") << "无折" << "10";
        QTest::newRow("grade deleted meanwhile") << "gone" << "10";
    }

    void theDiscountComesFromTheGrade()
    {
        QFETCH(QString, grade);
        QFETCH(QString, shown);
        DbFixture fixture;
        addGrades();
        // This grade must exist when the editor is created, so that the combo box offers it; its 7
        // is the value that must not be used once it is deleted.
        dbhouse->adoconn.execute("insert into dd_fydjb (fydj, zk) values ('gone', 7)");
        ScriptedResponder responder;
        Editor editor;
        // The three grades from addGrades and this one, none chosen yet.
        QCOMPARE(editor->cbfydj->count(), 4);
        QCOMPARE(editor->cbfydj->currentIndex(), -1);
        // Deleted after the combo box was filled: the choice is still on offer, but its row is
        // gone. The discount is looked up when the grade is chosen, finds nothing and falls back
        // to 10.
        dbhouse->adoconn.execute("delete from dd_fydjb where fydj = 'gone'");
        editor.type("K100", "新会员", "138", "是");
        if (!grade.isEmpty())
            QVERIFY(choose(editor->cbfydj, grade));
        // Checked before the save, because a successful save resets the form.
        QCOMPARE(editor->ezk->text(), shown);
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"新增成功！"});
        // The stored number has to equal the one shown, so "9.5" must arrive as 9.5 and not be
        // rounded.
        QCOMPARE(customer("K100").value("zk").toDouble(), shown.toDouble());
        // The name of the grade is stored as chosen, even for the grade that was deleted
        // meanwhile.
        QCOMPARE(customer("K100").value("fydj").toString(), grade);
    }

    // A customer stored without a discount is saved with none (10), not as free.
    void aStoredCustomerWithoutDiscountIsSavedWithNone()
    {
        DbFixture fixture;
        // No zk is given, so the customer is stored without a discount, and the update below has
        // something to repair.
        addCustomer({{"khbh", "K005"}, {"khmc", "无折扣"}, {"lxdh", "1"}, {"sffy", "是"}, {"jiid", 0}});
        openCustomers();
        ScriptedResponder responder;
        responder.answer(true);
        Editor editor(std::nullopt);
        editor->fillFrom(*dbhouse->qkhcx, true);
        // Loading shows the missing discount as an empty field; the 10 is filled in only by the
        // save. Read as a number, the empty text would be 0.
        QCOMPARE(editor->ezk->text(), QString());
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), (QStringList{UpdateQuestion, "修改成功！"}));
        QCOMPARE(customer("K005").value("zk").toDouble(), 10.0);
    }

    void theAutomaticCodeIsTheNextOne()
    {
        DbFixture fixture;
        addCustomer({{"khbh", "A"}, {"khmc", "甲"}, {"zdkhbh", "80005"}});
        // Not counted for the next code, although 123456 is the larger number: the result is
        // 80006, following 80005, and not 123457.
        addCustomer({{"khbh", "B"}, {"khmc", "乙"}, {"zdkhbh", "123456"}});
        ScriptedResponder responder;
        Editor editor;
        editor->SpeedButton1->click();
        QCOMPARE(editor->Edit1->text(), QString("80006"));
        // The operator changes the code; the generated one is kept beside it.
        editor.type("K80006", "丙", "138", "否");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"新增成功！"});
        // The customer has the code K80006, but the generated 80006 is what must be stored here,
        // so that the next automatic code counts on from it.
        QCOMPARE(customer("K80006").value("zdkhbh").toString(), QString("80006"));
    }

    // Updating a stored customer from a fresh form, which holds no automatic
    // code, keeps the stored one: the next automatic code must not fall back
    // onto 80005, a code in use.
    void anUpdateKeepsTheStoredAutomaticCode()
    {
        DbFixture fixture;
        // The only automatic code in the table. If the update cleared it, nothing would be left to
        // count on from.
        addCustomer({{"khbh", "80005"}, {"khmc", "甲"}, {"zdkhbh", "80005"}});
        ScriptedResponder responder;
        responder.answer(true);
        {
            // The block ends this editor before the next one is opened, so the second starts
            // without anything left over from the first.
            Editor editor(CategoryValues{QStringLiteral("女装"), "2", QStringLiteral("所有"), "0"});
            editor.type("80005", "甲改", "138", "否");
            editor->BitBtn1->click();
            QCOMPARE(responder.texts(), (QStringList{UpdateQuestion, "修改成功！"}));
        }
        QCOMPARE(customer("80005").value("zdkhbh").toString(), QString("80005"));
        Editor editor;
        editor->SpeedButton1->click();
        // Asked for through the form as well: 80006 shows that the stored 80005 still counts after
        // the update.
        QCOMPARE(editor->Edit1->text(), QString("80006"));
    }

    void theRemarkTakesAtMost252Characters()
    {
        DbFixture fixture;
        Editor editor;
        // 250 characters leave room for two more, so of the five digits only "12" may get in. The
        // text is cut at the limit and not refused as a whole.
        typeText(editor->Memo1, QString(250, QChar(u'备')) + "12345");
        QCOMPARE(editor->Memo1->toPlainText(), QString(250, QChar(u'备')) + "12");
    }

    // Another PC stores the same new code while this save runs: its customer
    // stays, ours is refused with a message and the form keeps what was typed.
    void aCodeTakenMeanwhileIsRefused()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        Editor editor;
        editor.type("K200", "我们的客户", "138", "否");
        // Started after the form is filled and before the click, so that the other customer is
        // stored while the save is under way and not before it.
        OtherPcCommit otherPc("insert into dd_khmcb (khbh, khmc) values ('K200', '别家的客户')");
        editor->BitBtn1->click();
        QCOMPARE(otherPc.finish(), QString());
        QCOMPARE(responder.texts(), QStringList{"客户编号“K200”已被其他用户使用，没有保存！"});
        // The one customer is the other PC's; ours was neither added beside it nor written over
        // it.
        QCOMPARE(customerCount(), 1);
        QCOMPARE(customer("K200").value("khmc").toString(), QString("别家的客户"));
        QCOMPARE(editor->Edit2->text(), QString("我们的客户"));
    }

    // Without a category (the lookup's 修改) a code that is not stored cannot
    // become a new customer; a customer deleted while the question was open is
    // not saved either.
    void whatCannotBeSavedIsToldAndNotWritten()
    {
        DbFixture fixture;
        addShop();
        openCustomers();
        dbhouse->qkhcx->locate("khbh", "K002");
        ScriptedResponder responder;
        {
            Editor editor(std::nullopt);
            editor->fillFrom(*dbhouse->qkhcx, false);
            // The rest of K002 stays in the form, but under a code that is not stored. That makes
            // it a new customer, so no question is asked and the refusal is the only message.
            editor->Edit1->setText("K999");
            choose(editor->cbfy, "否");
            editor->BitBtn1->click();
            QCOMPARE(responder.texts(), QStringList{"客户编号“K999”不存在，这里不能新增；请在类别中新增！"});
            QVERIFY(customer("K999").isEmpty());
        }
        responder.requests.clear();
        Editor editor(std::nullopt);
        editor->fillFrom(*dbhouse->qkhcx, true);
        QStringList asked;
        // Takes the place of the scripted answers, because here the answer must come with a side
        // effect: the customer is deleted while the question is open, after the code was found and
        // before the update is written.
        Dialogs::setResponder([&](const Dialogs::Request &request) -> QVariant {
            asked << request.text;
            if (request.kind == Dialogs::Kind::Question)
                dbhouse->adoconn.execute("delete from dd_khmcb where khbh = 'K002'");
            // "Yes" to the question, so that the save goes on and meets the missing row.
            return true;
        });
        editor->BitBtn1->click();
        // The update finds no row to change and must say so, without reporting success and without
        // adding K002 again.
        QCOMPARE(asked, (QStringList{UpdateQuestion, "客户编号“K002”的记录已被删除，没有保存！"}));
        QVERIFY(customer("K002").isEmpty());
        QVERIFY(editor->isVisible());
    }
};

CHENGHE_DB_TEST_MAIN(TestXzddkh)
#include "tst_xzddkh.moc"
