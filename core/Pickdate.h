#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

// "选择日期": a month calendar that opens on today; OK or Cancel.
class TBrDateForm : public QDialog
{
    Q_OBJECT

public:
    explicit TBrDateForm(QWidget *owner = nullptr);

    QDate GetDate() const;

    QCalendarWidget *Calendar;
    QLabel *nf;
    QLabel *yf;
    QLabel *rq;
    QPushButton *prioryear;
    QPushButton *nextyear;
    QPushButton *PrevMonthBtn;
    QPushButton *NextMonthBtn;
    QPushButton *OKBtn;
    QPushButton *cancelBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormShow();
    void FormActivate();
    void CalendarChange();
    void CalendarDblClick();
    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();
    void cancelBtnClick();
    void moveTo(const QDate &date);
};

// The picker while a caller shows it; null otherwise.
extern TBrDateForm *BrDateForm;

// The ">>>" button of a date field: shows the picker over `owner`; on OK writes
// the chosen date as "yyyy-MM-dd" into the field, moves the focus to the next
// field and returns true.
bool PickDate(QLineEdit *field, QWidget *owner);
