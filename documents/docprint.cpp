/*
 * Fills the local staging tables from an editor's working lines, or from one receipt, and opens
 * report templates for preview or design. StageDocument fixes the order: the lines are stamped
 * with their page groups, the staging tables emptied, the lines copied, and then one header row is
 * written per group with totals, company and fees. StageReceipt is a separate path with its own
 * transaction. The functions share the datasets of dbhouse, so a helper that sets its SQL on one
 * replaces the statement that was there before.
 */
#include "documents/docprint.h"

#include "core/CommonFuncs.h"
#include "core/Global.h"
#include "core/dbware.h"
#include "documents/doceditor.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace {

QString templateFile(const QString &name)
{
    return ProgramFolder::shippedFile("report/" + name);
}

// A number column as its shortest text ("2", "2.5"), NULL as "0"; a whole
// number, as most quantities and days are, without going through printf.
QString shortText(const QString &column)
{
    // The cast to integer drops the fraction, so the comparison holds for whole numbers only: 2.0
    // equals 2 and prints as "2", while 2.5 differs from 2 and goes through printf as "2.5".
    const QString value = "coalesce(" + column + ",0)";
    return "case when " + value + "=cast(" + value + " as integer) then cast(cast(" + value
           + " as integer) as text) else printf('%.15g'," + value + ") end";
}

// The amounts a document hands its header with, which the templates format
// themselves; the tax rate slz is no amount.
const QStringList HeaderMoney = {"se", "jshjje", "yhje", "yhhje", "hjyskje", "djje"};

}

PrintedAmount PrintAmount(const Decimal &amount)
{
    const Decimal rounded = amount.rounded(2);
    return {rounded.toDouble(), rounded.fixedText(2), AmountInCapitals(rounded.text())};
}

PrintedAmount PrintAmount(double amount)
{
    return PrintAmount(Decimal::fromValue(amount));
}

int LinesPerPageGroup()
{
    bool ok = false;
    // Blanks around the setting are ignored; an empty text or one like "12.5" is no whole number
    // and gives 280.
    const int lines = Settings->strdyhs.trimmed().toInt(&ok);
    return ok ? lines : 280;
}

void StageLines(const QString &table, const QDateTime &registered, int priceDecimals, const StagingSources &sources)
{
    // Per tb_mxb column, the expression over its source column (%1).
    const QString textOf = "coalesce(%1,'')";
    // An expression without %1 is a constant or a bound parameter and reads nothing from the
    // lines. In the others arg() fills every %1, which shortText relies on because it repeats the
    // column; formats such as %.15g are left alone, since no digit directly follows their percent
    // sign.
    const QList<QPair<QString, QString>> staged = {
        {"ddbh", textOf}, {"khbh", textOf}, {"khmc", textOf}, {"khdz", textOf}, {"khpyzjh", textOf},
        {"lxr", textOf}, {"lxdh", textOf}, {"ywy", textOf}, {"spbh", textOf}, {"spmc", textOf},
        {"xhgg", textOf}, {"sppyzjh", textOf}, {"dw", textOf}, {"ddsl", shortText("%1")},
        {"dj", "printf(:price,coalesce(%1,0))"}, {"ddje", "printf('%.2f',coalesce(%1,0))"}, {"czy", textOf},
        {"yjrq", "null"}, {"drq", ":drq"}, {"bzsm", textOf}, {"yjsl", "0"}, {"wjsl", "0"}, {"ddzt", "''"},
        {"jhdj", "coalesce(%1,0)"}, {"zdjh", "%1"}, {"ixh", "0"}, {"scrq", "%1"},
        {"qx", "cast(coalesce(%1,0) as text)"}, {"qxdw", textOf}, {"yxrq", "%1"}, {"ph", textOf},
        {"pzwh", textOf}, {"ts", shortText("%1")}};
    StagingSources source = {{"ddbh", "xsdh"}, {"ddsl", "sl"}, {"ddje", "je"}};
    // Inserting a map replaces equal keys, so a kind's own source wins over the defaults above.
    source.insert(sources);
    QStringList columns, values;
    for (const auto &[column, expression] : staged) {
        columns.append(column);
        // A column without an entry reads the line column of the same name, so spmc becomes
        // coalesce(spmc,''), while ddje reads je. An entry with an empty text is something else:
        // it selects a constant by the shape of the expression.
        const QString from = source.value(column, column);
        if (!expression.contains("%1"))
            values.append(expression);
        else if (from.isEmpty())   // the lines keep nothing for it
            values.append(expression == textOf ? QStringLiteral("''")
                          : expression == "%1" ? QStringLiteral("null")
                                               : QStringLiteral("0"));
        else
            values.append(expression.arg(from));
    }
    DataSet &qinsbd = *dbhouse->qinsbd;
    // The order by decides the order of insertion, which the update below turns into ixh; without
    // it the printed numbering need not follow the lines.
    qinsbd.setSql("insert into tb_mxb(" + columns.join(',') + ") select " + values.join(',') + " from " + table
                  + " order by iid ");
    // Builds the format that printf takes as its first argument: priceDecimals 4 gives "%.4f".
    qinsbd.setParam("price", QString("%.%1f").arg(priceDecimals));
    qinsbd.setParam("drq", registered);
    qinsbd.execute();
    // The emptied table numbers its rows from 1 in the order they came: a
    // running number in the select would hold every row of it in a window.
    qinsbd.setSql("update tb_mxb set ixh=rowid ");
    qinsbd.execute();
}

