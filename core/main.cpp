#include "core/main.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/czsm.h"
#include "core/initdb.h"
#include "core/login.h"
#include "core/mainmenu.h"
#include "core/windowregistry.h"
#include "core/xtbf.h"
#include "core/zxbz.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/base/programfolder.h"
#include "platform/db/sqlitebackup.h"
#include "platform/files/privatefiles.h"
#include "platform/ui/desktoppopup.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/panelstatusbar.h"
#include "platform/ui/windowtitles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFormmain *Formmain = nullptr;

namespace {

const QString NotYetProvided = QStringLiteral("此功能尚未提供！");
const QString NoRight = QStringLiteral("您没有此权限！");
const QString DueSlipsForm = QStringLiteral("TFormdqcx");
const QString DueReservationsForm = QStringLiteral("TFormyddqcx");

// The navigation panel's buttons, top to bottom; `checks` names the menu item
// whose enabled state the button tests first.
struct NavigationButton
{
    const char *name;
    const char *caption;
    const char *checks;
    const char *form;
};

const NavigationButton navigationButtons[] = {
    {"spSkinButton16", "会员等级设置", "", "TFormfydjgl"},
    {"spSkinButton7", "客户管理", "s_khgl", "TFormkhgl"},
    {"spSkinButton19", "会员充值管理", "", "TFormykczcx"},
    {"spSkinButton11", "供应商管理", "s_gysgl", "TFormgysgl"},
    {"spSkinButton12", "产品资料登记", "s_spsz", "TFormspgl"},
    {"spSkinButton5", "产品入库管理", "N1", "TFormrkgl"},
    {"spSkinButton15", "产品预定管理", "", "TFormckgldd"},
    {"spSkinButton3", "租赁业务登记", "s_ckdgl", "TFormckgl"},
    {"spSkinButton17", "租赁业务收款管理", "", "TFormywdyskgl"},
    {"spSkinButton4", "库存管理", "N3", "TFormkccxr"},
    {"spSkinButton21", "租赁业务明细查询", "", "TFormckmxcx"},
    {"spSkinButton9", "业务结束状态查询", "N18", "TFormywjscx"},
    {"spSkinButton10", "业务结算状态查询", "N19", "TFormywjscxz"},
    {"spSkinButton18", "会员余额查询", "", "TFormkhyecx"},
    {"spSkinButton20", "产品预定到了提醒", "", "TFormyddqcx"},
    {"spSkinButton14", "租赁业务到期提醒", "", "TFormdqcx"},
    {"spSkinButton13", "基础数据管理", "s_jcsz", "TFormcssz"},
};

// The client area with the program's picture stretched over it.
class BackgroundArea : public QMdiArea
{
public:
    explicit BackgroundArea(QWidget *parent)
        : QMdiArea(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        QLinearGradient sky(area.topLeft(), area.bottomLeft());
        sky.setColorAt(0, QColor(0x1d, 0x3a, 0x6b));
        sky.setColorAt(0.6, QColor(0x4f, 0x7f, 0xbf));
        sky.setColorAt(1, QColor(0xc9, 0xdc, 0xf2));
        painter.fillRect(area, sky);
        QFont font = painter.font();
        font.setPixelSize(qMax(16, area.width() / 28));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(area, Qt::AlignCenter, ProgramTitle());
    }
};

QPixmap iconPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size);
    sky.setColorAt(0, QColor(0x1d, 0x3a, 0x6b));
    sky.setColorAt(1, QColor(0x4f, 0x7f, 0xbf));
    painter.setBrush(sky);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(size * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("澄"));
    return picture;
}

// The frame of a child window: when it has closed, the window's form variable
// is emptied at once, so that the next command creates a fresh window.
class ChildFrame : public QMdiSubWindow
{
public:
    ChildFrame(QWidget *window, const std::function<void(QWidget *)> &release)
        : m_release(release)
    {
        setWidget(window);
        setAttribute(Qt::WA_DeleteOnClose);
        // Also when the frame goes with the main window without being closed.
        QObject::connect(window, &QObject::destroyed, [release, window] { release(window); });
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted())
            m_release(widget());
    }

