#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Report;
class QWidget;

// The print mechanism the document editors share: the staging tables tb_khb
// (one row per page group) and tb_mxb (one row per line) on this PC's file,
// filled from the working lines once the header stamp has named their page
// groups (StampAndPurge), and the report template over them.
//
// The staging is done in SQL on the local file, whose backend is always
// SQLite: a line at a time would take longer than laying the printout out.
// Numbers are formatted there too ("%.2f" rounds the decimal a price was
// typed as: 2.675 to 2.68).

// Lines per page group: the setting strdyhs (280 unless it is a number).
int LinesPerPageGroup();

// The page groups of the working lines in text order of their names, the
// order in which their tb_khb rows are staged ("D_1", "D_10", "D_2" ...).
QStringList PageGroups(const QString &table);

// Empties tb_khb and tb_mxb for the next print.
void EmptyStaging();

// Where a kind's working lines keep what a tb_mxb column prints, where that
// is not the column of the same name: by default ddbh comes from xsdh, ddsl
// from sl, ddje from je. An empty source stages the column empty: '' for a
// text, 0 for a number, NULL for a date.
using StagingSources = QMap<QString, QString>;

// One tb_mxb row per working line, in iid order, numbered 1, 2, 3 ... over
// the whole print: the line's texts, its quantity and days as their shortest
// text, its price with `priceDecimals` decimals, its amount with 2, the
// document date `registered`. Into emptied staging tables only.
void StageLines(const QString &table, const QDateTime &registered, int priceDecimals,
                const StagingSources &sources = {});

// One tb_khb row per page group of the working lines, by `insertSql` with
// these values and the group's name as zdjh.
void StageHeaders(const QString &linesTable, const QString &insertSql, const QVariantMap &values);

// The totals of the working lines as a print shows them: quantity and amount
// with 2 decimals, the amount also as its shortest text, for the capitals.
struct PrintTotals
{
    QString quantity, amount, amountText;
};
PrintTotals PrintedTotals(const QString &table, const QString &quantity = "sl", const QString &amount = "je");

// The own company, from the first row of dd_yfgsmcb; empty texts without one.
struct Company
{
    QString gsmc, gsdh, gsdz;
};
Company OwnCompany();

// The template report/<name> beside the program, prepared over the staging
// tables and shown in the modal preview. A template that cannot be loaded
// has told the operator why; nothing is shown then.
void PreviewReport(Report &report, const QString &templateName, QWidget *owner);
// The template editor on report/<name>.
void DesignReport(Report &report, const QString &templateName, QWidget *owner);
