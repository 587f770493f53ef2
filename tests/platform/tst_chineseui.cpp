#include "platform/ui/chineseui.h"
#include "platform/ui/windowtitles.h"
#include "testmain.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

// Qt's own texts speak Chinese whatever the desktop's language (ctest runs
// this under LC_ALL=C.UTF-8; LANG is set the same here).
class TestChineseUi : public QObject
{
    Q_OBJECT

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    TestChineseUi test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chineseui.moc"