void StageHeaders(const QString &linesTable, const QString &insertSql, const QVariantMap &values)
{
    DataSet &qinsbd = *dbhouse->qinsbd;
    qinsbd.setSql(insertSql);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        qinsbd.setParam(it.key(), it.value());
    // The values bound above stay in force for every execution and only zdjh changes, so each
    // group repeats the same header. Without working lines there are no groups and no header row
    // is written.
    for (const QString &group : PageGroups(linesTable)) {
        qinsbd.setParam("zdjh", group);
        qinsbd.execute();
    }
}

QStringList PageGroups(const QString &table)
{
    DataSet &qzbd = *dbhouse->qzbd;
    qzbd.setSql("select distinct zdjh from " + table + " order by zdjh ");
    qzbd.open();
    QStringList groups;
    for (qzbd.first(); !qzbd.eof(); qzbd.next())
        groups.append(qzbd.text("zdjh"));
    qzbd.close();
    return groups;
}

// Has to come before StageLines: rows left over would be printed again and would shift the
// numbering taken from rowid.
void EmptyStaging()
{
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql("delete from tb_khb ");
    qupbd.execute();
    qupbd.setSql("delete from tb_mxb ");
    qupbd.execute();
}

Company OwnCompany()
{
    DataSet &qdyy = *dbhouse->qdyy;
    qdyy.setSql("select * from dd_yfgsmcb ");
    qdyy.open();
    Company company{Sql::text(qdyy.text("gsmc")), Sql::text(qdyy.text("gsdh")), Sql::text(qdyy.text("gsdz"))};
    qdyy.close();
    return company;
}

PrintTotals PrintedTotals(const QString &table, const QString &quantity, const QString &amount)
{
    // Adds up the working lines, not the staged texts, which are already rounded. Two lines of
    // 1.004 total 2.008 and print as 2.01, where their staged amounts of 1.00 would give 2.00.
    const QList<Decimal> sums = WorkingSums(table, {quantity, amount});
    const PrintedAmount total = PrintAmount(sums.at(1));
    return {sums.at(0).fixedText(2), total.figures, total.capitals};
}

FeeSummary SummarizeFees(const QString &table)
{
    FeeSummary summary;
    DataSet &fees = *dbhouse->qcxbd;
    fees.setSql("select * from " + table + " order by iid ");
    fees.open();
    for (fees.first(); !fees.eof(); fees.next()) {
        summary.text += fees.text("fymc") + "(" + FloatToStr(fees.number("je")) + ")" + ";";
        // Summed as decimals so that binary remainders do not build up: 0.1 and 0.2 make exactly
        // 0.3.
        summary.total += Decimal::fromStored(fees.number("je"));
    }
    fees.close();
    return summary;
}

