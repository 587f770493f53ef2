/*
 * Checks the camera dialog with a fake camera that delivers a frame when the test pushes one.
 * CameraDialog installs a factory for camera sources before the dialog is built, and keeps a
 * pointer to the source it made so that tests can push frames or break the camera. The usual path
 * is to choose a device and a format line, connect, push frames, take the photo and accept it.
 * Some tests open the dialog themselves, others through TakePhoto(), whose return value is the
 * photo. The preview and the photo are cut from the frame by a rectangle that widens some time
 * after connecting.
 */
#include "masterdata/tpbj.h"
#include "masterdata/xpp.h"
#include "platform/imaging/fakeframesource.h"
#include "platform/imaging/pictureops.h"
#include "platform/imaging/pictureview.h"
#include "formdriver.h"
#include "responder.h"
#include "testmain.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// Each format has a name, its smallest size and its largest, which the dialog lists as "RGB24
// 160x120 to 640x480". Several tests compare these lines word for word.
const QList<FakeFrameSource::Device> TwoCameras = {
    {"USB Camera", {{"RGB24", QSize(160, 120), QSize(640, 480)}, {"I420", QSize(320, 240), QSize(1280, 720)}}},
    {"Laptop Camera", {{"MJPG", QSize(640, 480), QSize(1920, 1080)}}},
};

// Each frame of a number differs from every other, and each pixel names its place.
QImage frame(int number, QSize size = QSize(640, 480))
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (number * 40 + x / 256 + y / 256) % 256));
    return image;
}

// QRect takes a width and a height, not the second corner: 360 - 130 = 230 and 320 - 20 = 300.
// This area applies on connecting, the wider one after Timer1 has run.
const QRect FirstFrame(130, 20, 230, 300);   // (130, 20)-(360, 320)
const QRect WideFrame(20, 5, 440, 415);      // (20, 5)-(460, 420)

// The camera dialog over a fake camera with the given devices.
struct CameraDialog
{
    // Borrowed: the dialog owns the source. It is declared before the form, which is therefore
    // destroyed first, while this pointer can still be set to null.
    FakeFrameSource *camera = nullptr;
    ScriptedResponder responder;
    std::unique_ptr<TFormxpp> form;

    // `open`: show the dialog here; otherwise the test opens it as the goods editor would.
    explicit CameraDialog(const QList<FakeFrameSource::Device> &devices = TwoCameras, bool open = true)
    {
        // The devices are captured by value because the factory can run after the constructor has
        // ended, when a temporary list given by the test would be gone.
        FrameSources::setFactory([this, devices] {
            auto source = std::make_unique<FakeFrameSource>(devices);
            camera = source.get();
            // Clears the pointer when the dialog drops its source, so it is not left pointing at
            // freed memory.
            QObject::connect(camera, &QObject::destroyed, [this] { camera = nullptr; });
            return source;
        });
        // Without `open`, form stays null, so devices(), formatLines() and connectAndShow() must
        // not be called. Such tests use the form handed to their lambda.
        if (!open)
            return;
        form = std::make_unique<TFormxpp>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Removes the factory, whose lambda holds this object, before the object is gone. The test
    // without a camera depends on no factory being left behind.
    ~CameraDialog() { FrameSources::setFactory({}); }

    QStringList devices() const
    {
        QStringList names;
        for (int i = 0; i < form->ComboBox7->count(); ++i)
            names << form->ComboBox7->itemText(i);
        return names;
    }
    QStringList formatLines() const
    {
        QStringList lines;
        for (int i = 0; i < form->ListBox1->count(); ++i)
            lines << form->ListBox1->item(i)->text();
        return lines;
    }
    void connectAndShow(const QImage &picture)
    {
        // Connecting comes first, as a camera that is not running takes no frames and pushFrame()
        // returns false.
        form->Button6->click();
        QVERIFY(camera->isRunning());
        QVERIFY(camera->pushFrame(picture));
    }
};

}

Q_DECLARE_METATYPE(QList<FakeFrameSource::Device>)

