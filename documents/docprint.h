#pragma once

// The document framework's printouts: the editors stage the open document
// into the local tables tb_khb/tb_mxb and a report template lays them out.
// A kind gives a DocumentPrint (the stamp of its lines, the statement of its
// tb_khb row and its values, StagingSources where its lines keep a printed
// column under another name) and its template's file name; the stock-in
// editor, stock/xzrk.cpp, is the smallest kind to copy.

#include "platform/base/numbertext.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct DocumentKind;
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
// typed as: 2.675 to 2.68). Every amount and total a printout shows is the
// decimal it was stored or typed as (a total the exact sum of them), rounded
// once to 2 decimals, halves away from zero: a template formatting the
// binary double again would print 2.675 as 2.67 beside a total that took it
// as 2.68.

// An amount as a printout shows it: rounded once to 2 decimals, halves away
// from zero, as figures with 2 decimals and in capitals, both of that one
// value (234.565 prints 234.57 and 贰佰叁拾肆元伍角柒分); `value` is that
// rounded amount, which a template's "0.00" cannot round otherwise.
struct PrintedAmount
{
    double value = 0;
    QString figures;
    QString capitals;
};
PrintedAmount PrintAmount(const Decimal &amount);
// A stored or typed amount, read as the decimal of at most 4 decimals it holds.
PrintedAmount PrintAmount(double amount);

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

// The totals of the working lines as a print shows them: their exact sums,
// quantity and amount with 2 decimals, the amount as PrintAmount gives it,
// in figures and capitals.
struct PrintTotals
{
    QString quantity, amount, capitals;
};
PrintTotals PrintedTotals(const QString &table, const QString &quantity = "sl", const QString &amount = "je");

// The fees of a working table as a printout names them: "name(amount);" for
// each fee in iid order, the amount as its shortest text ("运费(100);清洗费(20.5);"),
// and their sum.
struct FeeSummary
{
    QString text;
    Decimal total;
};
FeeSummary SummarizeFees(const QString &table);

// A document printed from the working copy of its editor, every value
// already checked and converted.
struct DocumentPrint
{
    // Stamped into every line kept; each line's page group goes into zdjh.
    QList<QPair<QString, QVariant>> stamp;
    QString number;             // names the page groups: number + "_" + n
    QDateTime registered;       // drq of every staged line
    int priceDecimals = 2;
    StagingSources sources;     // where the kind's lines keep what tb_mxb prints
    QString headerSql;          // inserts one tb_khb row, taking zdjh
    QVariantMap header;         // its values of the document's own, over those every printout shares
    int perGroup = 0;           // lines per page group; LinesPerPageGroup() when 0
};
// Stages the working copy of a document of `kind` for its printout, in the
// caller's transaction on the local file: the blank rows purged, the lines
// stamped and cut into page groups, tb_mxb filled from them, and one tb_khb
// row per group by `print.headerSql`, with the document's own values and
// what every printout shares unless the document gives it: the totals of
// the kind's lines (ddsl, ddje; jedx spells the line total, fees and tax not in it),
// the own company (gsmc, gsdh, gsdz) and, when the kind has fees, their
// summary (qtfysm, qtje: their exact sum). That and the document's own
// amounts (se, jshjje, yhje, yhhje, hjyskje, djje) are staged as PrintAmount
// rounds them. The grids' datasets still hold the rows from before: the
// caller reopens them, or rolls back.
void StageDocument(const DocumentKind &kind, const DocumentPrint &print);

// One receipt or deposit slip for its printout: the one row of x_hkdyb, which
// the receipt templates (stpt.rmf, stpt2.rmf) read through qkdst2_s. The
// deposit receipt of a reservation and the receipts of the receivables fill
// it alike; every value is checked and converted by the caller.
struct ReceiptPrint
{
    QString date;               // drq: the date as the document shows it
    QString payer;              // dwmc: the customer's name
    QString customer;           // khbh
    QString number;             // djh: the document or receipt number
    double amount = 0;          // as typed or stored; je and jedx print it as PrintAmount rounds it
    QString summary;            // zy
    QString method;             // skfs
    QString member;             // sffy, "是" or "否"
    QString grade;              // fydj
    double before = 0;          // qje: a member's balance before, printed as PrintAmount rounds it
    double after = 0;           // hje: and after, the same
};
// Replaces the staged receipt by this one, in one transaction on the local
// file: a failure leaves the one staged before. The operator (czy) is the one
// logged in; cn stays empty. Then PreviewReport shows it:
//     StageReceipt({.date = Edit1->text(), .payer = Edit3->text(), ..., .summary = "产品预定租赁定金"});
//     PreviewReport(report, "stpt2.rmf", this);
void StageReceipt(const ReceiptPrint &receipt);

// The own company, from the first row of dd_yfgsmcb; empty texts without one.
struct Company
{
    QString gsmc, gsdh, gsdz;
};
Company OwnCompany();

// The template report/<name> beside the program, prepared over the staging
// tables (documents and receipts) and shown in the modal preview. A template that cannot be loaded
// has told the operator why; nothing is shown then.
void PreviewReport(Report &report, const QString &templateName, QWidget *owner);
// The template editor on report/<name>.
void DesignReport(Report &report, const QString &templateName, QWidget *owner);