void StageDocument(const DocumentKind &kind, const DocumentPrint &print)
{
    // Comes first because both the copied lines and the header rows take their zdjh from this
    // stamp. With 280 lines to a group, 300 lines make two groups. A perGroup of zero or less
    // falls back to the setting.
    StampAndPurge(kind, print.stamp,
                  PageGrouping{Sql::text(print.number), print.perGroup > 0 ? print.perGroup : LinesPerPageGroup()});
    EmptyStaging();
    StageLines(kind.lines.table, print.registered, print.priceDecimals, print.sources);

    const PrintTotals totals = PrintedTotals(kind.lines.table, kind.quantityColumn, kind.amountColumn);
    const Company company = OwnCompany();
    QVariantMap header{{"ddsl", totals.quantity}, {"ddje", totals.amount},
                       {"jedx", Sql::text(totals.capitals)},
                       {"gsmc", company.gsmc}, {"gsdh", company.gsdh}, {"gsdz", company.gsdz}};
    if (kind.fees.exists()) {
        const FeeSummary fees = SummarizeFees(kind.fees.table);
        header.insert({{"qtfysm", fees.text}, {"qtje", PrintAmount(fees.total).value}});
    }
    // Replaces equal keys, so a document can override a shared value such as the company name. It
    // must stay above the rounding loop, which otherwise would miss the document's own amounts.
    header.insert(print.header);
    for (const QString &money : HeaderMoney)
        if (const auto value = header.find(money); value != header.end())
            *value = PrintAmount(value->toDouble()).value;
    // The totals are those of the whole document, repeated in each group's row, not subtotals per
    // group.
    StageHeaders(kind.lines.table, print.headerSql, header);
}

void StageReceipt(const ReceiptPrint &receipt)
{
    using Sql::text;
    Transaction transaction(dbhouse->adobd);
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql("delete from x_hkdyb  ");
    qupbd.execute();
    DataSet &qinsbd = *dbhouse->qinsbd;
    qinsbd.setSql("insert into x_hkdyb(drq,dwmc,skfs,je,jedx,zy,czy,cn,djh,qje,hje,sffy,fydj,khbh)"
                  " values(:drq,:dwmc,:skfs,:je,:jedx,:zy,:czy,:cn,:djh,:qje,:hje,:sffy,:fydj,:khbh)");
    qinsbd.setParam("drq", text(receipt.date));
    qinsbd.setParam("dwmc", text(receipt.payer));
    qinsbd.setParam("skfs", text(receipt.method));
    const PrintedAmount amount = PrintAmount(receipt.amount);
    qinsbd.setParam("je", amount.value);
    qinsbd.setParam("jedx", text(amount.capitals));
    qinsbd.setParam("zy", text(receipt.summary));
    qinsbd.setParam("czy", text(CurrentUserName));
    qinsbd.setParam("cn", QString(""));
    qinsbd.setParam("djh", text(receipt.number));
    qinsbd.setParam("qje", PrintAmount(receipt.before).value);
    qinsbd.setParam("hje", PrintAmount(receipt.after).value);
    qinsbd.setParam("sffy", text(receipt.member));
    qinsbd.setParam("fydj", text(receipt.grade));
    qinsbd.setParam("khbh", text(receipt.customer));
    qinsbd.execute();
    transaction.commit();
}

void PreviewReport(Report &report, const QString &templateName, QWidget *owner)
{
    // Closed before the template loads, so that these datasets hold no rows read before the latest
    // staging.
    dbhouse->qkh->close();
    dbhouse->qdd->close();
    dbhouse->qkdst2->close();
    if (report.loadFromFile(templateFile(templateName)))
        report.showPreview(owner);
}

void DesignReport(Report &report, const QString &templateName, QWidget *owner)
{
    // A template is edited in the program folder, never where the program ships it.
    ProgramFolder::completeShipped("report");
    report.design(ProgramFolder::file("report/" + templateName), owner);
}