class TestXpp : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheDevicesAndTheFirstDevicesFormats()
    {
        CameraDialog dialog;
        QCOMPARE(dialog.form->windowTitle(), QString("拍照"));
        QCOMPARE(dialog.devices(), (QStringList{"USB Camera", "Laptop Camera"}));
        QCOMPARE(dialog.form->ComboBox7->currentIndex(), 0);
        QCOMPARE(dialog.formatLines(), (QStringList{"RGB24 160x120 to 640x480", "I420 320x240 to 1280x720"}));
        QCOMPARE(dialog.form->ListBox1->currentRow(), 0);
        // Opening lists the formats but does not start the camera, and accepting stays disabled
        // until there is a photo.
        QVERIFY(!dialog.camera->isRunning());
        QVERIFY(!dialog.form->BitBtn1->isEnabled());
    }

    // The real camera source of a PC without a camera: empty lists, and connecting says so.
    void withoutACameraTheListsAreEmpty()
    {
        // No CameraDialog here, so the dialog gets the source of the machine it runs on; the test
        // is skipped when that finds a camera.
        ScriptedResponder responder;
        TFormxpp form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        if (form.ComboBox7->count() > 0)
            QSKIP("this PC has a camera");
        QCOMPARE(form.ListBox1->count(), 0);
        form.Button6->click();
        QCOMPARE(responder.texts(), QStringList{"摄像头选择不对"});
        QVERIFY(!form.BitBtn1->isEnabled());
    }

    void anotherDeviceListsItsFormatsAndConnectsAtTheLargestSize()
    {
        CameraDialog dialog;
        // The key press changes the device as a user would. Unlike at opening, no format line is
        // then selected.
        dialog.form->ComboBox7->setFocus();
        QTest::keyClick(dialog.form->ComboBox7, Qt::Key_Down);
        QCOMPARE(dialog.form->ComboBox7->currentIndex(), 1);
        QCOMPARE(dialog.formatLines(), QStringList{"MJPG 640x480 to 1920x1080"});

        // No line chosen yet: the camera does not connect.
        dialog.form->Button6->click();
        QCOMPARE(dialog.responder.texts(), QStringList{"摄像头选择不对"});
        QVERIFY(!dialog.camera->isRunning());

        QVERIFY(clickRow(dialog.form->ListBox1, "MJPG 640x480 to 1920x1080"));
        dialog.form->Button6->click();
        QVERIFY(dialog.camera->isRunning());
        QCOMPARE(dialog.camera->startedDevice(), 1);
        QCOMPARE(dialog.camera->startedFormat(), QString("MJPG"));
        // The camera starts at the upper end of the chosen line's range.
        QCOMPARE(dialog.camera->startedSize(), QSize(1920, 1080));
        // Still the one refusal from before, so the successful connection reported nothing.
        QCOMPARE(dialog.responder.texts().size(), 1);
    }

    void liveFramesShowTheFramedAreaWhichWidensAfterConnecting()
    {
        CameraDialog dialog;
        QVERIFY(clickRow(dialog.form->ListBox1, "RGB24 160x120 to 640x480"));
        dialog.connectAndShow(frame(1));
        QCOMPARE(dialog.camera->startedSize(), QSize(640, 480));
        QCOMPARE(dialog.form->ImageEnView1->image(), frame(1));
        // Looked at right after the push, before the timer has had a chance to widen the area.
        QCOMPARE(dialog.form->imgv2->image(), frame(1).copy(FirstFrame));

        QCOMPARE(dialog.form->Timer1->interval(), 1800);
        // The timer runs for 1.8 seconds, so up to 3 seconds are allowed for it to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.form->Timer1->isActive(), 3000);
        // The wider area is seen with the next frame, so a new one is pushed before comparing.
        dialog.camera->pushFrame(frame(2));
        QCOMPARE(dialog.form->imgv2->image(), frame(2).copy(WideFrame));

        dialog.form->Button2->click();   // 显示相框
        dialog.camera->pushFrame(frame(3));
        QCOMPARE(dialog.form->imgv2->image(), frame(3).copy(FirstFrame));

        dialog.form->Button5->click();   // 断开
        QVERIFY(!dialog.camera->isRunning());
        QVERIFY(!dialog.camera->pushFrame(frame(4)));
    }

    void framesOfASmallCaptureAreClampedToThePicture()
    {
        CameraDialog dialog({{"Tiny Camera", {{"YUYV", QSize(160, 120), QSize(320, 240)}}}});
        dialog.connectAndShow(frame(1, QSize(320, 240)));
        // The area would reach to (360, 320), but the picture ends at (320, 240), which leaves 320
        // - 130 = 190 by 240 - 20 = 220. An unclamped copy would be 230 by 300 with empty pixels
        // at the edges.
        QCOMPARE(dialog.form->imgv2->image(), frame(1, QSize(320, 240)).copy(130, 20, 190, 220));

        QTRY_VERIFY_WITH_TIMEOUT(!dialog.form->Timer1->isActive(), 3000);
        dialog.camera->pushFrame(frame(2, QSize(320, 240)));
        // Likewise the wide area shrinks to 320 - 20 = 300 by 240 - 5 = 235.
        QCOMPARE(dialog.form->imgv2->image(), frame(2, QSize(320, 240)).copy(20, 5, 300, 235));
    }

    void cameraThatCannotRunSaysSo_data()
    {
        QTest::addColumn<QList<FakeFrameSource::Device>>("devices");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<bool>("breaksDown");
        QTest::newRow("start fails") << TwoCameras << true << false;
        // The fake source is still created with an empty device list, so the checks on it below
        // work for this row too.
        QTest::newRow("no camera on the PC") << QList<FakeFrameSource::Device>() << false << false;
        QTest::newRow("stops while running") << TwoCameras << false << true;
    }
    void cameraThatCannotRunSaysSo()
    {
        QFETCH(QList<FakeFrameSource::Device>, devices);
        QFETCH(bool, startFails);
        QFETCH(bool, breaksDown);
        CameraDialog dialog(devices);
        // Set after the dialog is built, since the source does not exist earlier, and before the
        // click that starts it.
        if (startFails)
            dialog.camera->failNextStart();
        dialog.form->Button6->click();
        if (breaksDown) {
            QVERIFY(dialog.camera->pushFrame(frame(1)));
            dialog.camera->breakDown("unplugged");
        }
        QCOMPARE(dialog.responder.texts(), QStringList{"摄像头选择不对"});
        QVERIFY(!dialog.camera->isRunning());
        // Connecting may have started the timer, so a failure or a breakdown has to leave it
        // stopped.
        QVERIFY(!dialog.form->Timer1->isActive());
        QVERIFY(!dialog.form->BitBtn1->isEnabled());
    }

    void photoIsTheFramedAreaOfTheLastFrameHandedOverInMemory()
    {
        QImage photo;
        // TakePhoto() builds the dialog itself; the factory is all that is needed here, and it
        // fills in dialog.camera at that moment.
        CameraDialog dialog(TwoCameras, false);
        QWidget owner;
        const bool shown = withModal(Formxpp, [&](TFormxpp &form) {
            QVERIFY(!form.BitBtn1->isEnabled());
            form.Button6->click();
            dialog.camera->pushFrame(frame(1));
            // Frame 2 is the last one before the photo, so the result must not come from frame 1
            // or from frame 3, pushed later.
            dialog.camera->pushFrame(frame(2));
            form.Button1->click();   // 拍照
            QVERIFY(!form.Image2->pixmap().isNull());
            QVERIFY(form.BitBtn1->isEnabled());
            // Later frames do not change the photo taken.
            dialog.camera->pushFrame(frame(3));
            form.BitBtn1->click();
            // Accepting has to stop the camera as well.
            QVERIFY(!dialog.camera->isRunning());
        }, [&] { photo = TakePhoto(&owner); });
        QVERIFY(shown);
        // The steps ran without waiting for the timer, so the photo has the first area and not the
        // wide one.
        QCOMPARE(photo, frame(2).copy(FirstFrame));
        QVERIFY(dialog.responder.texts().isEmpty());
    }

    void nothingIsHandedOverWithoutAPhoto()
    {
        // Starts as a real picture, so a null result must have come from TakePhoto() and not from
        // an unset variable.
        QImage photo(1, 1, QImage::Format_RGB32);
        CameraDialog dialog(TwoCameras, false);
        const bool shown = withModal(Formxpp, [&](TFormxpp &form) {
            // The two early clicks give one message each, in this order, and leave accepting
            // disabled.
            form.Button1->click();   // 拍照 before any frame
            QVERIFY(form.Image2->pixmap().isNull());
            form.BitBtn3->click();   // 照片编辑 without a photo
            QVERIFY(!form.BitBtn1->isEnabled());
            form.Button6->click();
            dialog.camera->pushFrame(frame(1));
            // A photo does exist when the dialog is cancelled, and still nothing may be handed
            // over.
            form.Button1->click();
            form.BitBtn2->click();   // 取消
            QVERIFY(!dialog.camera->isRunning());
        }, [&] { photo = TakePhoto(nullptr); });
        QVERIFY(shown);
        QVERIFY(photo.isNull());
        QCOMPARE(dialog.responder.texts(), (QStringList{"提示：请先点击连接摄像头按钮！", "请先拍照"}));
    }

    void editedPhotoReplacesTheTakenOneAndTheCameraStartsOver_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("完成编辑保存") << true;
        QTest::newRow("返回") << false;
    }
    void editedPhotoReplacesTheTakenOneAndTheCameraStartsOver()
    {
        QFETCH(bool, save);
        CameraDialog dialog;
        TFormxpp &form = *dialog.form;
        // The second device is chosen so that the return to the first one after editing can be
        // seen.
        form.ComboBox7->setFocus();
        QTest::keyClick(form.ComboBox7, Qt::Key_Down);
        QVERIFY(clickRow(form.ListBox1, "MJPG 640x480 to 1920x1080"));
        dialog.connectAndShow(frame(1, QSize(1920, 1080)));
        form.Button1->click();
        // The area is counted in frame pixels and does not grow with the frame: 230 by 300 even at
        // 1920x1080.
        const QImage taken = frame(1, QSize(1920, 1080)).copy(FirstFrame);
        QCOMPARE(form.Photo(), taken);

        // The editor opens on top of the camera dialog and changes the picture in both rows, so 返回
        // shows that an unsaved edit is dropped.
        const bool edited = withModal(Formtpbj, [&](TFormtpbj &editor) {
            QCOMPARE(editor.ImageEnView1->image(), taken);
            editor.Button4->click();   // 灰暗
            (save ? editor.BitBtn5 : editor.BitBtn10)->click();
        }, [&] { form.BitBtn3->click(); });
        QVERIFY(edited);

        QCOMPARE(form.Photo(), save ? PictureOps::whiteBalanceGrayWorld(taken) : taken);
        // A pixmap may give its image in another format, and QImage compares formats too, so it is
        // converted first.
        QCOMPARE(form.Image2->pixmap().toImage().convertToFormat(QImage::Format_RGB32), form.Photo());
        QCOMPARE(dialog.responder.texts(), save ? QStringList{"图片保存成功！"} : QStringList());
        // Back on the first device, its formats listed, the camera disconnected.
        QCOMPARE(form.ComboBox7->currentIndex(), 0);
        QCOMPARE(dialog.formatLines().first(), QString("RGB24 160x120 to 640x480"));
        QCOMPARE(form.ListBox1->currentRow(), 0);
        QVERIFY(!dialog.camera->isRunning());
        // The photo outlasts the restart of the camera, so it can be accepted without connecting
        // again.
        QVERIFY(form.BitBtn1->isEnabled());
    }
};

CHENGHE_TEST_MAIN(TestXpp)
#include "tst_xpp.moc"
