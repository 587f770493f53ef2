#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A small frameless notice at the bottom right corner of the screen, over
// other windows, with a title and a text. It stays until the operator clicks
// its text (textClicked) or its close button; notices shown together stack
// upwards from the corner.
class DesktopPopUp : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopPopUp(const QString &text, QWidget *owner = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString text() const;
    void setText(const QString &text);
    void setTextAlignment(Qt::Alignment alignment);

    // Shows the notice in the corner of the owner's screen (the primary screen without an owner).
    void popUp();

signals:
    void textClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_text;
    QToolButton *m_close;
};
