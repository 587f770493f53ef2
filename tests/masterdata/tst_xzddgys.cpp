/*
 * Drives the supplier editor as an operator would: a test fills the form's fields, clicks BitBtn1
 * to save, then compares the messages shown and the supplier row left in the database. Tests start
 * with a DbFixture, because the editor and the shared dbhouse queries work on its data, and the
 * Editor is declared last so that it is destroyed first. Answers to questions are given to the
 * responder before the click, since the whole dialogue runs inside it. The cases cover refused
 * input, filing a new supplier, updating a stored one, automatic codes and the limit on the
 * remark.
 */
#include "core/dbware.h"
#include "dbfixture.h"
#include "formdriver.h"
#include "masterdata/xzddgys.h"
#include "responder.h"
#include "suppliertest.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace CustomerTest;
using namespace SupplierTest;

namespace {

// Compared as a whole string with what the form asks, so a change of wording there has to be
// repeated here.
const QString UpdateQuestion = QStringLiteral("存在相同的供应商编号，您确定要更新原来的记录吗？");
// The order is caption, id, parent's caption, parent's id. The caption ends up in the lb column,
// the ids in jiid and fid.
const CategoryValues Peking{QStringLiteral("京剧"), "4", QStringLiteral("戏服"), "3"};

// Puts the supplier form on screen in a category; operator-> reaches the form's widgets. Passing
// std::nullopt instead of a category opens it without one, and a new code cannot be saved then.
struct Editor : EditorOnScreen<TFormxzddgys>
{
    explicit Editor(const std::optional<CategoryValues> &category = Peking)
        : EditorOnScreen(category)
    {
    }
};

// Loads the shared supplier list query. A test calls this before saving, so that finding the new
// code in the list afterwards proves that the save refreshed it. The query is closed before its
// SQL is replaced and reopened with the new text.
void openSuppliers()
{
    dbhouse->qgyscx->close();
    dbhouse->qgyscx->setSql("select * from dd_gysmcb order by iid");
    dbhouse->qgyscx->open();
}

}

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestXzddgys : public QObject
{
    Q_OBJECT

private slots:
    // The blank rows show that spaces alone count as empty, for the code as well as for the name.
    void codeAndNameAreRequired_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << "" << "华艺" << "编号不能为空！";
        QTest::newRow("blank code") << "   " << "华艺" << "编号不能为空！";
        QTest::newRow("name") << "S100" << "" << "名称不能为空！";
        QTest::newRow("blank name") << "S100" << " " << "名称不能为空！";
    }

    void codeAndNameAreRequired()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        DbFixture fixture;
        ScriptedResponder responder;
        Editor editor;
        editor->Edit1->setText(code);
        typeText(editor->Edit2, name);
        editor->Edit5->setText("13800000000");
        editor->BitBtn1->click();
        // The whole list is compared, so a second message, or a success message after the refusal,
        // fails the test too.
        QCOMPARE(responder.texts(), QStringList{message});
        // The fixture is used without addSuppliers, so a count of 0 means that the refused save
        // wrote nothing.
        QCOMPARE(supplierCount(), 0);
        QVERIFY(editor->isVisible());
        // The phone was filled in before the refusal and must survive it: only a successful save
        // resets the form.
        QCOMPARE(editor->Edit5->text(), QString("13800000000"));
    }

    // A new supplier, phone or not, is filed in the category with its
    // ancestors (0 past the top and always in fid8) and its pinyin initials;
    // the editor stays open, reset, in the same category, and the supplier
    // list shows it.
    void aNewSupplierIsFiledInTheCategory_data()
    {
        QTest::addColumn<QStringList>("category");
        QTest::addColumn<QList<int>>("ids");   // jiid, fid, fid2 ... fid8
        // Category 4 lies under 3, and 3 under 1, which is at the top: jiid 4, fid 3, fid2 1, then
        // zeros. The editor is handed only 4 and 3, so the 1 has to be looked up.
        QTest::newRow("third level") << QStringList{"京剧", "4", "戏服", "3"} << QList<int>{4, 3, 1, 0, 0, 0, 0, 0, 0};
        QTest::newRow("top level") << QStringList{"道具", "2", "所有", "0"} << QList<int>{2, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("root") << QStringList{"所有", "0", "所有", "0"} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
    }

    void aNewSupplierIsFiledInTheCategory()
    {
        QFETCH(QStringList, category);
        QFETCH(QList<int>, ids);
        DbFixture fixture;
        // The stored suppliers come first, so the list already holds rows when it is opened and
        // S100 can only appear in it through the save.
        addSuppliers();
        openSuppliers();
        ScriptedResponder responder;
        Editor editor(CategoryValues{category[0], category[1], category[2], category[3]});
        QVERIFY(editor->lblNodeCaption->isVisible());
        QCOMPARE(editor->lblNodeCaption->text(), category[0]);
        editor->Edit1->setText("S100");
        typeText(editor->Edit2, "苏州绣庄");
        editor->Edit3->setText("沈师傅");
        editor->Edit4->setText("苏州市");
        editor->Edit6->setText("0512-1");
        editor->Edit7->setText("农业银行");
        editor->Edit8->setText("6228");
        editor->Edit9->setText("9132");
        editor->Memo1->setPlainText("刺绣");
        editor->BitBtn1->click();

        QCOMPARE(responder.texts(), QStringList{"新增成功！"});
        const QVariantMap row = supplier("S100");
        // The order here must match the expected list below, value by value.
        const QStringList stored{row.value("gysmc").toString(), row.value("pyzjh").toString(),
                                 row.value("lxr").toString(),   row.value("gysdz").toString(),
                                 row.value("lxdh").toString(),  row.value("czhm").toString(),
                                 row.value("khyh").toString(),  row.value("gszh").toString(),
                                 row.value("gssh").toString(),  row.value("bzsm").toString(),
                                 row.value("lb").toString()};
        // The fifth value, the phone, is expected empty because Edit5 was left alone: a supplier
        // needs no phone. The initials take one letter per character: su zhou xiu zhuang gives
        // szxz.
        QCOMPARE(stored, (QStringList{"苏州绣庄", "szxz", "沈师傅", "苏州市", "", "0512-1", "农业银行", "6228", "9132",
                                      "刺绣", category[0]}));
        QCOMPARE(filing("S100"), ids);
        // The code was typed by hand and SpeedButton1 was not used, so no automatic code may be
        // stored.
        QVERIFY(row.value("zdgysbh").toString().isEmpty());
        QVERIFY(editor->isVisible());
        QVERIFY(editor->Edit1->text().isEmpty() && editor->Edit2->text().isEmpty());
        QCOMPARE(editor->lblNodeCaption->text(), category[0]);
        QVERIFY(codes(*dbhouse->qgyscx, "gysbh").contains("S100"));
    }

    // A stored code asks first; "Yes" overwrites the supplier's fields, not
    // its category, and closes the editor.
    void aStoredCodeAsksBeforeItIsUpdated_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void aStoredCodeAsksBeforeItIsUpdated()
    {
        QFETCH(bool, yes);
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        // Has to be set before the click, because the question is asked and answered while click()
        // is still running.
        responder.answer(yes);
        // Deliberately another category than the one S002 is stored in (3, under 1). If the update
        // wrote the form's category, lb and the ids checked below would change.
        Editor editor(CategoryValues{QStringLiteral("道具"), "2", QStringLiteral("所有"), "0"});
        // Typed in lower case although the supplier is S002: the match ignores case, so this must
        // lead to the question and not to a fifth supplier.
        editor->Edit1->setText("s002");
        typeText(editor->Edit2, "杭州丝绸厂");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), (yes ? QStringList{UpdateQuestion, "修改成功！"} : QStringList{UpdateQuestion}));
        QCOMPARE(responder.requests.first().title, QString("询问"));
        const QVariantMap row = supplier("S002");
        QCOMPARE(row.value("gysmc").toString(), yes ? QString("杭州丝绸厂") : QString("杭州丝绸"));
        // The initials are made anew with the name: the added 厂 turns hzsc into hzscc. After "No"
        // both keep their old values.
        QCOMPARE(row.value("pyzjh").toString(), yes ? QString("hzscc") : QString("hzsc"));
        QCOMPARE(row.value("lb").toString(), QString("戏服"));
        QCOMPARE(filing("S002"), (QList<int>{3, 1, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(supplierCount(), 4);
        QCOMPARE(editor->isVisible(), !yes);
    }

    // 自动生成编号 takes the next automatic code after the largest stored one.
    void automaticCodesFollowTheLargest()
    {
        DbFixture fixture;
        addSuppliers();   // S001 holds 90001
        ScriptedResponder responder;
        Editor editor;
        editor->SpeedButton1->click();
        QCOMPARE(editor->Edit1->text(), QString("90002"));
        // ezdbh keeps the generated code apart from the editable one in Edit1; the save puts it
        // into zdgysbh.
        QCOMPARE(editor->ezdbh->text(), QString("90002"));
        typeText(editor->Edit2, "新供货商");
        editor->BitBtn1->click();
        QCOMPARE(supplier("90002").value("zdgysbh").toString(), QString("90002"));
        // The save left the form open and made 90002 the largest stored code, so the same button
        // now has to give 90003. Without the stored zdgysbh it would offer 90002 again.
        editor->SpeedButton1->click();
        QCOMPARE(editor->Edit1->text(), QString("90003"));
    }

    void theRemarkTakesAtMost252Characters()
    {
        DbFixture fixture;
        Editor editor;
        // Set in one go, not typed, so the limit must also cut text that arrives as a whole: of
        // 300 characters 252 remain.
        editor->Memo1->setPlainText(QString(300, QChar(u'备')));
        QCOMPARE(editor->Memo1->toPlainText().size(), 252);
    }

    // Without a category (the lookup's 修改) a code that is not stored would
    // file the supplier nowhere: it is refused.
    void aNewCodeWithoutACategoryIsRefused()
    {
        DbFixture fixture;
        addSuppliers();
        ScriptedResponder responder;
        Editor editor(std::nullopt);
        QVERIFY(!editor->lblNodeCaption->isVisible());
        editor->Edit1->setText("S999");
        typeText(editor->Edit2, "无类别");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"供应商编号“S999”不存在，这里不能新增；请在类别中新增！"});
        // These are the four suppliers from addSuppliers; the refused one was not added.
        QCOMPARE(supplierCount(), 4);
    }
};

CHENGHE_DB_TEST_MAIN(TestXzddgys)
#include "tst_xzddgys.moc"
