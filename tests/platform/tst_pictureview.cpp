/*
 * Checks a picture viewer from outside: how it scales and centres a picture, how points map
 * between view and picture, how a drag becomes a selection, and how a colour offset changes the
 * drawing. The mouse, fit and scroll tests use a shown view with a viewport of known size, so the
 * expected numbers follow by plain arithmetic. The selection and offset tests at the end need no
 * window and work on a bare view.
 */
#include "platform/imaging/pictureview.h"
#include "testmain.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

// The colour of a pixel tells its place, so a crop that is off by one pixel compares unequal. Red
// and green hold x and y modulo 256 and blue holds the multiples: (300, 10) becomes red 44, green
// 10, blue 16. Places stay distinct up to 4096 pixels a side.
QImage placePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

// A shown view whose viewport is exactly `room`.
struct ShownView
{
    PictureView view;

    explicit ShownView(QSize room = QSize(200, 200))
    {
        // The frame and visible scroll bars would take pixels from the viewport. Hidden scroll
        // bars still keep their range and value, which the scrolling test uses.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(room);
        view.show();
        // The mouse events and the mapping depend on a window that is laid out, so the constructor
        // waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    // Points are in viewport pixels. The move goes by way of the middle so that the view sees a
    // movement under way and not just its end; with equal points the whole is a click.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view.viewport(), (from + to) / 2);
        QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    }
};

}

