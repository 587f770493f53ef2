/*
 * Checks the picture editor by pressing its buttons and comparing the picture it holds with the
 * same PictureOps call made directly on the same photo. An OpenEditor builds the form, loads the
 * photo and shows it, so each test begins with a fresh editor. The photo is computed, not read
 * from a file, and comes out the same on every call, so a new cameraPhoto() serves as the
 * untouched original. Brightness changes what is rendered and zoom how large it appears, while the
 * other operations replace the held picture itself; saving hands over the result with the
 * brightness worked in.
 */
#include "masterdata/tpbj.h"
#include "platform/imaging/pictureops.h"
#include "platform/imaging/pictureview.h"
#include "formdriver.h"
#include "responder.h"
#include "testmain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <cmath>

namespace {

// A photo with a colour cast and some texture, as a camera would give.
QImage cameraPhoto()
{
    // Red runs from 90 to 149, green from 70 to 119 and blue from 40 to 80, so red dominates and
    // white balance has something to correct. The highest value leaves room for the +40 of the
    // brightness test without clipping at 255.
    QImage image(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(90 + (x + y) % 60, 70 + (x * 3) % 50, 40 + (y * 5) % 45));
    return image;
}

// The editor shown over nothing, holding the photo, as the camera dialog opens it.
struct OpenEditor
{
    // Declared before the form so that it is ready when the form is built and still there when the
    // form is destroyed; members are destroyed in reverse order.
    ScriptedResponder responder;
    TFormtpbj form;

    OpenEditor()
    {
        form.LoadPhoto(cameraPhoto());
        form.show();
        // A failed QVERIFY returns from this constructor, and the test body still runs.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    PictureView *view() { return form.ImageEnView1; }

    void drag(QPoint fromPixel, QPoint toPixel)
    {
        // Both points are picture pixels, translated with the zoom of the moment, so set the zoom
        // before dragging. The mouse events go to the viewport, the child widget that shows the
        // picture.
        QWidget *viewport = view()->viewport();
        const QPoint from = view()->imageToView(fromPixel).toPoint();
        const QPoint to = view()->imageToView(toPixel).toPoint();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
};

using Operation = std::function<QImage(const QImage &)>;

}

// Lets a QVariant hold an Operation, which the data table needs. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Operation)

class TestTpbj : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsSettings()
    {
        OpenEditor editor;
        TFormtpbj &form = editor.form;
        QCOMPARE(form.windowTitle(), QString("图片编辑及处理"));
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QCOMPARE(form.Edit12->text(), QString("10"));
        QCOMPARE(form.Edit13->text(), QString("30"));
        QCOMPARE(form.Edit11->text(), QString("30"));
        QCOMPARE(form.TrackBar6->minimum(), -255);
        QCOMPARE(form.TrackBar6->maximum(), 255);
        QCOMPARE(form.TrackBar6->value(), 0);
        QCOMPARE(form.TrackBar_ImageEn_Zoom->value(), 50);
        QCOMPARE(form.ImageEnView1->zoom(), 50.0);
        QCOMPARE(form.ProgressBar1->value(), 0);
        QVERIFY(!form.CheckBox_fit->isChecked());
        QCOMPARE(form.ImageEnView1->image(), cameraPhoto());
    }

    // Each button runs its operation with the numbers of its fields on the
    // whole picture; a field that holds no whole number counts as 0.
    void buttonsRunTheirOperations_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Operation>("expected");
        using namespace PictureOps;
        QTest::newRow("灰暗") << "Button4" << "" << "" << Operation([](const QImage &i) { return whiteBalanceGrayWorld(i); });
        QTest::newRow("变白") << "Button5" << "" << "" << Operation([](const QImage &i) { return whiteBalanceAutoWhite(i); });
        // The fields hold percentages: the opening values 10 and 30 become 0.1 and 0.3, and a
        // typed 60 becomes 0.6.
        QTest::newRow("饱和度调节") << "Button10" << "" << ""
                                << Operation([](const QImage &i) { return adjustLumSatHistogram(i, 0.1, 0.3); });
        QTest::newRow("饱和度 typed") << "Button10" << "Edit12" << "60"
                                  << Operation([](const QImage &i) { return adjustLumSatHistogram(i, 0.6, 0.3); });
        // 2.5 is not cut to 2 but counts as 0, so the second factor is 0 and not 0.02.
        QTest::newRow("饱和度 not whole") << "Button10" << "Edit13" << "2.5"
                                      << Operation([](const QImage &i) { return adjustLumSatHistogram(i, 0.1, 0); });
        QTest::newRow("清晰度") << "Button11" << "" << "" << Operation([](const QImage &i) { return contrast(i, 0.3); });
        QTest::newRow("清晰度 not a number") << "Button11" << "Edit11" << "abc"
                                        << Operation([](const QImage &i) { return contrast(i, 0); });
    }
    void buttonsRunTheirOperations()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(Operation, expected);
        OpenEditor editor;
        if (!field.isEmpty()) {
            auto *edit = editor.form.findChild<QLineEdit *>(field);
            // The field opens with a number in it, and typing would add to that: 60 has to replace
            // 10, not join it.
            edit->clear();
            typeText(edit, text);
        }
        // The bar is back at 0 when the click returns, so its way up to 100 can be seen just by
        // recording the changes.
        QList<int> progress;
        connect(editor.form.ProgressBar1, &QProgressBar::valueChanged, [&](int value) { progress << value; });

        editor.form.findChild<QPushButton *>(button)->click();

