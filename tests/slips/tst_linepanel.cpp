#include "core/dbware.h"
#include "dbfixture.h"
#include "documents/doceditor.h"
#include "editordriver.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "responder.h"
#include "testmain.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace EditorDriver;

namespace {

// A line-panel editor of the smallest kind: no picture, no print, no
// status bar, the price editable in the grid.
DocumentKind panelKind()
{
    DocumentKind kind;
    kind.caption = QStringLiteral("编辑租赁项目类别");
    kind.lines = {.table = "dd_mxbls",
                  .data = dbhouse->qddbd,
                  .blankRowSql = {},
                  .blankRow = {},
                  .numberParam = {},
                  .columns = {{.field = "spbh", .title = QStringLiteral("商品编号"), .width = 90, .readOnly = true},
                              {.field = "dj", .title = QStringLiteral("租赁单价"), .width = 80}}};
    kind.resetCaption = QStringLiteral("重填租赁类别");
    kind.saveCaption = QStringLiteral("保存整张类别");
    kind.pageTabs = false;
    kind.rowMenu = false;
    kind.picture = false;
    kind.printing = false;
    kind.panel = LinePanel{.caption = QStringLiteral("输入一行租赁设备记录"),
                           .hints = {QStringLiteral("提示:输入一行记录后，点“输入完一行确定”")},
                           .insertSql = "insert into dd_mxbls(ddbh,spbh,dj) values(:ddbh,:spbh,:dj)",
                           .downArrowAdds = false};
    return kind;
}

class PanelEditor : public DocumentEditor
{
public:
    QLineEdit *code;
    QLineEdit *price;

    PanelEditor()
        : DocumentEditor(panelKind(), nullptr)
    {
        code = headerEdit("code");
        price = headerEdit("price");
        auto *fields = new QWidget(this);
        auto *row = new QHBoxLayout(fields);
        row->addWidget(code);
        row->addWidget(price);
        setLinePanel(fields, {.add = [this]() -> std::optional<QVariantMap> {
                                  if (code->text().isEmpty()) {
                                      Dialogs::message(QStringLiteral("设备编号不能为空！"), this);
                                      return std::nullopt;
                                  }
                                  return QVariantMap{{"ddbh", "L1"}, {"spbh", code->text()},
                                                     {"dj", price->text().toDouble()}};
                              },
                              .clear = [this] {
                                  code->clear();
                                  price->clear();
                                  code->setFocus();
                              },
                              .change = [this] {
                                  changeCurrentLine("update dd_mxbls set dj= :dj where iid= :iid ", {{"dj", 99.0}});
                              }});
    }
    void ini() override
    {
        EmptyWorkingTable(kind().lines);
        refreshLines();
    }

protected:
    QString documentNumber() const override { return "L1"; }
    void setDocumentNumber(const QString &) override {}
    void lookUpGoods() override {}
};

QStringList rows()
{
    QStringList shown;
    const DataSet &lines = *dbhouse->qddbd;
    for (int row = 0; row < lines.recordCount(); ++row)
        shown << lines.value(row, "spbh").toString() + "=" + QString::number(lines.value(row, "dj").toDouble());
    return shown;
}

void add(PanelEditor &f, const QString &code, const QString &price)
{
    f.code->setText(code);
    f.price->setText(price);
    f.BitBtn1->click();
}

}

// The line-panel mode of the document editor, on a kind without picture,
// print or totals.
class TestLinePanel : public QObject
{
    Q_OBJECT

private slots:
    // The panel holds the kind's fields above its four buttons and hints; the
    // kind leaves out the picture, the print buttons and the row menu.
    void thePanelStandsForTheLines()
    {
        DbFixture fixture;
        PanelEditor f;
        f.ini();
        QCOMPARE(f.GroupBox1->title(), QStringLiteral("输入一行租赁设备记录"));
        QVERIFY(f.GroupBox1->isAncestorOf(f.code));
        QStringList captions;
        for (QPushButton *button : {f.BitBtn1, f.BitBtn2, f.BitBtn3, f.BitBtn13})
            captions << button->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("输入完一行确定"), QStringLiteral("重填一行"), QStringLiteral("修改"),
                                        QStringLiteral("删除一行")}));
        QVERIFY(f.GroupBox1->findChild<QLabel *>()->text().startsWith(QStringLiteral("提示")));
        QVERIFY(!f.BitBtn5 && !f.BitBtn8 && !f.image88 && !f.sb1);
        QCOMPARE(f.DBGrid1->toolTip(), QStringLiteral("双击可以修改一条记录"));
    }

    // Rows come only from the panel: a refused line adds nothing and keeps
    // the fields; an added one clears them. 修改 and 删除一行 act on the
    // current row; the delete asks and says nothing after.
    void rowsComeFromThePanel()
    {
        DbFixture fixture;
        PanelEditor f;
        f.ini();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        ScriptedResponder responder;
        add(f, "", "5");
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("设备编号不能为空！")});
        QCOMPARE(f.price->text(), QString("5"));
        QCOMPARE(rows(), QStringList());
        add(f, "A1", "5");
        add(f, "B2", "7.5");
        QCOMPARE(rows(), (QStringList{"A1=5", "B2=7.5"}));
        QCOMPARE(f.code->text(), QString());

        dbhouse->qddbd->moveTo(1);
        f.BitBtn3->click();
        QCOMPARE(rows(), (QStringList{"A1=5", "B2=99"}));

        dbhouse->qddbd->moveTo(0);
        responder.answer(true);
        f.BitBtn13->click();
        QCOMPARE(rows(), QStringList{"B2=99"});
        QCOMPARE(responder.texts().size(), 2);
        QCOMPARE(responder.texts().last(), QStringLiteral("您确定要删除你选择的这条记录吗"));

        // The Down arrow belongs to the grid alone in this kind.
        f.code->setText("C3");
        f.DBGrid1->setFocus();
        QTest::keyClick(f.DBGrid1, Qt::Key_Down);
        QCOMPARE(rows(), QStringList{"B2=99"});
    }

    // The named column is typed into in the grid and posted on leaving it;
    // the others are not editable.
    void onlyTheNamedColumnIsTyped()
    {
        DbFixture fixture;
        PanelEditor f;
        f.ini();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        add(f, "A1", "5");
        typeCell(f.DBGrid1, 0, "dj", "8");
        f.code->setFocus();
        QCOMPARE(rows(), QStringList{"A1=8"});
        typeCell(f.DBGrid1, 0, "spbh", "Z");
        f.code->setFocus();
        QCOMPARE(rows(), QStringList{"A1=8"});
    }
};

CHENGHE_DB_TEST_MAIN(TestLinePanel)
#include "tst_linepanel.moc"