private:
    std::function<void(QWidget *)> m_release;
};

// A copy of the local working file per clock hour, and of the embedded
// business database beside it; a later exit in the same hour replaces them.
// Each copy is written whole before it replaces the old one; one that fails
// ends as quietly as the exit.
void backupAtExit(const QString &folder, const QString &business, const QDateTime &moment)
{
    if (folder.trimmed().isEmpty())
        return;
    // The folder itself is made when missing, not a missing path above it.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(QFileInfo(clean).absolutePath()).isDir() || !MakePrivateFolder(clean))
        return;
    const QString hour = moment.toString("yyyyMMddHH");
    if (!business.isEmpty()) {
        try {
            SqliteBackup::copyTo(business, QDir(folder).filePath(hour + QFileInfo(business).fileName()));
        } catch (const AppError &) {
        }
    }
    QFile source(ProgramFolder::file("dat/djdb.mdb"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    QSaveFile copy(QDir(folder).filePath(hour + "djdb.mdb"));
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(OwnerOnlyFile))
        return;
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() || copy.write(block) != block.size()) {
            copy.cancelWriting();
            return;
        }
    }
    copy.commit();
}

}

TFormmain::TFormmain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName("Formmain");
    setWindowTitle(QStringLiteral("澄禾演出服装出租租赁管理软件"));

    // The login comes about one second after creation; the window builds
    // itself meanwhile. (The program writes every date as "yyyy-MM-dd" itself;
    // nothing of the desktop's settings is changed.)
    Timer3 = new QTimer(this);
    Timer3->setObjectName("Timer3");
    Timer3->setInterval(1000);
    connect(Timer3, &QTimer::timeout, this, &TFormmain::Timer3Timer);
    Timer3->start();

    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    createMenu();

    auto *client = new QWidget(this);
    auto *layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createNavigation();
    MdiArea = new BackgroundArea(client);
    MdiArea->setObjectName("MdiArea");
    layout->addWidget(ExPanel1);
    layout->addWidget(MdiArea, 1);
    setCentralWidget(client);

    sb1 = new PanelStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->addPanel(200, QStringLiteral("操作员名"), Qt::AlignRight | Qt::AlignVCenter, true);
    sb1->addPanel(200);
    sb1->addPanel(200, QStringLiteral("日期"), Qt::AlignRight | Qt::AlignVCenter, true);
    sb1->addPanel(200);
    setStatusBar(sb1);

    tdq = new QTimer(this);
    tdq->setObjectName("tdq");
    tdq->setInterval(400);
    connect(tdq, &QTimer::timeout, this, &TFormmain::tdqTimer);

    MSNPopUp = new DesktopPopUp(QStringLiteral("租赁到期提示"), this);
    MSNPopUp->setObjectName("MSNPopUp");
    connect(MSNPopUp, &DesktopPopUp::textClicked, this, &TFormmain::MSNPopUpClick);
    MSNPopUp2 = new DesktopPopUp(QStringLiteral("产品预定日到了提醒"), this);
    MSNPopUp2->setObjectName("MSNPopUp2");
    connect(MSNPopUp2, &DesktopPopUp::textClicked, this, &TFormmain::MSNPopUp2Click);
}

TFormmain::~TFormmain()
{
    if (Formmain == this)
        Formmain = nullptr;
}

