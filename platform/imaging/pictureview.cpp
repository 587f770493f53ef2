/*
 * Draws a picture in a scrollable viewport and turns mouse drags into a selection in picture
 * pixels. Data runs from m_image through the channel offsets to m_drawn, and from there to
 * m_scaled, which paintEvent builds when its size no longer matches. A change of picture or
 * offsets must go through pictureChanged(), a change of zoom, fit or view size through
 * layoutChanged(). Painting, scrolling and the mouse share scale() and origin(), so what is drawn
 * and what is hit agree.
 */
#include "platform/imaging/pictureview.h"

#include "platform/imaging/pictureops.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

PictureView::PictureView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void PictureView::setImage(const QImage &image)
{
    m_image = image;
    pictureChanged();
}

void PictureView::clear()
{
    m_image = QImage();
    m_selection = QRect();
    // A drag left running would go on selecting against a picture that is gone.
    m_dragging = false;
    pictureChanged();
    emit selectionChanged();
}

void PictureView::setZoom(double percent)
{
    m_zoom = std::max(percent, 1.0);
    layoutChanged();
}

double PictureView::zoom() const
{
    return scale() * 100;
}

void PictureView::setFit(bool fit)
{
    m_fit = fit;
    layoutChanged();
}

void PictureView::select(const QRect &rect)
{
    m_selection = rect.normalized();
    viewport()->update();
    emit selectionChanged();
}

void PictureView::deselect()
{
    select(QRect());
}

// Clipped when read, not when stored, so a selection overhanging a small picture is whole again
// once a larger one is set.
QRect PictureView::selection() const
{
    return m_selection.intersected(m_image.rect());
}

QImage PictureView::selectedImage() const
{
    return PictureOps::crop(m_image, selection());
}

void PictureView::setChannelOffset(int red, int green, int blue)
{
    m_offsets[0] = red;
    m_offsets[1] = green;
    m_offsets[2] = blue;
    pictureChanged();
}

void PictureView::setGuideLines(const QList<int> &rows)
{
    m_guideLines = rows;
    viewport()->update();
}

// Fitting takes the tighter of the two ratios: a 1600 x 600 picture in an 800 x 600 view gets 0.5,
// not 1. A view without area yields 1, because viewToImage divides by the result.
double PictureView::scale() const
{
    if (m_image.isNull() || !m_fit)
        return m_zoom / 100;
    const QSize room = viewport()->size();
    if (room.isEmpty())
        return 1;
    return std::min(double(room.width()) / m_image.width(), double(room.height()) / m_image.height());
}

// At least one pixel each way, since resample() returns a null picture for an empty size.
QSize PictureView::drawnSize() const
{
    const double s = scale();
    return {std::max(1, int(std::lround(m_image.width() * s))), std::max(1, int(std::lround(m_image.height() * s)))};
}

// Decided per axis: a picture smaller than the view is centred, otherwise the scroll bar shifts it
// to the left or up.
QPointF PictureView::origin() const
{
    const QSize drawn = drawnSize();
    const QSize room = viewport()->size();
    // Whole pixels, so that at 100 % every picture pixel lies on one view pixel.
    const int x = drawn.width() < room.width() ? (room.width() - drawn.width()) / 2 : -horizontalScrollBar()->value();
    const int y = drawn.height() < room.height() ? (room.height() - drawn.height()) / 2 : -verticalScrollBar()->value();
    return QPointF(x, y);
}

QPointF PictureView::viewToImage(const QPointF &viewPos) const
{
    return (viewPos - origin()) / scale();
}

QPointF PictureView::imageToView(const QPointF &imagePos) const
{
    return imagePos * scale() + origin();
}

// Corners between pixels rather than pixels: the range includes the width and height themselves,
// so a drag can reach the last column and row.
QPoint PictureView::imagePoint(const QPointF &viewPos) const
{
    const QPointF p = viewToImage(viewPos);
    return {std::clamp(int(std::lround(p.x())), 0, m_image.width()),
            std::clamp(int(std::lround(p.y())), 0, m_image.height())};
}

void PictureView::pictureChanged()
{
    const bool offset = m_offsets[0] || m_offsets[1] || m_offsets[2];
    m_drawn = offset ? PictureOps::channelOffset(m_image, m_offsets[0], m_offsets[1], m_offsets[2]) : m_image;
    // Dropped by hand because paintEvent compares sizes only, and a new picture may have the size
    // of the old one.
    m_scaled = QImage();
    layoutChanged();
}

void PictureView::layoutChanged()
{
    // Without a picture the ranges must be zero, while drawnSize() would still answer 1 x 1.
    const QSize drawn = m_image.isNull() ? QSize(0, 0) : drawnSize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, drawn.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, drawn.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    viewport()->update();
}

void PictureView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!m_drawn.isNull()) {
        const QSize size = drawnSize();
        if (m_scaled.size() != size)
            m_scaled = PictureOps::resample(m_drawn, size);
        painter.drawImage(origin(), m_scaled);
    }
    if (const QRect area = selection(); !area.isEmpty()) {
        // The far corner is computed from width and height, because QRect::bottomRight() lies one
        // pixel short of the edge.
        const QRectF shown(imageToView(area.topLeft()), imageToView(area.topLeft() + QPoint(area.width(), area.height())));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(shown);
        // Black dashes over the white line keep the frame visible on dark and light pictures
        // alike.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(shown);
    }
    painter.setPen(QPen(Qt::red, 1));
    for (int row : m_guideLines)
        painter.drawLine(0, row, viewport()->width(), row);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutChanged();
}

void PictureView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_selectable || m_image.isNull())
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = imagePoint(event->position());
    dragTo(event->position());
}

void PictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    dragTo(event->position());
}

void PictureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    dragTo(event->position());
    m_dragging = false;
}

void PictureView::dragTo(const QPointF &viewPos)
{
    const QPoint end = imagePoint(viewPos);
    // Corners at 10 and 25 select the 15 pixels 10 to 24, whichever way the drag went. A click
    // without movement gives an empty rect and so removes the selection.
    const QPoint topLeft(std::min(m_dragStart.x(), end.x()), std::min(m_dragStart.y(), end.y()));
    const QSize size(std::abs(end.x() - m_dragStart.x()), std::abs(end.y() - m_dragStart.y()));
    select(QRect(topLeft, size));
}
