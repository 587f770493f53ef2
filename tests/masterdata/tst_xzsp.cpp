#include "core/Global.h"
#include "core/dbware.h"
#include "dbfixture.h"
#include "fitcheck.h"
#include "formdriver.h"
#include "goodstest.h"
#include "masterdata/spgl.h"
#include "masterdata/xpp.h"
#include "masterdata/xzsp.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/files/inifile.h"
#include "platform/imaging/fakeframesource.h"
#include "platform/imaging/pictureview.h"
#include "platform/ui/formbehaviour.h"
#include "platform/ui/windowtitles.h"
#include "numbercases.h"
#include "responder.h"
#include "testmain.h"
#include "testshare.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace GoodsTest;

namespace {

const QString UpdateQuestion = QStringLiteral("存在相同的商品编号，您确定要更新原来的记录吗？");
const CategoryValues Shirts{QStringLiteral("衬衫"), "4", QStringLiteral("上衣"), "3"};
const CategoryValues Root{QStringLiteral("所有"), "0", QStringLiteral("所有"), "0"};
const QDateTime Moment(QDate(2025, 4, 2), QTime(15, 7, 9));

// The clock stands at Moment while it lives.
struct PinnedClock
{
    PinnedClock() { Clock::pin(Moment); }
    ~PinnedClock() { Clock::unpin(); }
};

// The editor as the list runs it, on the screen: for a new goods item in a
// category, or (no category) on the stored goods item `code` as 修改 does.
struct Editor
{
    TFormxzsp form;

    explicit Editor(const CategoryValues &category = Shirts)
    {
        form.ini();
        form.setCategory(category);
        show();
    }
    explicit Editor(const QString &code)
    {
        DataSet &qspcx = *dbhouse->qspcx;
        qspcx.setSql("select * from dd_spmcb   order by iid ");
        qspcx.open();
        qspcx.locate("spbh", code);
        form.ini();
        form.fillFrom(qspcx);
        form.Edit1->setReadOnly(true);
        form.SpeedButton1->setEnabled(false);
        show();
    }
    void show()
    {
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("the goods editor did not become active");
    }
    TFormxzsp *operator->() { return &form; }

