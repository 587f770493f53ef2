/*
 * Tests a frame source from both ends: the real camera source on a PC that has no camera, and a
 * scripted fake that can be told to fail. A refused start arrives as a thrown AppError, later
 * trouble as the failed signal, and in both cases the source must end up not running. The factory
 * is shared state, so a replacement has to be taken out again.
 */
#include "platform/base/apperror.h"
#include "platform/imaging/cameraframesource.h"
#include "platform/imaging/fakeframesource.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

class TestFrameSource : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, even one that stopped half way, so a factory
    // left behind cannot reach the next test.
    void cleanup() { FrameSources::setFactory({}); }

    // These machines have no camera: the listing runs and finds none, and a
    // start fails cleanly instead of pretending.
    void cameraOfThisPcListsItsDevices()
    {
        CameraFrameSource camera(QStringLiteral(CHENGHE_CAMERA_MODULE));
        const QStringList devices = camera.devices();
        // Without devices the loop has nothing to check; the format rules matter on a PC that does
        // have a camera.
        for (int i = 0; i < devices.size(); ++i)
            for (const CaptureFormat &format : camera.formats(i)) {
                QVERIFY(!format.name.isEmpty());
                QVERIFY(format.minSize.width() <= format.maxSize.width());
            }
        // One past the last index gives an empty list.
        QVERIFY(camera.formats(devices.size()).isEmpty());
        if (!devices.isEmpty())
            QSKIP("this PC has a camera");
        // Refused by Qt Multimedia, which found no camera, not for want of the module.
        try {
            camera.start(0, "YUYV", QSize(640, 480));
            QFAIL("a camera started on a PC without one");
        } catch (const AppError &error) {
            // Cameras are counted from 1 in messages, from 0 in calls.
            QCOMPARE(error.message(), QString("No camera 1 on this PC"));
        }
        QVERIFY(!camera.isRunning());
        QVERIFY(camera.frame().isNull());
    }

    // The cameras come with a module loaded at the first camera; without it
    // there is nothing to choose, and a start says which module is missing.
    void withoutTheCameraModuleThereIsNoCamera()
    {
        // Same folder as the real module, so the file name alone is wrong.
        const QString missing = QFileInfo(QStringLiteral(CHENGHE_CAMERA_MODULE)).dir().filePath("nosuchcamera.so");
        CameraFrameSource camera(missing);
        QVERIFY(camera.devices().isEmpty());
        QVERIFY(camera.formats(0).isEmpty());
        try {
            camera.start(0, "YUYV", QSize(640, 480));
            QFAIL("a camera started without its module");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
        }
        QVERIFY(!camera.isRunning());
        QVERIFY(camera.frame().isNull());
        // Stopping a source that never started must do no harm.
        camera.stop();
    }

    void factoryGivesTheCameraUnlessAnotherIsInstalled()
    {
        QVERIFY(qobject_cast<CameraFrameSource *>(FrameSources::create().get()));
        FakeFrameSource *made = nullptr;
        // The lambda writes to a local of this test, so it must be uninstalled before the test
        // returns.
        FrameSources::setFactory([&made] {
            auto source = std::make_unique<FakeFrameSource>();
            made = source.get();
            return source;
        });
        const std::unique_ptr<FrameSource> source = FrameSources::create();
        QCOMPARE(source.get(), made);
        FrameSources::setFactory({});
        QVERIFY(qobject_cast<CameraFrameSource *>(FrameSources::create().get()));
    }

    void fakeStartsOnlyWhatItOffersAndDeliversPushedFrames()
    {
        FakeFrameSource fake({{"USB Camera", {{"RGB24", QSize(160, 120), QSize(640, 480)}}}});
        QSignalSpy frames(&fake, &FrameSource::newFrame);
        QSignalSpy failures(&fake, &FrameSource::failed);
        QImage frame(8, 6, QImage::Format_RGB32);
        frame.fill(Qt::green);

        QVERIFY(!fake.pushFrame(frame));
        // Three refusals: larger than the 640 x 480 maximum, a format not offered, and a second
        // camera where only index 0 exists.
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(0, "RGB24", QSize(800, 600)));
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(0, "I420", QSize(640, 480)));
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(1, "RGB24", QSize(640, 480)));
        // The armed failure hits a request that is otherwise valid, and is used up by it: the same
        // start succeeds below.
        fake.failNextStart();
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(0, "RGB24", QSize(640, 480)));
        QVERIFY(!fake.isRunning());

        fake.start(0, "RGB24", QSize(640, 480));
        QVERIFY(fake.pushFrame(frame));
        QCOMPARE(frames.count(), 1);
        QCOMPARE(fake.frame(), frame);

        fake.breakDown("unplugged");
        QCOMPARE(failures.count(), 1);
        QVERIFY(!fake.isRunning());
        QVERIFY(fake.frame().isNull());
    }
};

CHENGHE_TEST_MAIN(TestFrameSource)
#include "tst_framesource.moc"
