/*
 * Names the page groups of a document's working lines and shows or edits the report built from
 * them. NumberPageGroups writes a group name into zdjh of each line and PageGroups reads the
 * distinct names back, so the numbering has to run first. Each query sets its own statement on a
 * dataset of the data module, so a caller must not keep rows open in qupbd, qcxbd, qzbd or qdyy
 * across a call.
 */
#include "slips/docprint.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "slips/doceditor.h"

namespace {

QString templateFile(const QString &name)
{
    return ProgramFolder::file("report/" + name);
}

}

int LinesPerPageGroup()
{
    bool ok = false;
    const int lines = Settings->strdyhs.trimmed().toInt(&ok);
    return ok ? lines : 280;
}

// With perGroup 2, three lines of document D get D_1, D_1 and D_2. The group advances after a full
// one, so the next line opens it and no empty group is left. A perGroup of 0 or less gives each
// line its own group.
void NumberPageGroups(const WorkingTable &lines, const QString &numberColumn, int perGroup)
{
    DataSet &qupbd = *dbhouse->qupbd;
    qupbd.setSql("update " + lines.table + " set zdjh= :zdjh ");
    qupbd.setParam("zdjh", QString(""));
    qupbd.execute();
    DataSet &rows = *dbhouse->qcxbd;
    rows.setSql("select iid," + numberColumn + " from " + lines.table + " order by iid ");
    rows.open();
    // The lines are walked in qcxbd because qupbd is executed inside the loop.
    qupbd.setSql("update " + lines.table + " set zdjh= :zdjh where iid= :iid ");
    int count = 0;
    int group = 1;
    for (rows.first(); !rows.eof(); rows.next()) {
        ++count;
        qupbd.setParam("zdjh", rows.text(numberColumn) + "_" + QString::number(group));
        qupbd.setParam("iid", rows.integer("iid"));
        qupbd.execute();
        if (count >= perGroup) {
            count = 0;
            ++group;
        }
    }
    rows.close();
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

QString Decimals(double value, int decimals)
{
    // -0.0 would print as "-0.00".
    return QString::number(value == 0 ? 0.0 : value, 'f', decimals);
}

void PreviewReport(Report &report, const QString &templateName, QWidget *owner)
{
    dbhouse->qkh->close();
    dbhouse->qdd->close();
    if (report.loadFromFile(templateFile(templateName)))
        report.showPreview(owner);
}

void DesignReport(Report &report, const QString &templateName, QWidget *owner)
{
    report.design(templateFile(templateName), owner);
}
