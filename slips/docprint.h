#pragma once

#include <QString>
#include <QStringList>

class Report;
class QWidget;
struct WorkingTable;

// The print mechanism the document editors share: the working lines cut into
// page groups, the staging tables tb_khb (one row per page group) and tb_mxb
// (one row per line) on this PC's file, and the report template over them.

// Lines per page group: the setting strdyhs (280 unless it is a number).
int LinesPerPageGroup();

// Names the page group of every working line in iid order: the line's
// document number (its column numberColumn) + "_" + n, `perGroup` lines to a
// group; with 1 or less each line is a group of its own. The grid's dataset
// is left for the caller to reopen.
void NumberPageGroups(const WorkingTable &lines, const QString &numberColumn, int perGroup);

// The page groups of the working lines in text order of their names, the
// order in which their tb_khb rows are staged ("D_1", "D_10", "D_2" ...).
QStringList PageGroups(const QString &table);

// Empties tb_khb and tb_mxb for the next print.
void EmptyStaging();

// The own company, from the first row of dd_yfgsmcb; empty texts without one.
struct Company
{
    QString gsmc, gsdh, gsdz;
};
Company OwnCompany();

// A number with exactly `decimals` decimals, as the staging tables hold
// prices and amounts ("12.50"); quantities are staged as FloatToStr writes them.
QString Decimals(double value, int decimals);

// The template report/<name> beside the program, prepared over the staging
// tables and shown in the modal preview. A template that cannot be loaded
// has told the operator why; nothing is shown then.
void PreviewReport(Report &report, const QString &templateName, QWidget *owner);
// The template editor on report/<name>.
void DesignReport(Report &report, const QString &templateName, QWidget *owner);
