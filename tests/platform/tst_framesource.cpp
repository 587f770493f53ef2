#include "platform/base/apperror.h"
#include "platform/imaging/cameraframesource.h"
#include "platform/imaging/fakeframesource.h"
#include "testmain.h"

#include <QSignalSpy>

class TestFrameSource : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FrameSources::setFactory({}); }

    // These machines have no camera: the listing runs and finds none, and a
    // start fails cleanly instead of pretending.
    void cameraOfThisPcListsItsDevices()
    {
        CameraFrameSource camera;
        const QStringList devices = camera.devices();
        for (int i = 0; i < devices.size(); ++i)
            for (const CaptureFormat &format : camera.formats(i)) {
                QVERIFY(!format.name.isEmpty());
                QVERIFY(format.minSize.width() <= format.maxSize.width());
            }
        QVERIFY(camera.formats(devices.size()).isEmpty());
        if (!devices.isEmpty())
            QSKIP("this PC has a camera");
        QVERIFY_THROWS_EXCEPTION(AppError, camera.start(0, "YUYV", QSize(640, 480)));
        QVERIFY(!camera.isRunning());
        QVERIFY(camera.frame().isNull());
    }

    void factoryGivesTheCameraUnlessAnotherIsInstalled()
    {
        QVERIFY(qobject_cast<CameraFrameSource *>(FrameSources::create().get()));
        FakeFrameSource *made = nullptr;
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
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(0, "RGB24", QSize(800, 600)));
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(0, "I420", QSize(640, 480)));
        QVERIFY_THROWS_EXCEPTION(AppError, fake.start(1, "RGB24", QSize(640, 480)));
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