        QCOMPARE(editor.view()->image(), expected(cameraPhoto()));
        QVERIFY(progress.contains(100));
        QCOMPARE(editor.form.ProgressBar1->value(), 0);
    }

    void brightnessBarChangesTheShownPictureAndTheSavedOne()
    {
        OpenEditor editor;
        editor.form.TrackBar6->setValue(40);
        // The held picture stays as loaded while the rendered one is lighter: the first pixel (90,
        // 70, 40) is drawn as (130, 110, 80).
        QCOMPARE(editor.view()->image(), cameraPhoto());
        const QImage lighter = PictureOps::channelOffset(cameraPhoto(), 40, 40, 40);
        QCOMPARE(editor.view()->renderedImage(), lighter);

        // Saving works the offset into the picture handed over.
        editor.form.BitBtn5->click();
        QVERIFY(editor.form.PhotoEditSaved());
        QCOMPARE(editor.form.SavedPhoto(), lighter);
    }

    void zoomBarAndFit()
    {
        OpenEditor editor;
        TFormtpbj &form = editor.form;
        form.TrackBar_ImageEn_Zoom->setValue(80);
        QCOMPARE(editor.view()->zoom(), 80.0);
        QCOMPARE(form.CheckBox_fit->text(), QString("自动比例(80%)"));

        form.CheckBox_fit->click();
        QVERIFY(editor.view()->fits());
        QVERIFY(!form.TrackBar_ImageEn_Zoom->isEnabled());
        const int fitted = int(std::lround(editor.view()->zoom()));
        // The bar ends at 100 though a fitted picture may be larger. With a fit of 400% the bar
        // and the caption both say 100.
        QCOMPARE(form.TrackBar_ImageEn_Zoom->value(), std::min(fitted, 100));
        QCOMPARE(form.CheckBox_fit->text(), QString("自动比例(%1%)").arg(form.TrackBar_ImageEn_Zoom->value()));

        form.CheckBox_fit->click();
        QVERIFY(!editor.view()->fits());
        QVERIFY(form.TrackBar_ImageEn_Zoom->isEnabled());
        // Leaving the fit takes the zoom from the bar, so after a fit of 400% the view drops to
        // 100%.
        QCOMPARE(editor.view()->zoom(), double(form.TrackBar_ImageEn_Zoom->value()));
    }

    void cropKeepsTheDraggedArea()
    {
        OpenEditor editor;
        TFormtpbj &form = editor.form;
        form.TrackBar_ImageEn_Zoom->setValue(100);
        // The drag is made while the picture is fitted, so the pixel positions have to survive a
        // zoom other than the bar's.
        form.CheckBox_fit->click();
        editor.drag(QPoint(40, 30), QPoint(120, 90));
        // The end point is not part of the area: from 40 to 120 gives a width of 80, from 30 to 90
        // a height of 60.
        QCOMPARE(editor.view()->selection(), QRect(40, 30, 80, 60));

        form.Button2->click();
        QCOMPARE(editor.view()->image(), cameraPhoto().copy(40, 30, 80, 60));
        QVERIFY(editor.view()->selection().isEmpty());
        // Cropping also ends the fit and hands the zoom back to the bar.
        QVERIFY(!form.CheckBox_fit->isChecked());
        QVERIFY(!editor.view()->fits());
        QVERIFY(form.TrackBar_ImageEn_Zoom->isEnabled());
        QCOMPARE(editor.view()->zoom(), double(form.TrackBar_ImageEn_Zoom->value()));

        // Without a selection the whole picture stays.
        form.Button2->click();
        QCOMPARE(editor.view()->image(), cameraPhoto().copy(40, 30, 80, 60));
    }

    void cancelCropGivesBackThePhotoAsItCame()
    {
        OpenEditor editor;
        editor.form.TrackBar_ImageEn_Zoom->setValue(100);
        // Changes the colours before the crop, so that the last check covers both steps:
        // cancelling goes back to the loaded photo, not just to the uncropped one.
        editor.form.Button4->click();
        editor.drag(QPoint(10, 10), QPoint(60, 50));
        editor.form.Button2->click();
        QCOMPARE(editor.view()->image().size(), QSize(50, 40));

        editor.form.Button3->click();
        QCOMPARE(editor.view()->image(), cameraPhoto());
    }

    void saveHandsOverTheEditedPhotoAndBackKeepsNone()
    {
        {
            OpenEditor editor;
            editor.form.Button5->click();
            editor.form.BitBtn5->click();
            QCOMPARE(editor.responder.texts(), QStringList{"图片保存成功！"});
            QVERIFY(editor.form.PhotoEditSaved());
            // The saved photo is compared with a direct white balance of the original, which shows
            // that nothing else was done to it.
            QCOMPARE(editor.form.SavedPhoto(), PictureOps::whiteBalanceAutoWhite(cameraPhoto()));
            QVERIFY(!editor.form.isVisible());
        }
        {
            OpenEditor editor;
            // An edit is made here too, so the null photo below shows that going back drops real
            // changes.
            editor.form.Button5->click();
            editor.form.BitBtn10->click();
            QVERIFY(!editor.form.PhotoEditSaved());
            QVERIFY(editor.form.SavedPhoto().isNull());
            QVERIFY(editor.responder.texts().isEmpty());
            QVERIFY(!editor.form.isVisible());
        }
    }
};

CHENGHE_TEST_MAIN(TestTpbj)
#include "tst_tpbj.moc"
