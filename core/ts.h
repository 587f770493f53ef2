#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// "信息提示框": the busy box shown while a long copy runs. One instance,
// created at start-up and reused; the caller puts its text into Label1, plays
// the animation and shows the box, and closes it when done.
class Ttsfm : public QDialog
{
    Q_OBJECT

public:
    explicit Ttsfm(QWidget *owner = nullptr);

    // Plays or stops the turning animation at the left.
    void setAnimationActive(bool active);
    bool animationActive() const;

    QProgressBar *Animate1;
    QLabel *Label1;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern Ttsfm *tsfm;
