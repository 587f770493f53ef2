#include "platform/ui/formbehaviour.h"

#include "platform/ui/dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

void collectWidget(QWidget *widget, QList<QWidget *> &fields);

void collectItem(QLayoutItem *item, QList<QWidget *> &fields);

void collectLayout(QLayout *layout, QList<QWidget *> &fields)
{
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row)
            for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                collectItem(form->itemAt(row, role), fields);
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        QList<QLayoutItem *> seen;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (QLayoutItem *item = grid->itemAtPosition(row, column); item && !seen.contains(item)) {
                    seen << item;
                    collectItem(item, fields);
                }
    } else {
        for (int i = 0; i < layout->count(); ++i)
            collectItem(layout->itemAt(i), fields);
    }
}

void collectItem(QLayoutItem *item, QList<QWidget *> &fields)
{
    if (!item)
        return;
    if (QWidget *widget = item->widget())
        collectWidget(widget, fields);
    else if (QLayout *layout = item->layout())
        collectLayout(layout, fields);
}

void collectWidget(QWidget *widget, QList<QWidget *> &fields)
{
    if (widget->isWindow())
        return;
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            collectWidget(tabs->widget(i), fields);
    } else if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            collectWidget(stack->widget(i), fields);
    } else if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget()) {
        collectWidget(scroll->widget(), fields);
    } else if (widget->focusPolicy() & Qt::TabFocus) {
        fields << widget;
    } else if (widget->layout()) {
        collectLayout(widget->layout(), fields);
    }
}

// A window sized for a wider or taller screen than the one it opens on is
// made to fit it: its layouts give way (down to what they need at least) and
// it is moved inside the screen with its frame. A frame not known yet (the
// window manager draws it once the window is mapped) is taken to be a title bar.
void FitOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                     frame.bottom() - inner.bottom());
    if (margins.isNull())
        margins.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
    const QSize room = available.size().shrunkBy(margins);
    if (inner.width() > room.width() || inner.height() > room.height())
        window->resize(inner.size().boundedTo(room));
    else if (available.contains(frame))
        return;
    const QSize outer = window->size().grownBy(margins);
    const auto within = [](int at, int low, int length, int span) {
        return std::clamp(at, low, std::max(low, low + span - length));
    };
    window->move(within(window->x(), available.x(), outer.width(), available.width()),
                 within(window->y(), available.y(), outer.height(), available.height()));
}

// A grid's cell editor, which the grid and its delegate look after.
bool inCell(const QWidget *edit)
{
    for (const QWidget *w = edit->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

bool holdsNumber(const QLineEdit *edit)
{
    bool number = false;
    QLocale::c().toDouble(edit->text().trimmed(), &number);
    return number;
}

class FormBehaviour : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && isForm(widget) && !widget->property(Arranged).toBool()) {
            widget->setProperty(Arranged, true);
            TabAsTheFormReads(widget);
            if (widget->isWindow())
                FitOnScreen(widget);
        } else if (event->type() == QEvent::FocusIn) {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            if (edit && !edit->isReadOnly() && !inCell(edit) && holdsNumber(edit)) {
                m_firstClick = edit;
                QTimer::singleShot(0, edit, [edit = QPointer<QLineEdit>(edit)] {
                    if (edit && edit->hasFocus() && holdsNumber(edit))
                        edit->selectAll();
                });
            }
        } else if (widget == m_firstClick || widget == m_held) {
            return firstClick(static_cast<QLineEdit *>(widget), event);
        }
        return false;
    }

