#include "platform/ui/chineseui.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windowtitles.h"
#include "testmain.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

// Qt's own texts speak Chinese whatever the desktop's language (ctest runs
// this under LC_ALL=C.UTF-8; LANG is set the same here).
class TestChineseUi : public QObject
{
    Q_OBJECT

    // What the program's open dialog shows of a folder holding a.txt, in
    // detail view.
    struct Shown
    {
        QStringList row;   // name:type of each entry, a.txt's date after it
        QString buttons;
        // The date column: what its dates need, its width, the room left to it in the view.
        QList<int> dateRoom;
        int namesWidth = 0;

        bool datesWhole() const
        {
            return dateRoom.size() == 3 && dateRoom[0] <= dateRoom[1] && dateRoom[1] <= dateRoom[2];
        }
        QString dateRoomText() const
        {
            return dateRoom.size() == 3
                       ? QString("needed %1, column %2, room %3").arg(dateRoom[0]).arg(dateRoom[1]).arg(dateRoom[2])
                       : QString("no dialog");
        }
    };

    static Shown openAndLook(const QString &folder)
    {
        Shown shown;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->setViewMode(QFileDialog::Detail);
            auto *view = dialog->findChild<QTreeView *>("treeView");
            const auto filled = [&] {
                const QAbstractItemModel *model = view->model();
                for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                    if (model->index(r, 0, view->rootIndex()).data().toString() == "a.txt")
                        return true;
                return false;
            };
            QTRY_VERIFY(filled());
            // The dialog widens once the folder is in.
            QTest::qWait(50);
            const QAbstractItemModel *model = view->model();
            const QHeaderView *header = view->header();
            shown.dateRoom = {view->sizeHintForIndex(model->index(0, 3, view->rootIndex())).width(),
                              header->sectionSize(3),
                              view->viewport()->width() - header->sectionViewportPosition(3)};
            shown.namesWidth = header->sectionSize(0);
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                const QString name = model->index(r, 0, view->rootIndex()).data().toString();
                shown.row << name + ":" + model->index(r, 2, view->rootIndex()).data().toString();
                if (name == "a.txt")
                    shown.row << model->index(r, 3, view->rootIndex()).data().toString();
            }
            for (const QPushButton *b : dialog->findChildren<QPushButton *>())
                shown.buttons += b->text() + ' ';
            dialog->reject();
        });
        if (!Dialogs::openFile(QStringLiteral("打开"), QStringLiteral("所有文件 (*)"), folder).isEmpty())
            shown.dateRoom.clear();
        return shown;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QLocale::system().language(), QLocale::C);
        QVERIFY2(InstallChineseUi(), "Qt's Chinese translations are missing");
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QStringLiteral("是");
        QTest::newRow("no") << int(QMessageBox::No) << QStringLiteral("否");
        QTest::newRow("ok") << int(QMessageBox::Ok) << QStringLiteral("确定");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringLiteral("取消");
    }

    void messageBoxButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("继续吗？"),
                        QMessageBox::StandardButton(button));
        const QAbstractButton *shown = box.button(QMessageBox::StandardButton(button));
        QVERIFY(shown);
        QVERIFY2(shown->text().startsWith(text), qPrintable(shown->text()));
    }

    void fileDialogAndDatePicker()
    {
        QFileDialog files(nullptr, QStringLiteral("打开"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        const QStringList buttons = [&] {
            QStringList texts;
            for (const QPushButton *b : files.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
                texts << b->text();
            return texts;
        }();
        QVERIFY2(buttons.join(' ').contains(QStringLiteral("打开")), qPrintable(buttons.join(' ')));
        QVERIFY2(buttons.join(' ').contains(QStringLiteral("取消")), qPrintable(buttons.join(' ')));

        QCalendarWidget calendar;
        calendar.setCurrentPage(2025, 3);
        auto *month = calendar.findChild<QToolButton *>("qt_calendar_monthbutton");
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("三月"));
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    }

    // Qt's file dialog as the program shows it: Chinese buttons, a folder's
    // type and the dates in Chinese, whatever the system's locale, the dates
    // whole and in view.
    void theFileDialogSpeaksChinese()
    {
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("照片")));
        QFile file(folder.filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.setFileTime(QDateTime(QDate(2025, 4, 2), QTime(15, 7)), QFileDevice::FileModificationTime));
        file.close();
        // An earlier dialog left its date column narrow, its names wide.
        {
            QTreeView earlier;
            QFileSystemModel files;
            earlier.setModel(&files);
            earlier.header()->setStretchLastSection(false);
            earlier.header()->resizeSection(0, 350);
            earlier.header()->resizeSection(3, 60);
            QSettings(QSettings::UserScope, "QtProject").setValue("FileDialog/treeViewHeader", earlier.header()->saveState());
        }
        const Shown shown = openAndLook(folder.path());
        QVERIFY2(shown.row.contains(QStringLiteral("照片:文件夹")), qPrintable(shown.row.join(' ')));
        QVERIFY2(shown.row.contains("2025-04-02 15:07"), qPrintable(shown.row.join(' ')));
        QVERIFY2(shown.datesWhole(), qPrintable(shown.dateRoomText()));
        QVERIFY2(shown.buttons.contains(QStringLiteral("打开")) && shown.buttons.contains(QStringLiteral("取消")),
                 qPrintable(shown.buttons));
    }

    // A returning operator's dialog as Qt saved it on a wider screen: detail
    // view, places in the side bar, a names column wider than this screen.
    // The dates are shown whole and in view all the same.
    void datesWholeFromASavedState()
    {
        QSettings saved(QSettings::UserScope, "QtProject");
        saved.clear();
        const QSettings fixture(CHENGHE_SOURCE_DIR "/tests/fixtures/filedialog/QtProject.conf", QSettings::IniFormat);
        QVERIFY(fixture.status() == QSettings::NoError);
        for (const QString &key : fixture.allKeys())
            saved.setValue(key, fixture.value(key));
        saved.sync();
        QCOMPARE(saved.value("FileDialog/viewMode").toString(), QString("Detail"));
        QTemporaryDir folder;
        QFile file(folder.filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Shown shown = openAndLook(folder.path());
        QVERIFY2(shown.datesWhole(), qPrintable(shown.dateRoomText()));
        // Names keep room to be read.
        QVERIFY2(shown.namesWidth >= 150, qPrintable(QString::number(shown.namesWidth)));
    }

    // A message box widens to its whole title; so does a dialog whose layout
    // fixes its size.
    void boxTitlesAreNotCut()
    {
        KeepWindowTitlesWhole();
        QMessageBox box(QMessageBox::Information, QStringLiteral("澄禾演出服装出租租赁管理软件"), QStringLiteral("好"));
        box.show();
        QVERIFY2(box.width() >= TitleWidth(&box), qPrintable(QString::number(box.width())));
        QDialog fixed;
        fixed.setWindowTitle(QStringLiteral("业务单据是否结束设置"));
        auto *layout = new QVBoxLayout(&fixed);
        layout->addWidget(new QLabel(QStringLiteral("是否结束"), &fixed));
        layout->setSizeConstraint(QLayout::SetFixedSize);
        fixed.show();
        QCoreApplication::processEvents();
        QVERIFY2(fixed.width() >= TitleWidth(&fixed), qPrintable(QString::number(fixed.width())));
    }

    // A small window with a long caption is widened to show it whole.
    void titlesAreNotCut_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("resizable") << false;
        QTest::newRow("fixed size") << true;
    }

    void titlesAreNotCut()
    {
        QFETCH(bool, fixed);
        KeepWindowTitlesWhole();
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("自动备份路径选择与新文件夹名称的确认"));
        if (fixed)
            dialog.setFixedSize(80, 60);
        else
            dialog.resize(80, 60);
        QVERIFY(TitleWidth(&dialog) > 80);
        dialog.show();
        QVERIFY(dialog.width() >= TitleWidth(&dialog));
        QCOMPARE(dialog.height(), 60);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", CHENGHE_TEST_PLATFORM);
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    TestChineseUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chineseui.moc"
