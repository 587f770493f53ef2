// Every window the main menu opens shows its captions, texts and column titles
// whole, at the size it opens with in the main window of a usual screen.

#include "app/allwindows.h"
#include "core/Global.h"
#include "core/initdb.h"
#include "core/main.h"
#include "fitcheck.h"
#include "mainwindowfixture.h"
#include "responder.h"
#include "platform/ui/chineseui.h"
#include "platform/ui/windowtitles.h"
#include "testmain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

class TestWindowsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallChineseUi();
        KeepWindowTitlesWhole();
        RegisterAllWindows();
    }

    void menuWindows_data()
    {
        QTest::addColumn<QString>("item");
        for (const char *item : {"s_khgl", "s_gysgl", "s_spsz", "N42", "s_ywygl", "N2", "s_jcsz", "N25", "N23",
                                 "N24", "N1", "N20", "s_ckdgl", "N9", "N5", "N3", "N18", "N19", "N49", "N50", "N6",
                                 "N14"})
            QTest::newRow(item) << QString(item);
    }

    void menuWindows()
    {
        QFETCH(QString, item);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        Formmain->resize(1366, 768);
        LogIn(fixture, "admin", DefaultAdminPassword());
        QStringList cut;
        // A modal window is checked while it runs, then closed.
        QTimer::singleShot(0, [&cut] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                cut = CutTexts(modal);
                modal->close();
            }
        });
        Formmain->MainMenu1->findChild<QAction *>(item)->trigger();
        QCoreApplication::processEvents();
        if (QMdiSubWindow *child = Formmain->MdiArea->subWindowList().value(0)) {
            QVERIFY(child->widget());
            cut = CutTexts(child->widget());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The operator windows open in the top-left corner, in a size that shows
    // their notes and lists; the backup window fills the work area.
    void windowSizes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QSize>("size");   // invalid: maximized
        QTest::newRow("操作员管理") << "N49" << QSize(820, 560);
        QTest::newRow("操作员授权管理") << "N50" << QSize(900, 600);
        QTest::newRow("数据备份与恢复") << "N14" << QSize();
    }

    void windowSizes()
    {
        QFETCH(QString, item);
        QFETCH(QSize, size);
        MainWindowFixture fixture;
        ScriptedResponder responder;
        fixture.show();
        Formmain->resize(1366, 768);
        LogIn(fixture, "admin", DefaultAdminPassword());
        Formmain->MainMenu1->findChild<QAction *>(item)->trigger();
        QMdiSubWindow *child = Formmain->MdiArea->subWindowList().value(0);
        QVERIFY(child);
        if (!size.isValid()) {
            QVERIFY(IsTheMaximizedChild(child->widget()));
            return;
        }
        QVERIFY(!child->isMaximized());
        QCOMPARE(child->pos(), QPoint(0, 0));
        QCOMPARE(child->widget()->size(), size);
    }
};

CHENGHE_DB_TEST_MAIN(TestWindowsFit)
#include "tst_windowsfit.moc"