private:
    static constexpr const char *Arranged = "tabAsTheFormReads";
    // The number field whose next click selects its number: the focus came
    // to it and the operator has neither typed nor clicked there since.
    QPointer<QLineEdit> m_firstClick;
    // The field of that click while its button is held.
    QPointer<QLineEdit> m_held;

    // The first click into a number field selects the number, whether the
    // click brought the focus or the focus was there already (put there by a
    // lookup, Tab or Enter); the field would otherwise place the cursor, or
    // drop a selection clicked into, and what is typed next would be added to
    // the number. A second click places the cursor as usual.
    bool firstClick(QLineEdit *edit, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_firstClick = nullptr;
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !holdsNumber(edit))
                return false;
            edit->selectAll();
            m_held = edit;
            return true;
        case QEvent::MouseMove:
            return edit == m_held;
        case QEvent::MouseButtonRelease:
            m_held = nullptr;
            return false;
        case QEvent::KeyPress:
        case QEvent::FocusOut:
            m_firstClick = nullptr;
            m_held = nullptr;
            return false;
        default:
            return false;
        }
    }

    // The program's own windows; Qt's dialogs keep the order Qt gave them.
    static bool isForm(const QWidget *widget)
    {
        for (const char *qts : {"QMessageBox", "QFileDialog", "QInputDialog", "QProgressDialog", "QColorDialog",
                                "QFontDialog", "QAbstractPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog"})
            if (widget->inherits(qts))
                return false;
        return widget->isWindow() || qobject_cast<const QMdiSubWindow *>(widget->parentWidget());
    }
};

// Marks a window given KeepOpenOnEscape.
const char *const KeepsEntry = "chenghe_keepsEntryOnEscape";
// On a line field: the text it held when it last took the focus, kept while
// the focus is elsewhere.
const char *const HeldOnEntry = "chenghe_heldOnEntry";
// On a number field: its text was refused on leaving, and the focus it is
// given back continues the entry the refusal broke off.
const char *const RefusedOnLeaving = "chenghe_refusedOnLeaving";

// KeepOpenOnEscape for one window, watching it from its own child. A key goes
// to the focused widget first and on to its parents while none takes it, so
// an Esc seen at the window is one that no cell, list or field took.
class KeptOpenOnEscape : public QObject
{
public:
    KeptOpenOnEscape(QDialog *window, EscapeInField inField) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        if (inField == EscapeInField::TakeBack)
            connect(qApp, &QApplication::focusChanged, this, &KeptOpenOnEscape::focusMoved);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Esc, as QDialog reads it for its cancel.
        if (watched != m_window || event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return false;
        takeBack();
        event->accept();
        return true;
    }

private:
    QDialog *m_window;
    // The line field that has the focus, and its text before the operator typed.
    QPointer<QLineEdit> m_field;
    QString m_before;
    QMetaObject::Connection m_written;

    // The line field the operator types into when `widget` has the focus in
    // this window: a line field or an editable list, not a grid's cell.
    QLineEdit *typedInto(QWidget *widget) const
    {
        if (!widget || widget->window() != m_window || inCell(widget))
            return nullptr;
        auto *field = qobject_cast<QLineEdit *>(widget);
        if (auto *box = qobject_cast<QComboBox *>(widget))
            field = box->lineEdit();
        return field && !field->isReadOnly() ? field : nullptr;
    }

    void focusMoved(QWidget *, QWidget *now)
    {
        QLineEdit *field = typedInto(now);
        if (field == m_field)
            return;
        disconnect(m_written);
        if (m_field)
            m_field->setProperty(HeldOnEntry, m_before);
        m_field = field;
        if (!field)
            return;
        m_before = field->text();
        if (field->property(RefusedOnLeaving).toBool()) {
            field->setProperty(RefusedOnLeaving, false);
            m_before = field->property(HeldOnEntry).toString();
        }
        // A text the program writes (a lookup's, a reset's) is the new one to go back to.
        m_written = connect(field, &QLineEdit::textChanged, this, [this, field](const QString &text) {
            if (!field->isModified())
                m_before = text;
        });
    }

    void takeBack()
    {
        QLineEdit *field = m_field;
        if (!field || field != typedInto(QApplication::focusWidget()) || field->text() == m_before)
            return;
        // Typed over, not set: what reacts to the operator's typing follows it back.
        field->selectAll();
        field->insert(m_before);
    }
};

// The fields of GiveTabOrder, kept by the first of them.
class GivenTabOrder : public QObject
{
public:
    static constexpr const char *Name = "givenTabOrder";
    explicit GivenTabOrder(QWidget *first) : QObject(first) { setObjectName(Name); }
    QList<QPointer<QWidget>> fields;
};

// One number field of RefuseBadNumberOnLeaving, watched from its own child.
class NumberOnLeaving : public QObject
{
public:
    NumberOnLeaving(QLineEdit *field, const QString &caption, const NumberRule &rule)
        : QObject(field), m_field(field), m_caption(caption), m_rule(rule)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The check waits until the focus change is over: a message box in the
        // middle of it would leave the focus half moved.
        if (watched == m_field && event->type() == QEvent::FocusOut && !refusing
            && leftByTheOperator(static_cast<QFocusEvent *>(event)->reason()))
            QTimer::singleShot(0, this, &NumberOnLeaving::check);
        return false;
    }

