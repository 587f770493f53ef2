/*
 * Runs a modal calendar dialog and writes the chosen day into a line edit. PickDate creates the
 * form on the stack, and the calendar's selection is the single source of the date: the year and
 * month buttons change that selection, its change signal refreshes the three labels, and GetDate
 * reads it back after OK. The form opens on today whatever the field already holds.
 */
#include "core/Pickdate.h"
#include "core/FormFrame.h"

#include "platform/base/clock.h"

#include <QEvent>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

TBrDateForm *BrDateForm = nullptr;

// CustomizeWindowHint with only the title hint asks for a title bar without a close button.
TBrDateForm::TBrDateForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("选择日期"));

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName("Calendar");
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setSelectedDate(Clock::today());

    nf = new QLabel(this);
    yf = new QLabel(this);
    rq = new QLabel(this);
    nf->setObjectName("nf");
    yf->setObjectName("yf");
    rq->setObjectName("rq");
    auto *dateLine = new QHBoxLayout;
    dateLine->addWidget(nf);
    dateLine->addWidget(new QLabel(QStringLiteral("年"), this));
    dateLine->addWidget(yf);
    dateLine->addWidget(new QLabel(QStringLiteral("月"), this));
    dateLine->addWidget(rq);
    dateLine->addWidget(new QLabel(QStringLiteral("日"), this));
    dateLine->addStretch();

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default, and a focused one would take Enter from OKBtn.
        b->setAutoDefault(false);
        return b;
    };
    prioryear = button("prioryear", QStringLiteral("上年&P"));
    nextyear = button("nextyear", QStringLiteral("下年&N"));
    PrevMonthBtn = button("PrevMonthBtn", QStringLiteral("上月&S"));
    NextMonthBtn = button("NextMonthBtn", QStringLiteral("下月&X"));
    OKBtn = button("OKBtn", QStringLiteral("确定&Y"));
    cancelBtn = button("cancelBtn", QStringLiteral("关闭&C "));
    OKBtn->setDefault(true);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {prioryear, nextyear, PrevMonthBtn, NextMonthBtn, OKBtn, cancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *layout = new QGridLayout(this);
    layout->addLayout(dateLine, 0, 0);
    layout->addWidget(Calendar, 1, 0);
    layout->addLayout(buttons, 1, 1);

    setTabOrder(Calendar, prioryear);

    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::CalendarChange);
    connect(Calendar, &QCalendarWidget::activated, this, &TBrDateForm::CalendarDblClick);
    connect(prioryear, &QPushButton::clicked, this, &TBrDateForm::prioryearClick);
    connect(nextyear, &QPushButton::clicked, this, &TBrDateForm::nextyearClick);
    connect(PrevMonthBtn, &QPushButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    connect(NextMonthBtn, &QPushButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &TBrDateForm::cancelBtnClick);

    // The date was set before selectionChanged was connected, so the labels need this first fill.
    CalendarChange();
}

QDate TBrDateForm::GetDate() const
{
    return Calendar->selectedDate();
}

void TBrDateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool TBrDateForm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TBrDateForm::FormShow()
{
    CentreOnScreen(this);
    Calendar->setFocus();
}

void TBrDateForm::FormActivate()
{
    CalendarChange();
}

void TBrDateForm::CalendarChange()
{
    const QDate date = GetDate();
    nf->setText(QString::number(date.year()));
    yf->setText(QString::number(date.month()));
    rq->setText(QString::number(date.day()));
}

void TBrDateForm::CalendarDblClick()
{
    // Double-clicking a day, or pressing Enter on it, takes the same path as OKBtn.
    OKBtn->click();
}

// A day the neighbouring month or year lacks (31 May -> June, 29 February)
// becomes the last day of that month.
void TBrDateForm::moveTo(const QDate &date)
{
    // QDate has already shortened the day: 31 May plus one month is 30 June, and going back gives
    // 30 May, not 31. The change signal then updates the labels.
    Calendar->setSelectedDate(date);
}

void TBrDateForm::prioryearClick()
{
    moveTo(GetDate().addYears(-1));
}

void TBrDateForm::nextyearClick()
{
    moveTo(GetDate().addYears(1));
}

void TBrDateForm::PrevMonthBtnClick()
{
    moveTo(GetDate().addMonths(-1));
}

void TBrDateForm::NextMonthBtnClick()
{
    moveTo(GetDate().addMonths(1));
}

void TBrDateForm::cancelBtnClick()
{
    reject();
}

namespace {

void focusNextField(QWidget *field)
{
    // The focus chain is a ring, so the walk ends on reaching the field again, and the focus stays
    // put if nothing qualifies. Widgets that refuse Tab, are disabled or are hidden are passed
    // over.
    for (QWidget *next = field->nextInFocusChain(); next && next != field;
         next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(field->window())) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}

bool PickDate(QLineEdit *field, QWidget *owner)
{
    TBrDateForm form(owner);
    BrDateForm = &form;
    // Locals are destroyed in reverse order, so the global pointer is cleared before the form
    // goes, on each way out.
    const auto forget = qScopeGuard([] { BrDateForm = nullptr; });
    const bool chosen = form.exec() == QDialog::Accepted;
    if (!chosen)
        return false;
    // The text is set before the focus moves, so code that reacts to leaving the field finds the
    // new date.
    field->setText(form.GetDate().toString(QStringLiteral("yyyy-MM-dd")));
    focusNextField(field);
    return true;
}
