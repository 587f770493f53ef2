// On the smallest screen the shop's PCs have (1280×800): document numbers in
// the editors and the lists' filters, the open list of rental categories and
// the dialogs' titles show their texts whole.

#include "app/allwindows.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/main.h"
#include "finance/xgykcz.h"
#include "finance/ykcz.h"
#include "finance/xzysk.h"
#include "fitcheck.h"
#include "formdriver.h"
#include "mainwindowfixture.h"
#include "platform/ui/chineseui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"
#include "platform/ui/windowtitles.h"
#include "reservations/dcydcx.h"
#include "reservations/xzdd.h"
#include "reservations/xzgkdd.h"
#include "responder.h"
#include "slips/sfjsts.h"
#include "slips/sfjstsz.h"
#include "slips/xzgk.h"
#include "stock/xzdb.h"
#include "stock/xzrk.h"
#include "testmain.h"
#include "tests/slips/sliptest.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <memory>

using namespace SlipTest;

namespace {

const QString ProgramName = QStringLiteral("澄禾演出服装出租租赁管理软件");

// Why a line field does not show its whole text, or empty when it does: the
// text wider than the room inside the frame, or the view scrolled along it
// (the distance from its start to its end on screen shorter than the text).
QString notWhole(QLineEdit *field)
{
    const QString text = field->text();
    const int advance = field->fontMetrics().horizontalAdvance(text);
    const int frame = field->hasFrame() ? 2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field)
                                        : 0;
    const QMargins margins = field->textMargins() + field->contentsMargins();
    const int needed = advance + frame + 2 * 2 + 1 + margins.left() + margins.right();
    QStringList why;
    if (needed > field->width())
        why << QStringLiteral("%1 wide, %2 needed").arg(field->width()).arg(needed);
    // The view scrolls when it paints: as the program left it, the cursor at the end.
    field->end(false);
    field->repaint();
    const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    field->home(false);
    field->repaint();
    const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    if (end - start < advance)
        why << QStringLiteral("scrolled: %1 of %2 shown").arg(end - start).arg(advance);
    return why.isEmpty() ? QString() : QStringLiteral("%1 \"%2\": %3").arg(field->objectName(), text, why.join(", "));
}

// A number of the kind as wide as any can be drawn.
QString widestNumber(const QString &prefix, int sequence, const QFontMetrics &metrics)
{
    return WithWidestDigits(prefix + QString(6 + 3 + sequence, '0'), metrics);
}

void showOn(QWidget *window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
}

// The main window on the whole screen, with admin logged in.
struct Program
{
    MainWindowFixture fixture;
    ScriptedResponder responder;

    Program()
    {
        fixture.show();
        Formmain->setGeometry(Formmain->screen()->availableGeometry());
        LogIn(fixture, "admin", DefaultAdminPassword());
    }

    // The list the main menu item or navigation button opens.
    QWidget *open(const QString &command)
    {
        if (auto *item = Formmain->MainMenu1->findChild<QAction *>(command))
            item->trigger();
        else
            Formmain->findChild<QAbstractButton *>(command)->click();
        QCoreApplication::processEvents();
        QMdiSubWindow *child = Formmain->MdiArea->subWindowList().value(0);
        return child ? child->widget() : nullptr;
    }
};

// A dialog of the program as its command creates it (without the owner).
std::unique_ptr<QWidget> createDialog(const QString &form)
{
    if (form == "TFormxzck")
        return std::make_unique<TFormxzck>();
    if (form == "TFormxzckdd")
        return std::make_unique<TFormxzckdd>();
    if (form == "TFormxzrk")
        return std::make_unique<TFormxzrk>();
    if (form == "TFormxzdb")
        return std::make_unique<TFormxzdb>();
    if (form == "TFormxzysk")
        return std::make_unique<TFormxzysk>();
    if (form == "TFormdcydcx")
        return std::make_unique<TFormdcydcx>();
    if (form == "TFormxzdd")
        return std::make_unique<TFormxzdd>();
    if (form == "TFormykcz")
        return std::make_unique<TFormykcz>();
    if (form == "TFormxgykcz")
        return std::make_unique<TFormxgykcz>();
    if (form == "TFormsfjsts")
        return std::make_unique<TFormsfjsts>();
    if (form == "TFormsfjstsz")
        return std::make_unique<TFormsfjstsz>();
    return nullptr;
}