// Zoom values are percentages here: 50 shows a picture at half its size.
class TestPictureView : public QObject
{
    Q_OBJECT

private slots:
    void fitScalesAndCentresAndMapsBothWays_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("viewPoint");
        QTest::addColumn<QPointF>("imagePoint");
        // A wide picture fills the width and is centred vertically (50 px bands).
        QTest::newRow("wide") << QSize(400, 200) << 50.0 << QPointF(0, 50) << QPointF(0, 0);
        // 400 x 200 in a 200 x 200 view is scaled by 0.5 to 200 x 100. View point (100, 100) lies
        // 50 px below the band, so it maps to (100 / 0.5, 50 / 0.5) = (200, 100).
        QTest::newRow("wide centre") << QSize(400, 200) << 50.0 << QPointF(100, 100) << QPointF(200, 100);
        // A small picture is enlarged to fit.
        QTest::newRow("small tall") << QSize(50, 100) << 200.0 << QPointF(50, 0) << QPointF(0, 0);
        // 50 x 100 is scaled by 2 to 100 x 200 with bands of 50 px left and right, so (150, 200)
        // maps to (100 / 2, 200 / 2) = (50, 100), the far corner.
        QTest::newRow("small tall corner") << QSize(50, 100) << 200.0 << QPointF(150, 200) << QPointF(50, 100);
    }
    void fitScalesAndCentresAndMapsBothWays()
    {
        QFETCH(QSize, picture);
        QFETCH(double, zoom);
        QFETCH(QPointF, viewPoint);
        QFETCH(QPointF, imagePoint);
        ShownView shown;
        shown.view.setImage(placePicture(picture.width(), picture.height()));
        shown.view.setFit(true);
        QCOMPARE(shown.view.zoom(), zoom);
        QCOMPARE(shown.view.viewToImage(viewPoint), imagePoint);
        QCOMPARE(shown.view.imageToView(imagePoint), viewPoint);

        // Fitting off returns to the zoom set before.
        shown.view.setZoom(25);
        // While fitting is on, zoom() goes on reporting the fitted value; the 25 is kept aside and
        // takes effect once fitting ends.
        QCOMPARE(shown.view.zoom(), zoom);
        shown.view.setFit(false);
        QCOMPARE(shown.view.zoom(), 25.0);
    }

    void zoomedPictureScrollsAndMappingFollows()
    {
        ShownView shown;
        shown.view.setImage(placePicture(300, 300));
        shown.view.setZoom(200);
        // 300 pixels at 200 % are 600 px, of which 200 are visible, leaving 400 to scroll.
        QCOMPARE(shown.view.horizontalScrollBar()->maximum(), 400);
        QCOMPARE(shown.view.verticalScrollBar()->maximum(), 400);
        shown.view.horizontalScrollBar()->setValue(100);
        shown.view.verticalScrollBar()->setValue(60);
        // The scroll position is added before dividing by the scale: (0 + 100) / 2 = 50 and (0 +
        // 60) / 2 = 30. For (20, 40) that gives 120 / 2 = 60 and 100 / 2 = 50.
        QCOMPARE(shown.view.viewToImage(QPointF(0, 0)), QPointF(50, 30));
        QCOMPARE(shown.view.viewToImage(QPointF(20, 40)), QPointF(60, 50));
    }

    void draggingSelectsPicturePixelsClampedToThePicture()
    {
        ShownView shown;
        const QImage picture = placePicture(400, 200);
        shown.view.setImage(picture);
        shown.view.setFit(true);   // 50 %, picture from y 50 to 150 in the view
        QSignalSpy changed(&shown.view, &PictureView::selectionChanged);

        shown.drag(QPoint(20, 60), QPoint(70, 110));
        // x 20 and 70 double to 40 and 140; y 60 and 110 lose the 50 px band and double to 20 and
        // 120. The size is the plain difference, 100 x 100.
        QCOMPARE(shown.view.selection(), QRect(40, 20, 100, 100));
        QVERIFY(changed.count() > 0);
        QCOMPARE(shown.view.selectedImage(), picture.copy(40, 20, 100, 100));

        // Dragging up and left past the picture's corner stops at the corner.
        shown.drag(QPoint(150, 100), QPoint(-30, 5));
        // The start maps to (300, 100) and the end lies outside, so it is held at (0, 0). The
        // rectangle is turned the right way round although the drag ran backwards.
        QCOMPARE(shown.view.selection(), QRect(0, 0, 300, 100));

        // A click without a drag selects nothing: the whole picture counts.
        shown.drag(QPoint(100, 100), QPoint(100, 100));
        QVERIFY(shown.view.selection().isEmpty());
        QCOMPARE(shown.view.selectedImage().size(), picture.size());
    }

    void aViewThatTakesNoSelectionIgnoresDrags()
    {
        ShownView shown;
        shown.view.setImage(placePicture(100, 100));
        shown.view.setSelectable(false);
        shown.drag(QPoint(10, 10), QPoint(90, 90));
        QVERIFY(shown.view.selection().isEmpty());
    }

    void selectionIsClampedToEachPicture()
    {
        PictureView view;
        // Framed before the first picture arrives: nothing to select yet.
        view.select(QRect(QPoint(20, 5), QPoint(459, 419)));
        QVERIFY(view.selection().isEmpty());

        view.setImage(placePicture(320, 240));
        // The request is cut to 320 x 240 for this picture only. The view has to keep the uncut
        // one, since the larger picture that follows must show it in full.
        QCOMPARE(view.selection(), QRect(QPoint(20, 5), QPoint(319, 239)));
        QCOMPARE(view.selectedImage(), placePicture(320, 240).copy(QRect(QPoint(20, 5), QPoint(319, 239))));

        view.setImage(placePicture(640, 480));
        QCOMPARE(view.selection(), QRect(QPoint(20, 5), QPoint(459, 419)));

        // Column 700 lies right of a picture 640 wide, so nothing is left after the cut and the
        // whole picture counts as selected.
        view.select(QRect(700, 10, 20, 20));
        QVERIFY(view.selection().isEmpty());
        QCOMPARE(view.selectedImage().size(), QSize(640, 480));

        view.select(QRect(10, 10, 20, 20));
        // clear() has to forget the request as well, or the rectangle would come back with the
        // next picture.
        view.clear();
        view.setImage(placePicture(640, 480));
        QVERIFY(view.selection().isEmpty());
    }

    void channelOffsetChangesTheDrawingNotThePicture()
    {
        PictureView view;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(100, 150, 250));
        view.setImage(picture);
        view.setChannelOffset(20, 20, 20);
        QCOMPARE(view.image().pixel(0, 0), qRgb(100, 150, 250));
        // 100 + 20 and 150 + 20 are plain sums, while 250 + 20 = 270 stops at 255 instead of
        // running over.
        QCOMPARE(view.renderedImage().pixel(0, 0), qRgb(120, 170, 255));
        QCOMPARE(view.renderedImage().size(), picture.size());

        // The offset stays for the next picture.
        picture.fill(qRgb(0, 0, 0));
        view.setImage(picture);
        // The offset is added to the picture itself and not to the last drawing: black gives 20,
        // and with the offset back at 0 it gives 0 again.
        QCOMPARE(view.renderedImage().pixel(3, 3), qRgb(20, 20, 20));
        view.setChannelOffset(0, 0, 0);
        QCOMPARE(view.renderedImage().pixel(3, 3), qRgb(0, 0, 0));
    }
};

CHENGHE_TEST_MAIN(TestPictureView)
#include "tst_pictureview.moc"
