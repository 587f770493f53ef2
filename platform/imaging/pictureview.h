#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

// Shows one picture at a zoom, or fitted to the view, centred when smaller
// than the view and scrolled when larger. The operator drags a selection
// rectangle with the left mouse button; every selection is kept in picture
// pixels and clamped to the picture it is read against.
class PictureView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PictureView(QWidget *parent = nullptr);

    // A new picture keeps the selection, clamped to the new picture.
    void setImage(const QImage &image);
    // No picture and no selection.
    void clear();
    const QImage &image() const { return m_image; }
    bool isEmpty() const { return m_image.isNull(); }

    // The zoom used while not fitting, in percent (1 at least).
    void setZoom(double percent);
    // The zoom the picture is drawn at: the fitted one while fitting.
    double zoom() const;
    void setFit(bool fit);
    bool fits() const { return m_fit; }

    void select(const QRect &rect);
    void deselect();
    // The selection clipped to the picture; empty when there is none.
    QRect selection() const;
    // The selected pixels, or the whole picture when nothing is selected.
    QImage selectedImage() const;
    // Whether the operator may drag a selection (on by default).
    void setSelectable(bool selectable) { m_selectable = selectable; }

    // Offsets added to the colour channels of the drawn picture; the picture
    // itself stays as it is.
    void setChannelOffset(int red, int green, int blue);
    // The picture at 100 % as the view draws it (the channel offsets applied).
    QImage renderedImage() const { return m_drawn; }

    // Thin horizontal lines drawn over the view at these distances from its top.
    void setGuideLines(const QList<int> &rows);

    // Between viewport positions and picture pixels.
    QPointF viewToImage(const QPointF &viewPos) const;
    QPointF imageToView(const QPointF &imagePos) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double scale() const;
    QSize drawnSize() const;
    QPointF origin() const;
    QPoint imagePoint(const QPointF &viewPos) const;   // clamped to the picture's corners
    void pictureChanged();
    void layoutChanged();
    void dragTo(const QPointF &viewPos);

    QImage m_image;
    QImage m_drawn;    // m_image with the channel offsets
    QImage m_scaled;   // m_drawn at the drawn size; rebuilt when stale
    int m_offsets[3] = {0, 0, 0};
    double m_zoom = 100;
    bool m_fit = false;
    QRect m_selection;
    bool m_selectable = true;
    bool m_dragging = false;
    QPoint m_dragStart;
    QList<int> m_guideLines;
};