private:
    QLineEdit *m_field;
    QString m_caption;
    NumberRule m_rule;
    // While one field is refused, the focus moving back to it checks no other.
    static inline bool refusing = false;

    // Tab, Shift+Tab, Enter moving on or a click into another field; not a
    // click on a button (the new focus is already set when the old one hears
    // of it), another window or a pop-up taking the focus.
    static bool leftByTheOperator(Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::OtherFocusReason:
            return true;
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            return !qobject_cast<const QAbstractButton *>(QApplication::focusWidget());
        default:
            return false;
        }
    }

    void check()
    {
        QLineEdit *field = m_field;
        // Back in the field already, or its window closing or left meanwhile.
        if (refusing || field->hasFocus() || field->isReadOnly() || !field->isEnabled() || !field->isVisible()
            || !field->window()->isActiveWindow())
            return;
        const QString refusal = NumberRefusal(m_caption, field->text(), m_rule);
        if (refusal.isEmpty())
            return;
        refusing = true;
        Dialogs::message(refusal, field->window());
        if (field->isVisible()) {
            field->setProperty(RefusedOnLeaving, true);
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();   // typing replaces it, the arrow keys keep it
        }
        refusing = false;
    }
};

}

void KeepOpenOnEscape(QDialog *window, EscapeInField inField)
{
    new KeptOpenOnEscape(window, inField);
    window->setProperty(KeepsEntry, true);
}

bool KeepsEntryOnEscape(const QWidget *window)
{
    return window && window->property(KeepsEntry).toBool();
}

void RefuseBadNumberOnLeaving(QLineEdit *field, const QString &caption, const NumberRule &rule)
{
    new NumberOnLeaving(field, caption, rule);
}

void ShowPagesOf(QWidget *widget)
{
    QList<QWidget *> pages;
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QStackedWidget *>(w->parentWidget()))
            pages.prepend(w);
    for (QWidget *page : pages) {
        auto *stack = static_cast<QStackedWidget *>(page->parentWidget());
        // A tab widget's own pages go through it, so that its tabs follow.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
}

void GiveTabOrder(std::initializer_list<QWidget *> fields)
{
    if (fields.size() == 0)
        return;
    auto *order = new GivenTabOrder(*fields.begin());
    for (QWidget *field : fields)
        order->fields << field;
}

void TabAsTheFormReads(QWidget *window)
{
    QList<QWidget *> fields;
    if (window->layout())
        collectLayout(window->layout(), fields);
    for (const QObject *child : window->findChildren<QObject *>(GivenTabOrder::Name)) {
        const auto *given = dynamic_cast<const GivenTabOrder *>(child);
        if (!given)
            continue;
        qsizetype at = fields.size();
        for (QWidget *field : given->fields)
            if (const qsizetype read = fields.indexOf(field); read >= 0)
                at = std::min(at, read);
        fields.removeIf([given](QWidget *field) { return given->fields.contains(field); });
        for (QWidget *field : given->fields)
            if (field)
                fields.insert(at++, field);
    }
    for (int i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields[i - 1], fields[i]);
}

void InstallFormBehaviour()
{
    static FormBehaviour *behaviour = nullptr;
    if (behaviour)
        return;
    behaviour = new FormBehaviour(qApp);
    qApp->installEventFilter(behaviour);
}

QString WithWidestDigits(const QString &text, const QFontMetrics &metrics)
{
    QChar widest('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    QString widened = text;
    for (QChar &c : widened)
        if (c.isDigit())
            c = widest;
    return widened;
}

void ShowWhole(QLineEdit *field, const QString &text)
{
    field->ensurePolished();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.state |= QStyle::State_Sunken;
    // A line field keeps two pixels either side of its text and one for the cursor.
    const QMargins inner = field->textMargins() + field->contentsMargins();
    const int width = field->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + inner.left() + inner.right();
    const QSize needed =
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, field->sizeHint().height()), field);
    field->setMinimumWidth(std::max(field->minimumWidth(), needed.width()));
}
