/*
 * Builds the search fields of a document list, lays them out in a grid and turns what they hold
 * into conditions on a header query. createFilter has to run first, because it stores the options
 * and makes the widgets; placeFilter and restrictQuery then read a null field pointer as a field
 * the kind left out. The button handlers work on a copy of the struct, and DateBound supplies both
 * ends of the date range.
 */
#include "documents/docfilter.h"

#include "core/CommonFuncs.h"
#include "core/Pickdate.h"
#include "masterdata/command.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/fieldbutton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QDateTime DateBound(const QString &text, bool endOfDay)
{
    QDateTime moment = Sql::toDateTime(text);
    if (!moment.isValid())
        throw AppError(QStringLiteral("“%1”不是有效的日期，格式如：2028-09-01").arg(Quoted(text)));
    // A text without a colon carries no time, so as an upper bound 2028-09-01 becomes 2028-09-01
    // 23:59:59, while 2028-09-01 08:30 keeps its 08:30.
    if (endOfDay && !text.contains(':'))
        moment.setTime(QTime(23, 59, 59));
    return moment;
}

void DocumentFilter::createFilter(QWidget *box, const PartyLookup &lookUpParty, const QString &partyName,
                                  const Options &options)
{
    filterOptions = options;
    auto edit = [box](const char *name) {
        auto *field = new QLineEdit(box);
        field->setObjectName(name);
        return field;
    };
    auto picker = [box](const char *name) {
        auto *button = new QPushButton(">>>", box);
        button->setObjectName(name);
        button->setAutoDefault(false);
        button->hide();
        return button;
    };
    if (options.dates) {
        Edit2 = edit("Edit2");
        BitBtn2 = picker("BitBtn2");
        Edit3 = edit("Edit3");
        BitBtn3 = picker("BitBtn3");
        ShowButtonWhileFocused(Edit2, BitBtn2);
        ShowButtonWhileFocused(Edit3, BitBtn3);
    }
    if (options.party) {
        Edit4 = edit("Edit4");
        if (lookUpParty) {
            BitBtn4 = picker("BitBtn4");
            ShowButtonWhileFocused(Edit4, BitBtn4);
        }
    }
    if (options.remark)
        Edit5 = edit("Edit5");
    if (options.number) {
        Edit1 = edit("Edit1");
        if (!options.numberPrefix.isEmpty())
            ShowDocNosWhole(Edit1, options.numberPrefix, 4);
    }

    // The handlers capture this copy of the pointers, so they do not depend on how long the struct
    // itself lives. Every field must be assigned above this line; a later assignment would not
    // reach them.
    const DocumentFilter f = *this;
    if (options.dates) {
        const auto pickDate = [box](QLineEdit *field, QPushButton *button, QLineEdit *next) {
            if (PickDate(field, box->window()))
                next->setFocus();
            button->hide();
        };
        // When the options ask for the number field but leave it uncreated, the focus stays on
        // Edit3 after its own pick.
        QLineEdit *afterDates = options.numberAfterDates && f.Edit1 ? f.Edit1 : f.Edit3;
        QObject::connect(f.BitBtn2, &QPushButton::clicked, box,
                         [f, pickDate] { pickDate(f.Edit2, f.BitBtn2, f.Edit3); });
        QObject::connect(f.BitBtn3, &QPushButton::clicked, box,
                         [f, pickDate, afterDates] { pickDate(f.Edit3, f.BitBtn3, afterDates); });
    }
    // The button exists only when a lookup was given, so lookUpParty can be called here without a
    // further test.
    if (f.BitBtn4) {
        QObject::connect(f.BitBtn4, &QPushButton::clicked, box, [f, box, lookUpParty, partyName] {
            RunCommand(box->window(), [&] {
                const LookupOutcome outcome = lookUpParty(f.Edit4->text(), box->window(), [&](const DataSet &row) {
                    f.Edit4->setText(row.text(partyName));
                });
                if (outcome != LookupOutcome::NotTaken && f.Edit2)
                    f.Edit2->setFocus();
            });
            f.BitBtn4->hide();
        });
    }
}

void DocumentFilter::placeFilter(QGridLayout *grid, int row, const QString &partyLabel, const QString &numberLabel) const
{
    const auto field = [grid](int row, int column, const QString &caption, QWidget *edit, QWidget *picker) {
        if (!edit)
            return;
        grid->addWidget(new QLabel(caption, edit->parentWidget()), row, column, Qt::AlignRight);
        auto *line = new QHBoxLayout;
        line->addWidget(edit, 1);
        if (picker)
            line->addWidget(picker);
        grid->addLayout(line, row, column + 1);
    };
    field(row, 0, partyLabel, Edit4, BitBtn4);
    field(row, 2, filterOptions.dateCaption, Edit2, BitBtn2);
    field(row, 4, QStringLiteral("到"), Edit3, BitBtn3);
    // This second row leaves columns 4 and 5 free; DocumentList puts its warehouse box in those
    // columns.
    field(row + 1, 0, numberLabel, Edit1, nullptr);
    field(row + 1, 2, QStringLiteral("备注"), Edit5, nullptr);
}

// Each condition starts with "and", so the query must already have a where clause. The party in
// Edit4 is not applied here; the caller has to add that condition.
void DocumentFilter::restrictQuery(DataSet &headers, const QString &numberField) const
{
    if (Edit2 && (filterOptions.requiredDates || !Edit2->text().isEmpty())) {
        headers.addSql(" and drq>= :rq0 ");
        headers.setParam("rq0", DateBound(Edit2->text(), false));
    }
    if (Edit3 && (filterOptions.requiredDates || !Edit3->text().isEmpty())) {
        headers.addSql(" and drq<= :rq1 ");
        headers.setParam("rq1", DateBound(Edit3->text(), true));
    }
    if (Edit5 && !Edit5->text().isEmpty()) {
        headers.addSql(" and bzsm like :bzsm ");
        headers.setParam("bzsm", "%" + Edit5->text() + "%");
    }
    if (Edit1 && !Edit1->text().isEmpty()) {
        // numberField serves as column name and as parameter name, so it must be a plain column
        // name from the program, without a table prefix.
        headers.addSql(" and " + numberField + " like :" + numberField + " ");
        headers.setParam(numberField, "%" + Edit1->text() + "%");
    }
}