    void type(const QString &code, const QString &name)
    {
        form.Edit1->setText(code);
        typeText(form.Edit2, name);
    }
    // 选择照片 of a file the operator picks.
    void choosePhoto(ScriptedResponder &responder, const QString &file)
    {
        responder.answer(file);
        form.BitBtn4->click();
    }
};

// A picture file of the operator's.
QString pictureFile(const QString &name, const QImage &image)
{
    QDir().mkpath(ProgramFolder::file("photos"));
    const QString file = ProgramFolder::file("photos/" + name);
    image.save(file);
    return file;
}

QImage storedImage(const QString &storedPath)
{
    QString relative = storedPath;
    relative.replace('\\', '/');
    QFile file(ProgramFolder::file(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}

QStringList optionList(const QString &list)
{
    return column("select nr from dd_fzb where bz = :bz order by nr", {{"bz", list}});
}

}

class TestXzsp : public QObject
{
    Q_OBJECT

private slots:
    // Each refusal comes before anything is written, the option lists included.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");   // an editor field and its text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("told");
        QTest::newRow("no code") << "" << "帽子" << "" << "" << "商品编号不能为空！";
        QTest::newRow("blank code") << "  " << "帽子" << "" << "" << "商品编号不能为空！";
        QTest::newRow("no name") << "A1" << "" << "" << "" << "商品名称不能为空！";
        QTest::newRow("purchase price") << "A1" << "帽子" << "Edit4" << "12元" << "进货价“12元”不是有效的数字！";
        QTest::newRow("rental price") << "A1" << "帽子" << "Edit5" << "x" << "租赁价“x”不是有效的数字！";
        QTest::newRow("pieces per box") << "A1" << "帽子" << "Edit7" << "2.5" << "每箱数量“2.5”不是有效的整数！";
        QTest::newRow("tax rate") << "A1" << "帽子" << "Edit12" << "百分之三" << "税率“百分之三”不是有效的数字！";
        QTest::newRow("production date") << "A1" << "帽子" << "Edit6" << "2025-13-01"
                                         << "生产日期“2025-13-01”不是有效的日期！";
    }

    void refusalsWriteNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, told);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        Editor editor;
        editor.type(code, name);
        if (!field.isEmpty())
            editor->findChild<QLineEdit *>(field)->setText(text);
        editor->cbcd->setEditText("厂家甲");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{told});
        QCOMPARE(count("dd_spmcb"), 4);
        QCOMPARE(count("dd_fzb"), 0);
        QVERIFY(editor->isVisible());
    }

    // A price pasted into 进货价 is stored as that number or refused with the
    // field's message; never infinity, NaN or NULL.
    void pricesAreStoredOrRefused_data()
    {
        NumberCases::addRows();
    }

    void pricesAreStoredOrRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        Editor editor;
        editor.type("A1", QStringLiteral("帽子"));
        editor->Edit4->setText(text);
        editor->BitBtn1->click();
        if (kept.isEmpty()) {
            QCOMPARE(responder.texts(), QStringList{QStringLiteral("进货价“%1”不是有效的数字！").arg(text)});
            QCOMPARE(count("dd_spmcb"), 4);
            return;
        }
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("新增成功！")});
        const QVariant stored = dbhouse->adoconn.scalar("select jhdj from dd_spmcb where spbh = 'A1'");
        QCOMPARE(DataSet::textOf(stored.toDouble()), kept);
        QVERIFY(!stored.isNull());
    }

    // A new goods item: the defaults of the fields left empty, the category
    // with its ancestors, the pinyin of its name; the editor stays open, reset,
    // in the same category, and the list shows the new item last.
    void aNewGoodsItemTakesTheDefaults()
    {
        DbFixture fixture;
        addShop();
        dbhouse->qspcx->setSql("select * from dd_spmcb   order by iid ");
        dbhouse->qspcx->open();
        ScriptedResponder responder;
        Editor editor;
        QCOMPARE(editor->lblNodeCaption->text(), QString("衬衫"));
        editor->SpeedButton1->click();
        QCOMPARE(editor->Edit1->text(), QString("80005"));
        typeText(editor->Edit2, "花衬衫");
        QCOMPARE(editor->Edit14->text(), QString("hcs"));
        editor->Edit14->setText("hcs1");
        editor->Edit3->setText("XXL");
        editor->ComboBox1->setEditText("件");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"新增成功！"});

        const QVariantMap row = goods("80005");
        QCOMPARE(row.value("spmc").toString(), QString("花衬衫"));
        QCOMPARE(row.value("pyzjh").toString(), QString("hcs1"));
        QCOMPARE(row.value("zdspbh").toString(), QString("80005"));
        QCOMPARE(row.value("dw").toString(), QString("件"));
        QCOMPARE(row.value("lb").toString(), QString("衬衫"));
        const QList<int> filing{4, 3, 1, 0, 0, 0, 0, 0, 0};
        const QStringList ids{"jiid", "fid", "fid2", "fid3", "fid4", "fid5", "fid6", "fid7", "fid8"};
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(row.value(ids.at(i)).toInt(), filing.at(i));
        const std::pair<const char *, double> numbers[] = {{"jhdj", 0}, {"xsdj", 0}, {"zxs", 1}, {"zxdj", 0},
                                                           {"zxjhdj", 1}, {"dglsdj", 0}, {"zxlsdj", 0}, {"slz", 0},
                                                           {"fydj", 0}, {"qx", 0}};
        for (const auto &[columnName, value] : numbers)
            QCOMPARE(row.value(columnName).toDouble(), value);
        QVERIFY(row.value("scrq").isNull());
        QVERIFY(row.value("yxrq").isNull());
        QCOMPARE(row.value("qxdw").toString(), QString(""));
        QVERIFY(!row.value("qxdw").isNull());
        // The empty manufacturer and approval number are remembered as they are.
        QCOMPARE(optionList("生产厂家"), QStringList{""});
        QCOMPARE(optionList("批准文号"), QStringList{""});
        QCOMPARE(picturePaths("80005"), QStringList());

        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Edit1->text(), QString());
        QCOMPARE(editor->Edit2->text(), QString());
        QCOMPARE(editor->lblNodeCaption->text(), QString("衬衫"));
        QCOMPARE(dbhouse->qspcx->text("spbh"), QString("80005"));
        QCOMPARE(dbhouse->qspcx->recNo(), 5);

        // The next item after the reset: no shelf-life unit either, and the
        // empty texts are still listed once.
        QCOMPARE(editor->ComboBox3->currentText(), QString());
        editor.type("A2", QStringLiteral("草帽"));
        editor->BitBtn1->click();
        QCOMPARE(goods("A2").value("qxdw").toString(), QString(""));
        QCOMPARE(optionList("生产厂家"), QStringList{""});
        QCOMPARE(optionList("批准文号"), QStringList{""});
    }

    // Filed under the root, a goods item has 0 for its node and every ancestor;
    // a generated code changed by hand is stored as typed beside the generated one.
    void underTheRootWithACodeTypedOverTheGeneratedOne()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        Editor editor(Root);
        editor->SpeedButton1->click();
        editor->Edit1->setText("HAT-1");
        typeText(editor->Edit2, "草帽");
        editor->BitBtn1->click();
        const QVariantMap row = goods("HAT-1");
        QCOMPARE(row.value("zdspbh").toString(), QString("80005"));
        QCOMPARE(row.value("lb").toString(), QString("所有"));
        for (const char *id : {"jiid", "fid", "fid2", "fid3", "fid8"})
            QCOMPARE(row.value(id).toInt(), 0);
    }

    // Saving a stored code asks first. No keeps the goods item (the option
    // lists are remembered all the same); Yes overwrites its fields, those not
    // displayed with a new item's defaults, but keeps its category.
    void aStoredCodeIsUpdatedAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void aStoredCodeIsUpdatedAfterTheQuestion()
    {
        QFETCH(bool, yes);
        DbFixture fixture;
        addShop();
        PinnedClock clock;
        dbhouse->adoconn.execute("update dd_spmcb set dglsdj = 99, zxs = 12, ph = 'B7' where spbh = '80002'");
        ScriptedResponder responder;
        responder.answer(yes);
        Editor editor(Root);
        editor.type("80002", "新外套");
        editor->Edit5->setText("45.5");
        editor->cbcd->setEditText("厂家乙");
        editor->cbpzwh->setEditText("批字001");
        editor->BitBtn1->click();
        const QVariantMap row = goods("80002");
        QCOMPARE(optionList("生产厂家"), QStringList{"厂家乙"});
        QCOMPARE(optionList("批准文号"), QStringList{"批字001"});
        QCOMPARE(count("dd_spmcb"), 4);
        if (!yes) {
            QCOMPARE(responder.texts(), QStringList{UpdateQuestion});
            QCOMPARE(row.value("spmc").toString(), QString("黑外套"));
            QCOMPARE(row.value("dglsdj").toDouble(), 99.0);
            QVERIFY(editor->isVisible());
            return;
        }
        QCOMPARE(responder.texts(), (QStringList{UpdateQuestion, "修改成功！"}));
        QVERIFY(!editor->isVisible());
        QCOMPARE(row.value("spmc").toString(), QString("新外套"));
        QCOMPARE(row.value("xsdj").toDouble(), 45.5);
        QCOMPARE(row.value("jhdj").toDouble(), 0.0);
        QCOMPARE(row.value("dglsdj").toDouble(), 0.0);
        QCOMPARE(row.value("zxs").toDouble(), 1.0);
        QCOMPARE(row.value("cd").toString(), QString("厂家乙"));
        QCOMPARE(row.value("ph").toString(), QString());
        QCOMPARE(row.value("scrq").toDateTime().date(), QDate(2025, 4, 2));
        QCOMPARE(row.value("lb").toString(), QString("外套"));
        QCOMPARE(row.value("jiid").toInt(), 5);
        QCOMPARE(row.value("fid2").toInt(), 1);
    }

    // 修改 shows the stored values and keeps those not displayed; the shelf
    // life becomes 1, the dates and the batch number empty.
    void aChangedGoodsItemKeepsWhatIsNotDisplayed()
    {
        DbFixture fixture;
        addShop();
        dbhouse->adoconn.execute("update dd_spmcb set dglsdj = 99, zxs = 12, fydj = 88, qx = 6, qxdw = '月', "
                                 "cd = '厂家丙', ph = 'B7', scrq = :d where spbh = '80001'",
                                 {{"d", QDate(2024, 1, 1)}});
        ScriptedResponder responder;
        responder.answer(true);
        Editor editor(QString("80001"));
        QCOMPARE(editor->Edit2->text(), QString("白衬衫"));
        QCOMPARE(editor->Edit4->text(), QString("50"));
        QCOMPARE(editor->ComboBox3->currentText(), QString("月"));
        QVERIFY(!editor->lblNodeCaption->isVisible());
        typeText(editor->Edit3, "-2");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), (QStringList{UpdateQuestion, "修改成功！"}));
        const QVariantMap row = goods("80001");
        QCOMPARE(row.value("xhgg").toString(), QString("XL-2"));
        QCOMPARE(row.value("jhdj").toDouble(), 50.0);
        QCOMPARE(row.value("dglsdj").toDouble(), 99.0);
        QCOMPARE(row.value("zxs").toDouble(), 12.0);
        QCOMPARE(row.value("fydj").toDouble(), 88.0);
        QCOMPARE(row.value("qxdw").toString(), QString("月"));
        QCOMPARE(row.value("cd").toString(), QString("厂家丙"));
        QCOMPARE(row.value("qx").toInt(), 1);
        QVERIFY(row.value("scrq").isNull());
        QCOMPARE(row.value("ph").toString(), QString());
        QCOMPARE(row.value("lb").toString(), QString("衬衫"));
    }

    // A picture from a file goes to a new file of the goods item, named by
    // the moment of the save; a second save a second later writes another
    // file and names only that one; clearing the picture removes its row.
    void aPictureFromAFileIsStoredAndReplaced()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        Clock::pin(Moment);
        {
            Editor editor;
            editor.type("80005", "花衬衫");
            editor.choosePhoto(responder, pictureFile("photo.png", picture(5)));
            QVERIFY(sameColour(editor->picture(), picture(5)));
            editor->BitBtn1->click();
        }
        const QString first = "path\\80005\\8000520250402150709.jpg";
        QCOMPARE(picturePaths("80005"), QStringList{first});
        QVERIFY(sameColour(storedImage(first), picture(5)));
        QCOMPARE(responder.requests.at(0).kind, Dialogs::Kind::OpenFile);
        QCOMPARE(responder.requests.at(0).filter,
                 QStringLiteral("所有图片 (*.jpg *.jpeg *.bmp *.png);;JPEG 图片 (*.jpg);;JPEG 图片 (*.jpeg);;"
                         "位图 (*.bmp);;PNG 图片 (*.png)"));

        Clock::pin(Moment.addSecs(1));
        responder.answer(true);
        {
            Editor editor(QString("80005"));
            QVERIFY(sameColour(editor->picture(), picture(5)));
            editor->BitBtn1->click();
        }
        const QString second = "path\\80005\\8000520250402150710.jpg";
        QCOMPARE(picturePaths("80005"), QStringList{second});
        QVERIFY(sameColour(storedImage(second), picture(5)));
        QVERIFY(QFile::exists(ProgramFolder::file("path/80005/8000520250402150709.jpg")));

        responder.answer(true);
        {
            Editor editor(QString("80005"));
            editor->BitBtn5->click();
            QVERIFY(editor->picture().isNull());
            editor->BitBtn1->click();
        }
        QCOMPARE(picturePaths("80005"), QStringList());
        Clock::unpin();
        QCOMPARE(responder.texts().filter("成功"), (QStringList{"新增成功！", "修改成功！", "修改成功！"}));
    }

    // Tab goes through the fields as the form shows them, the unit after the
    // model; the captions and the code fit.
    void tabGoesAsTheFormReads()
    {
        DbFixture fixture;
        addShop();
        InstallFormBehaviour();
        KeepWindowTitlesWhole();
        Editor editor;
        editor->Edit1->setText("80001");
        VERIFY_NOTHING_CUT(&editor.form);
        editor->Edit1->setFocus();
        QStringList visited;
        for (int i = 0; i < 8; ++i) {
            QWidget *at = QApplication::focusWidget();
            if (at->parentWidget() == editor->ComboBox1)
                at = editor->ComboBox1;
            visited << at->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QStringList{"Edit1", "SpeedButton1", "Edit2", "Edit14", "Edit3", "ComboBox1", "Edit4",
                                       "Edit5"}));
    }

    // A picture shows whole, in its proportions; the one saved is the one taken.
    void aPictureKeepsItsProportions()
    {
        DbFixture fixture;
        addShop();
        ScriptedResponder responder;
        Editor editor;
        editor.choosePhoto(responder, pictureFile("wide.png", picture(3, QSize(400, 100))));
        const QPixmap shown = editor->Image1->pixmap();
        QCOMPARE(shown.width(), editor->Image1->width());
        QCOMPARE(shown.height(), editor->Image1->width() / 4);
        QCOMPARE(editor->picture().size(), QSize(400, 100));
    }

    // A file that is no picture is refused and the holder keeps its picture.
    void aFileThatIsNoPictureChangesNothing()
    {
        DbFixture fixture;
        ScriptedResponder responder;
        Editor editor;
        editor.choosePhoto(responder, pictureFile("good.bmp", picture(2)));
        const QString bad = ProgramFolder::file("photos/bad.JPG");
        QFile out(bad);
        out.open(QIODevice::WriteOnly);
        out.write("no picture at all");
        out.close();
        editor.choosePhoto(responder, bad);
        QVERIFY(sameColour(editor->picture(), picture(2)));
        QVERIFY(responder.lastText().startsWith("无法读取图片文件 " + bad));
        responder.cancel();
        editor->BitBtn4->click();
        QVERIFY(sameColour(editor->picture(), picture(2)));
    }

    // "拍照" takes the camera dialog's photo, handed over in memory.
    void aPhotoFromTheCameraIsStored()
    {
        DbFixture fixture;
        addShop();
        PinnedClock clock;
        FakeFrameSource *camera = nullptr;
        FrameSources::setFactory([&camera] {
            auto source = std::make_unique<FakeFrameSource>(QList<FakeFrameSource::Device>{
                {"USB Camera", {{"RGB24", QSize(160, 120), QSize(640, 480)}}}});
            camera = source.get();
            return source;
        });
        ScriptedResponder responder;
        Editor editor;
        editor.type("80005", "花衬衫");
        const bool shown = withModal(Formxpp, [&](TFormxpp &dialog) {
            dialog.Button6->click();   // 连结摄像头
            QVERIFY(camera && camera->pushFrame(picture(7, QSize(640, 480))));
            dialog.Button1->click();   // 拍照
            dialog.BitBtn1->click();   // 确定
        }, [&] { editor->BitBtn8->click(); });
        QVERIFY(shown);
        QVERIFY(sameColour(editor->picture(), picture(7)));
        editor->BitBtn1->click();
        QCOMPARE(responder.texts(), QStringList{"新增成功！"});
        QVERIFY(sameColour(storedImage(picturePaths("80005").value(0)), picture(7)));

        // A cancelled camera leaves the holder as it was.
        withModal(Formxpp, [](TFormxpp &dialog) { dialog.BitBtn2->click(); }, [&] { editor->BitBtn8->click(); });
        QVERIFY(editor->picture().isNull());
        FrameSources::setFactory({});
    }

    // A picture that cannot be stored stops the save: the goods item, its old
    // picture row and the picture in the editor stay as they were.
    void aPictureThatCannotBeStoredStopsTheSave()
    {
        DbFixture fixture;
        addShop();
        addPicture("80003", "path\\80003\\old.jpg", picture(3));
        // path\80003 cannot be made: a file has its name.
        QFile blocker(ProgramFolder::file("path/80003"));
        QVERIFY(QFile::remove(ProgramFolder::file("path/80003/old.jpg")));
        QVERIFY(QDir(ProgramFolder::file("path")).rmdir("80003"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ScriptedResponder responder;
        Editor editor(QString("80003"));
        editor.choosePhoto(responder, pictureFile("new.png", picture(4)));
        responder.answer(true);
        editor->Edit5->setText("77");
        editor->BitBtn1->click();
        QCOMPARE(responder.texts().size(), 3);
        QVERIFY(responder.lastText().startsWith("图片没有保存成功，商品也没有保存："));
        // Told as the folder's refusal, with its path: a folder has no user name or password.
        QVERIFY2(responder.lastText().contains(QStringLiteral("不能建立照片文件夹 %1：已有同名的文件")
                                                   .arg(ProgramFolder::file("path/80003"))),
                 qPrintable(responder.lastText()));
        QVERIFY(!responder.lastText().contains(QStringLiteral("用户名")));
        QCOMPARE(picturePaths("80003"), QStringList{"path\\80003\\old.jpg"});
        QCOMPARE(goods("80003").value("xsdj").toDouble(), 25.0);
        QVERIFY(editor->isVisible());
        QVERIFY(sameColour(editor->picture(), picture(4)));
    }

    // A stored picture that cannot be read is not lost by a save that did
    // not replace it; a code that cannot name a folder gets no picture.
    void anUnreadableStoredPictureStaysAndCodesAreChecked()
    {
        DbFixture fixture;
        addShop();
        addRow("dd_sptpb", {{"spbh", "80002"}, {"strpath", "path\\80002\\gone.jpg"}, {"bzsm", QString()}});
        ScriptedResponder responder;
        responder.answer(true);
        {
            Editor editor(QString("80002"));
            QVERIFY(editor->picture().isNull());
            editor->BitBtn1->click();
        }
        QCOMPARE(picturePaths("80002"), QStringList{"path\\80002\\gone.jpg"});

        Editor editor;
        editor.type("../x", "坏编号");
        editor.choosePhoto(responder, pictureFile("p.png", picture(1)));
        editor->BitBtn1->click();
        QVERIFY(responder.lastText().contains("不能用作图片文件夹的名称"));
        QCOMPARE(count("dd_spmcb", "spbh = '../x'"), 0);
        editor->BitBtn5->click();
        editor->BitBtn1->click();
        QCOMPARE(count("dd_spmcb", "spbh = '../x'"), 1);
    }

    // With 是 in ss_sfwl the pictures live on the photo share: stored,
    // shown, replaced and deleted there.
    void picturesGoToTheShare()
    {
        if (const QString why = TestShare::unavailableReason(); !why.isEmpty())
            QFAIL(qPrintable(why));
        DbFixture fixture;
        addShop();
        IniFile ini(Settings->IniFileName);
        ini.writeString("share", "port", QString::number(TestShare::port()));
        ini.save();
        Settings->ss_sfwl = QStringLiteral("是");
        Settings->ss_scml = TestShare::serverRoot();
        Settings->ss_scyh = TestShare::user();
        Settings->ss_scmm = TestShare::password();
        // Each run its own goods code: the share outlives the test.
        const QString code = QString("S%1").arg(QCoreApplication::applicationPid());
        PinnedClock clock;
        ScriptedResponder responder;
        {
            Editor editor;
            editor.type(code, "共享衬衫");
            editor.choosePhoto(responder, pictureFile("share.png", picture(6)));
            editor->BitBtn1->click();
        }
        const QString stored = "path\\" + code + "\\" + code + "20250402150709.jpg";
        QCOMPARE(responder.texts(), (QStringList{"选择照片", "新增成功！"}));
        QCOMPARE(picturePaths(code), QStringList{stored});
        const QString onShare = TestShare::folder() + "/" + code + "/" + code + "20250402150709.jpg";
        QFile file(onShare);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(sameColour(decode(file.readAll()), picture(6)));
        QVERIFY(!QFile::exists(ProgramFolder::file("path/" + code)));

        {
            Editor editor(code);
            QVERIFY(sameColour(editor->picture(), picture(6)));
            editor.choosePhoto(responder, pictureFile("share2.png", picture(8)));
            responder.answer(true);
            Clock::pin(Moment.addSecs(5));
            editor->BitBtn1->click();
        }
        const QString replaced = "path\\" + code + "\\" + code + "20250402150714.jpg";
        QCOMPARE(picturePaths(code), QStringList{replaced});
        QFile second(TestShare::folder() + "/" + code + "/" + code + "20250402150714.jpg");
        QVERIFY(second.open(QIODevice::ReadOnly));
        QVERIFY(sameColour(decode(second.readAll()), picture(8)));

        // The list shows it from the share; deleting the goods item drops its
        // picture row, while the files stay.
        {
            TFormspgl list;
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            QVERIFY(clickRow(list.dbgrid3, code));
            QVERIFY(sameColour(list.image88->image(), picture(8)));
            responder.answer(true);
            list.BitBtn2->click();
        }
        QCOMPARE(picturePaths(code), QStringList());
        QCOMPARE(count("dd_spmcb", "spbh = :k", {{"k", code}}), 0);
        QVERIFY(second.exists());
        QDir(TestShare::folder() + "/" + code).removeRecursively();
    }
};

CHENGHE_DB_TEST_MAIN(TestXzsp)
#include "tst_xzsp.moc"
