#pragma once

// The document framework's filter fields (dates, party, remark, number) as
// the document lists and the pickers of stored documents show them. A kind
// chooses the fields through DocumentFilterOptions and reads the values back
// as bound parameters; it never builds SQL from what the operator typed.

#include "masterdata/masterlookup.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DataSet;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Which filter fields a search shows, and how they behave.
struct DocumentFilterOptions
{
    QString dateCaption = QStringLiteral("登记日期从");
    bool party = true;              // Edit4 and its search
    bool dates = true;              // Edit2, Edit3 and their pickers
    bool remark = true;             // Edit5
    bool number = true;             // Edit1
    // An empty date is refused like a malformed one instead of leaving
    // its end of the range open.
    bool requiredDates = false;
    // A date picked for Edit3 moves the focus on to the number Edit1.
    bool numberAfterDates = false;
    // The letters the numbers looked for begin with ("CK"): Edit1 is wide
    // enough for a whole number of the kind.
    QString numberPrefix;
};

// The filter fields of a search for stored documents, as the document lists
// and the reservation picker show them: the dates "登记日期从" Edit2 and "到"
// Edit3 with their date pickers, the party Edit4 with its search, the remark
// Edit5 and the number Edit1. Each ">>>" is shown while its field has the
// focus and hidden after use. A field the options leave out stays null.
struct DocumentFilter
{
    using Options = DocumentFilterOptions;

    QLineEdit *Edit2 = nullptr;     // 登记日期从
    QPushButton *BitBtn2 = nullptr; // >>> date picker
    QLineEdit *Edit3 = nullptr;     // 到
    QPushButton *BitBtn3 = nullptr; // >>> date picker
    QLineEdit *Edit4 = nullptr;     // the party
    QPushButton *BitBtn4 = nullptr; // >>> party search; none without a lookup
    QLineEdit *Edit5 = nullptr;     // 备注
    QLineEdit *Edit1 = nullptr;     // the number

    // The party's ">>>": a search-first pick whose `take` reads the chosen row.
    using PartyLookup = std::function<LookupOutcome(const QString &text, QWidget *owner,
                                                    const std::function<void(const DataSet &)> &take)>;

    // Creates the fields in `box`, in the focus order: the dates, the party,
    // the remark, the number. The party search writes the chosen row's
    // `partyName` into Edit4 and leaves the query to the caller; without
    // `lookUpParty` the party is a search text alone, with no ">>>".
    void createFilter(QWidget *box, const PartyLookup &lookUpParty, const QString &partyName,
                      const Options &options = {});

    // Lays the fields out in two rows from `row` of `grid`: the party and the
    // dates, then the number and the remark.
    void placeFilter(QGridLayout *grid, int row, const QString &partyLabel, const QString &numberLabel) const;

    // Adds the conditions of the filled fields to a query of headers: the
    // dates, the remark and the number, each matched anywhere. Texts are
    // used as typed. Throws AppError for a date that is none.
    void restrictQuery(DataSet &headers, const QString &numberField) const;

    Options filterOptions;
};

// A date bound of a query: the text read as a date, a date alone standing
// for the start of the day, or for its end when `endOfDay`, so that the last
// day counts whatever the time stored. Throws AppError for a text that is no date.
QDateTime DateBound(const QString &text, bool endOfDay);