// Two long names differing in their middle only, which a cut in the middle
// shows alike, beside a short one.
const QString LongA = QStringLiteral("大型团体舞台演出服装套装甲组春季版古典民族舞合唱年会六一专用");
const QString LongB = QStringLiteral("大型团体舞台演出服装套装乙组春季版古典民族舞合唱年会六一专用");

void addLongCategories()
{
    int serial = 0;
    for (const QString &name : {LongA, LongB, QStringLiteral("婚礼套装")})
        insert("dd_hzb", {{"ddbh", QString("DD260501001%1").arg(++serial, 4, 10, QChar('0'))},
                          {"khbh", name},
                          {"khmc", name}});
}

}

class TestSmallScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
        InstallChineseUi();
        InstallFormBehaviour();
        KeepWindowTitlesWhole();
        SetProgramTitle(ProgramName);
        RegisterAllWindows();
        QCOMPARE(LongA.size(), 30);
    }

    // A reservation taken over: its number stands in 预定单号 whole, not
    // scrolled to its end; the slip's own number beside it too.
    void aTakenOverReservationNumberShowsWhole()
    {
        Program program;
        PinnedClock clock;
        addShop();
        addGoods();
        addCategories();
        addReservation("DD2612130010001", 3);
        TFormxzck f;
        f.ini();
        showOn(&f);
        QVERIFY(withModal(Formdcydcx, [](TFormdcydcx &picker) {
            QVERIFY(dbhouse->qckhzcx2->locate("xsdh", "DD2612130010001"));
            picker.BitBtn5->click();
        }, [&f] { f.BitBtn22->click(); }));
        QCOMPARE(f.eyddjh->text(), QString("DD2612130010001"));
        for (QLineEdit *number : {f.eyddjh, f.Edit2}) {
            const QString why = notWhole(number);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
    }

    // Every field that shows a document number holds the widest number of
    // its kind whole: the editors' numbers and the lists' number filters.
    void documentNumbersShowWhole_data()
    {
        QTest::addColumn<QString>("window");   // a dialog's class, or the command opening a list
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("sequence");
        QTest::newRow("业务单 业务单号") << "TFormxzck" << "Edit2" << "CK" << 4;
        QTest::newRow("业务单 预定单号") << "TFormxzck" << "eyddjh" << "DD" << 4;
        QTest::newRow("预定单 预定单号") << "TFormxzckdd" << "Edit2" << "DD" << 4;
        QTest::newRow("入库单 入库单号") << "TFormxzrk" << "Edit2" << "RK" << 4;
        QTest::newRow("调拨单 调拨单号") << "TFormxzdb" << "Edit2" << "DB" << 4;
        QTest::newRow("收款 业务编号") << "TFormxzysk" << "Edit1" << "CK" << 4;
        QTest::newRow("收款 自动单号") << "TFormxzysk" << "Edit6" << "CW" << 5;
        QTest::newRow("收款 手填单号") << "TFormxzysk" << "Edit7" << "CW" << 5;
        QTest::newRow("预定记录查询 预订单号") << "TFormdcydcx" << "Edit1" << "DD" << 4;
        QTest::newRow("租赁业务管理 业务单号") << "s_ckdgl" << "Edit1" << "CK" << 4;
        QTest::newRow("产品预定管理 预订单号") << "N20" << "Edit1" << "DD" << 4;
        QTest::newRow("产品入库管理 入库单号") << "N1" << "Edit1" << "RK" << 4;
        QTest::newRow("收款管理 业务单号") << "N9" << "Edit1" << "CK" << 4;
        QTest::newRow("结束状态 业务单号") << "N18" << "Edit1" << "CK" << 4;
        QTest::newRow("结算状态 业务单号") << "N19" << "Edit1" << "CK" << 4;
        QTest::newRow("租赁业务明细 租赁单号") << "spSkinButton21" << "Edit1" << "CK" << 4;
    }

    void documentNumbersShowWhole()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, prefix);
        QFETCH(int, sequence);
        Program program;
        std::unique_ptr<QWidget> dialog = createDialog(window);
        QWidget *shown = dialog.get();
        if (dialog)
            showOn(dialog.get());
        else
            shown = program.open(window);
        QVERIFY(shown);
        auto *number = shown->findChild<QLineEdit *>(field);
        QVERIFY(number);
        QVERIFY(number->isVisible());
        number->setText(widestNumber(prefix, sequence, number->fontMetrics()));
        QCoreApplication::processEvents();
        const QString why = notWhole(number);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // 客户编号 shows a customer's code whole, the widest the program gives,
    // also while it has the focus and its ">>>" stands beside it.
    void aCustomerCodeShowsWhole_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("focused");
        for (const char *form : {"TFormxzck", "TFormxzckdd"}) {
            QTest::addRow("%s", form) << QString(form) << false;
            QTest::addRow("%s, focused", form) << QString(form) << true;
        }
    }

    void aCustomerCodeShowsWhole()
    {
        QFETCH(QString, form);
        QFETCH(bool, focused);
        Program program;
        std::unique_ptr<QWidget> dialog = createDialog(form);
        showOn(dialog.get());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        auto *code = dialog->findChild<QLineEdit *>("Edit21");
        QVERIFY(code);
        if (focused)
            code->setFocus(Qt::MouseFocusReason);
        code->setText(WithWidestDigits("80001", code->fontMetrics()));
        QCoreApplication::processEvents();
        QCOMPARE(dialog->findChild<QWidget *>("BitBtn10")->isVisible(), focused);
        QVERIFY(dialog->frameGeometry().width() <= dialog->screen()->availableGeometry().width());
        const QString why = notWhole(code);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // A dialog's title is its own caption, whole: the program's name is not
    // put after it. A message box carries the program's name as its caption.
    void dialogTitlesShowTheirOwnCaption_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : {"TFormykcz", "TFormxgykcz", "TFormsfjsts", "TFormsfjstsz", "TFormdcydcx", "TFormxzdd",
                                 "TFormxzck", "TFormxzckdd", "TFormxzrk", "TFormxzdb", "TFormxzysk"})
            QTest::newRow(form) << QString(form);
    }

    void dialogTitlesShowTheirOwnCaption()
    {
        QFETCH(QString, form);
        Program program;
        std::unique_ptr<QWidget> dialog = createDialog(form);
        QVERIFY(dialog);
        showOn(dialog.get());
        QVERIFY(!dialog->windowTitle().isEmpty());
        QCOMPARE(ShownTitle(dialog.get()), dialog->windowTitle());
        QVERIFY2(dialog->width() >= TitleWidth(dialog.get()),
                 qPrintable(QString("%1 < %2").arg(dialog->width()).arg(TitleWidth(dialog.get()))));
    }

    // Where Qt is given a display name it puts it after every title: the
    // window is then widened to the title as shown, its own caption first.
    void aDisplayNameAfterTheCaptionIsCounted()
    {
        Program program;
        QGuiApplication::setApplicationDisplayName(ProgramName);
        TFormsfjsts dialog;
        showOn(&dialog);
        QGuiApplication::setApplicationDisplayName(QCoreApplication::applicationName());   // none again
        QCOMPARE(dialog.windowTitle(), QStringLiteral("业务单据是否结束设置"));
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int shown = QFontMetrics(font).horizontalAdvance(dialog.windowTitle() + QStringLiteral(" \u2014 ") + ProgramName);
        QVERIFY2(dialog.width() > shown, qPrintable(QString("%1 <= %2").arg(dialog.width()).arg(shown)));
    }

    void aMessageShowsTheProgramsNameWhole()
    {
        DbFixture fixture;
        QString title;
        int width = 0, needed = 0;
        QTimer::singleShot(0, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                title = ShownTitle(box);
                width = box->width();
                needed = TitleWidth(box);
                box->close();
            }
        });
        Dialogs::message(QStringLiteral("好"));
        QCOMPARE(title, ProgramName);
        QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
    }

    // The open list of rental categories shows each name whole, within the
    // screen; the field itself keeps its width as the editor opened.
    void theCategoryListShowsWholeNames_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("业务单") << "TFormxzck";
        QTest::newRow("预定单") << "TFormxzckdd";
    }

    void theCategoryListShowsWholeNames()
    {
        QFETCH(QString, form);
        Program program;
        addShop();
        addLongCategories();
        std::unique_ptr<QWidget> editor = createDialog(form);
        auto *rental = static_cast<RentalEditor *>(editor.get());
        rental->ini();
        showOn(editor.get());
        QComboBox *box = rental->ComboBox2;
        const int fieldWidth = box->width();
        QCOMPARE(box->count(), 3);
        box->showPopup();
        QAbstractItemView *list = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY(screen.contains(list->window()->frameGeometry()));
        for (int row = 0; row < box->count(); ++row) {
            const QModelIndex entry = list->model()->index(row, box->modelColumn());
            QStyleOptionViewItem option;
            option.initFrom(list);
            const int needed = list->itemDelegateForIndex(entry)->sizeHint(option, entry).width();
            // An item of a list view can be wider than what its viewport shows.
            const int room = list->visualRect(entry).intersected(list->viewport()->rect()).width();
            QVERIFY2(needed <= room, qPrintable(QString("%1: %2 > %3").arg(box->itemText(row)).arg(needed).arg(room)));
            QVERIFY(list->fontMetrics().horizontalAdvance(box->itemText(row)) < room);
        }
        box->hidePopup();
        QCOMPARE(box->width(), fieldWidth);
    }

    // A name wider than the room right of the box opens the list further
    // left; one wider than the screen, as wide as the screen.
    void aLongNameKeepsTheListOnTheScreen_data()
    {
        QTest::addColumn<int>("repeats");
        QTest::newRow("wider than the room to the right") << 3;
        QTest::newRow("wider than the screen") << 5;
    }

    void aLongNameKeepsTheListOnTheScreen()
    {
        QFETCH(int, repeats);
        Program program;
        addShop();
        const QString name = LongA.repeated(repeats);
        insert("dd_hzb", {{"ddbh", "DD2605010010009"}, {"khbh", QStringLiteral("超长")}, {"khmc", name}});
        TFormxzck f;
        f.ini();
        showOn(&f);
        f.ComboBox2->showPopup();
        QWidget *popup = f.ComboBox2->view()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        const QRect screen = f.ComboBox2->screen()->availableGeometry();
        const int wanted = f.ComboBox2->view()->fontMetrics().horizontalAdvance(name);
        QVERIFY(popup->width() >= std::min(wanted, screen.width()));
        QVERIFY2(popup->width() <= screen.width(), qPrintable(QString::number(popup->width())));
        // The offscreen platform pushes a window at the screen's very edge in
        // by its would-be frame: that much is allowed here.
        const QRect edgeAllowed = screen.adjusted(0, 0, 2, 0);
        QVERIFY2(edgeAllowed.contains(popup->geometry()),
                 qPrintable(QString("%1 wide at %2").arg(popup->width()).arg(popup->x())));
        f.ComboBox2->hidePopup();
    }
};

// As CHENGHE_DB_TEST_MAIN, on the smaller screen: each backend in turn.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" CHENGHE_SOURCE_DIR "/tests/support/screen1280.json");
    QApplication app(argc, argv);
    if (const QString why = TestDb::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
        return 1;
    }
    TestSmallScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreenfit.moc"