void TFormmain::createMenu()
{
    for (const MainMenuTop &top : MainMenuTree()) {
        QMenu *menu = MainMenu1->addMenu(top.caption);
        menu->setObjectName(top.name);
        menu->menuAction()->setObjectName(top.name);
        for (const MainMenuItem &item : top.items) {
            QAction *action = item.isSeparator() ? menu->addSeparator() : menu->addAction(item.caption);
            action->setObjectName(item.name);
            action->setEnabled(item.enabledAtStart);
            if (!item.form.isEmpty())
                connect(action, &QAction::triggered, this, [this, form = item.form] { openWindow(form); });
        }
    }
    connect(MainMenu1->findChild<QAction *>("N12"), &QAction::triggered, this, &TFormmain::N12Click);
    connect(MainMenu1->findChild<QAction *>("N6"), &QAction::triggered, this, &TFormmain::N6Click);
    connect(MainMenu1->findChild<QAction *>("N11"), &QAction::triggered, this, &QWidget::close);
}

void TFormmain::createNavigation()
{
    auto *panel = new QFrame(this);
    panel->setObjectName("ExPanel1");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    ExPanel1 = panel;

    // The caption rolls the panel up and down.
    auto *caption = new QToolButton(panel);
    caption->setObjectName("ExPanel1Caption");
    caption->setText(QStringLiteral("导航向导"));
    caption->setCheckable(true);
    caption->setChecked(true);
    caption->setArrowType(Qt::DownArrow);
    caption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *buttons = new QWidget;
    auto *column = new QVBoxLayout(buttons);
    for (const NavigationButton &b : navigationButtons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), buttons);
        button->setObjectName(b.name);
        button->setMinimumHeight(34);
        column->addWidget(button);
        const QString checks = QString::fromUtf8(b.checks);
        const QString form = QString::fromUtf8(b.form);
        std::function<void()> open;
        if (form == DueSlipsForm)
            open = [this] { openDueList(DueList::Slips, false); };
        else if (form == DueReservationsForm)
            open = [this] { openDueList(DueList::Reservations, false); };
        else
            open = [this, form] { openWindow(form); };
        connect(button, &QPushButton::clicked, this, [this, checks, open] { navigate(checks, open); });
    }
    column->addStretch();
    auto *scroll = new QScrollArea(panel);
    scroll->setWidget(buttons);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(caption);
    layout->addWidget(scroll, 1);
    layout->addStretch(0);
    connect(caption, &QToolButton::toggled, scroll, [caption, scroll](bool open) {
        scroll->setVisible(open);
        caption->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    panel->setFixedWidth(180);
}

void TFormmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFormmain::FormShow()
{
    // dat/, backup/, the databases and the copies in the automatic-backup
    // folder as an earlier build left them may be open to others; a chosen
    // folder itself is the operator's.
    const QString business = BusinessFileName();
    QStringList leftOpen = MakeProgramFilesPrivate(business);
    leftOpen += MakeAutoBackupCopiesPrivate(Settings->strautopath, business);
    // A file that opens is not yet one the editors can work in: it is checked
    // now rather than failing later inside a window. One that is missing or
    // broken holds nothing but this PC's scratch and is made again; a
    // read-only one is the owner's to mend.
    const QString fileName = ProgramFolder::file("dat/djdb.mdb");
    QString problem;
    try {
        dbhouse->adobd.close();
        dbhouse->adobd.openSqlite(fileName);
        problem = StoreProblem(dbhouse->adobd, true);
        if (problem.isEmpty())
            ConfigureLocalFile(dbhouse->adobd);
    } catch (const AppError &error) {
        problem = error.message();
    }
    const QFileInfo file(fileName);
    const bool readOnly = file.exists() && (!file.permission(QFileDevice::WriteOwner) || !file.isWritable());
    if (!problem.isEmpty() && !readOnly) {
        try {
            RemakeLocalFile(dbhouse->adobd, fileName);
            dbhouse->noteLocalFileRemade();
            problem = StoreProblem(dbhouse->adobd, true);
        } catch (const AppError &error) {
            problem = error.message();
        }
    }
    if (!problem.isEmpty()) {
        dbhouse->adobd.close();
        Dialogs::message(QStringLiteral("bd_data2 error") + '\n' + problem, this);
        Timer3->stop();
        QCoreApplication::quit();
        return;
    }
    // The notes of the start come before the login, which waits until they
    // are read: the working file's too when its first statement made it
    // again, which the data module would tell only after the start.
    const bool loginDue = Timer3->isActive();
    Timer3->stop();
    if (!leftOpen.isEmpty())
        Dialogs::message(ProgramFilesLeftOpenNote(leftOpen), this);
    dbhouse->tellLocalFileRemade(this);
    if (loginDue)
        Timer3->start();
    m_localFileOpened = true;
    Settings->strdyxz = "1";
    Settings->strdyhs = "280";
    Settings->s_qydj = QStringLiteral("否");
    Settings->strdyspbh = QStringLiteral("否");
    Settings->s_kc = QStringLiteral("否");
    Settings->ss_ws = "2";
    if (Settings->strautopath.isEmpty())
        Settings->strautopath = DefaultBackupFolder();
    // A program folder set up by hand gets it at its first start; the backup
    // window tells when it cannot be made.
    MakeDefaultBackupFolder();
    try {
        Settings->SaveSettings();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

void TFormmain::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

// The other windows close first, each closing its datasets as when the
// operator closes it: left open, a list's grid could still ask for rows (a
// late layout, a sorted list read again as it goes) on a closed connection.
// The copy is made only after the show step had the local file open: when it
// could not be opened the program ends without touching the hour's copy.
void TFormmain::FormClose()
{
    // The reminders would read on the closed connection.
    tdq->stop();
    CloseOtherForms();
    const QString business = BusinessFileName();
    dbhouse->adoconn.close();
    dbhouse->adobd.close();
    if (m_localFileOpened)
        backupAtExit(Settings->strautopath, business, Clock::now());
}

void TFormmain::Timer3Timer()
{
    Timer3->stop();
    {
        Tloginfm login(this);
        login.exec();
    }
    if (LoggedIn) {
        tdq->start();
    } else {
        close();
        QCoreApplication::quit();
    }
}

void TFormmain::CloseOtherForms()
{
    const QList<QMdiSubWindow *> children = MdiArea->subWindowList();
    for (QMdiSubWindow *child : children)
        child->close();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window != this && window->isVisible()
            && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
            window->close();
}

// "软件使用说明": the help folder beside the program; where the desktop has
// no file manager to show it, its first page in a window of the program, or
// at least where the guide lies.
void TFormmain::N12Click()
{
    const QString folder = ProgramFolder::shippedFile(QStringLiteral("操作说明"));
    if (!QDir(folder).exists()) {
        Dialogs::message(QStringLiteral("找不到使用说明文件夹：%1").arg(QDir::toNativeSeparators(folder)), this);
        return;
    }
    if (Dialogs::showFolder(folder))
        return;
    const QString page = GuidePage(folder);
    if (page.isEmpty()) {
        Dialogs::message(QStringLiteral("不能打开使用说明文件夹，请在文件管理器中打开：%1")
                             .arg(QDir::toNativeSeparators(folder)),
                         this);
        return;
    }
    (new TFormczsm(page, this))->show();
}

void TFormmain::N6Click()
{
    TFormzxbz support(this);
    support.exec();
}

void TFormmain::navigate(const QString &checks, const std::function<void()> &open)
{
    if (!checks.isEmpty() && !MainMenu1->findChild<QAction *>(checks)->isEnabled()) {
        Dialogs::message(NoRight, this);
        return;
    }
    open();
}

void TFormmain::openWindow(const QString &form)
{
    const WindowRegistry::Entry *entry = WindowRegistry::find(form);
    if (!entry) {
        Dialogs::message(NotYetProvided, this);
        return;
    }
    try {
        CloseOtherForms();
        if (entry->dialog)
            runDialog(*entry);
        else
            openChild(*entry);
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// A child window is created only while its form variable is empty; null when
// it was not created.
QWidget *TFormmain::openChild(const WindowRegistry::Entry &entry)
{
    if (entry.current())
        return nullptr;
    QWidget *window = entry.create(nullptr);
    // A window that gave itself a size opens in it, not in its smallest.
    const QSize own = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    auto *frame = new ChildFrame(window, entry.release);
    MdiArea->addSubWindow(frame);
    if (entry.placement == WindowRegistry::Placement::Maximized) {
        frame->showMaximized();
    } else {
        frame->move(FormLeftPos, FormTopPos);
        frame->show();
        if (own.isValid())
            frame->resize(frame->size() - window->size() + own);
    }
    return window;
}

void TFormmain::runDialog(const WindowRegistry::Entry &entry)
{
    WindowRegistry::runDialog(entry, this);
}

void TFormmain::announce(DesktopPopUp *popUp, const QString &title, qlonglong count)
{
    popUp->setFixedSize(280, 200);
    popUp->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    popUp->setTitle(title);
    popUp->setText(popUp->text() + QStringLiteral("共有:") + QString::number(count)
                   + QStringLiteral("点击进入") + "\n\n");
    popUp->popUp();
}

// Once after the login: the slips whose end date has come and the
// reservations that start by tomorrow, each count in its own pop-up.
void TFormmain::tdqTimer()
{
    tdq->stop();
    DataSet &qy = *dbhouse->qy;
    const QDateTime today(Clock::today(), QTime(0, 0));
    try {
        qy.close();
        qy.setSql("select  count(*) as expr1001 from dd_ckhzb where  sfwc= :sfwc and jsrq<= :rq0 ");
        qy.setParam("sfwc", QStringLiteral("否"));
        qy.setParam("rq0", today);
        qy.open();
        if (const qlonglong slips = qy.integer("expr1001"); slips != 0) {
            announce(MSNPopUp, QStringLiteral("有租赁到期记录了"), slips);
            qy.close();
        }
        qy.close();
        qy.setSql("select count(*) as expr1001 from dd_ddhzb  where  sfwc= :sfwc and ksrq<= :rq0  ");
        qy.setParam("sfwc", QStringLiteral("否"));
        qy.setParam("rq0", today.addDays(1));
        qy.open();
        if (const qlonglong reservations = qy.integer("expr1001"); reservations != 0)
            announce(MSNPopUp2, QStringLiteral("产品预定日到了提醒"), reservations);
        qy.close();
    } catch (const AppError &error) {
        qy.close();
        Dialogs::message(error, this);
    }
}

void TFormmain::MSNPopUpClick()
{
    openDueList(DueList::Slips, true);
}

void TFormmain::MSNPopUp2Click()
{
    openDueList(DueList::Reservations, true);
}

// The due list is filled here and the list only shows it; its hint `lts`
// says when there is nothing due. Errors leave the operator without a window.
void TFormmain::openDueList(DueList list, bool fromPopUp)
{
    const bool slips = list == DueList::Slips;
    const WindowRegistry::Entry *entry = WindowRegistry::find(slips ? DueSlipsForm : DueReservationsForm);
    if (!entry) {
        Dialogs::message(NotYetProvided, this);
        return;
    }
    if (fromPopUp) {
        MSNPopUp->close();
        MSNPopUp2->close();
    }
    try {
        CloseOtherForms();
        DataSet &due = slips ? *dbhouse->qdqcx : *dbhouse->qyddqcx;
        due.close();
        due.setSql(slips ? "select  * from dd_ckhzb where  sfwc= :sfwc and jsrq<= :rq0 order by xsdh  "
                         : "select  * from dd_ddhzb where  sfwc= :sfwc and ksrq<= :rq0 order by xsdh  ");
        due.setParam("sfwc", QStringLiteral("否"));
        due.setParam("rq0", QDateTime(Clock::today().addDays(slips ? 0 : 1), QTime(0, 0)));
        due.open();
        if (QWidget *window = openChild(*entry))
            if (auto *lts = window->findChild<QLabel *>("lts"))
                lts->setVisible(due.isEmpty());
    } catch (const AppError &) {
    }
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(iconPicture(size));
    return icon;
}
