#pragma once

#include <QDialog>

class QPushButton;
class QVBoxLayout;

// The small modal dialogs the master-data windows share (category name,
// rename, search prompt, points): their contents above a row of two buttons.
// The first button ends the dialog with modal result 6, the second with 7, as
// does closing the window, and Esc in a prompt; one that edits a record or a
// line keeps open on Esc (KeepOpenOnEscape). The caller reads the fields
// after a 6.
class SmallDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Confirmed = 6;
    static constexpr int Cancelled = 7;

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    void reject() override;

protected:
    SmallDialog(const QString &caption, const QString &confirmText, const QString &cancelText, QWidget *owner);
    // Where the dialog puts its contents, above the buttons.
    QVBoxLayout *body() const { return m_body; }
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_body;
};
