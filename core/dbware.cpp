/*
 * Builds the data module: named datasets on two connections, adoconn for the shared database and
 * adobd for this PC's working file. The constructor also sets fixed statements, master links,
 * report links and the event hooks. Before a line is posted its amount is computed, and after a
 * post or delete the working tables are summed and the totals handed to the editor that registered
 * for them. WorkingSums reaches the module through the global dbhouse, which must be set first.
 */
#include "core/dbware.h"

#include "core/CommonFuncs.h"
#include "core/initdb.h"
#include "core/kcb.h"
#include "platform/base/programfolder.h"
#include "platform/report/datasetsource.h"
#include "platform/ui/dialogs.h"

#include <QTimer>

#include "platform/base/numbertext.h"

Tdbhouse *dbhouse = nullptr;

QString CurrentUserCode = "admin";
QString CurrentUserPassword;
QString CurrentUserId = "001";
QString CurrentUserName;
QString MainWarehouse;
bool LoggedIn = false;
// Chooses both the editor and the pair of working tables in pushDocumentTotals, so it must match
// the editor that is open.
bool EditingReservation = false;
// With 1, posting a line of qckmxcx fills in its compensation; other values leave the line alone.
int CompensationMode = 0;
QString SelectedDocNo;
QString SelectedMasterKey;
QString SelectedCategory;
int SelectedRechargeId = 0;
int FormTopPos = 0;
int FormLeftPos = 0;

QString FloatToStr(double value)
{
    return NumberToText(value);
}

std::optional<double> StrToFloat(const QString &text)
{
    return ParseNumber(text);
}

// Sums several columns in one statement and returns them in the order given: sl and je become
// expr1001 and expr1002. There is no condition, so every row of the table counts. The names become
// part of the statement text, and at least one column is needed. An earlier result in qsumbd is
// lost.
QList<Decimal> WorkingSums(const QString &table, const QStringList &columns)
{
    DataSet &qsumbd = *dbhouse->qsumbd;
    qsumbd.close();
    QStringList sums;
    for (const QString &column : columns)
        sums.append(Sql::exactSum(column) + QString(" as expr%1").arg(1001 + sums.size()));
    qsumbd.setSql("select " + sums.join(',') + " from " + table + " ");
    qsumbd.open();
    QList<Decimal> totals;
    for (int i = 0; i < int(columns.size()); ++i)
        totals.append(Sql::sumOf(qsumbd.value(QString("expr%1").arg(1001 + i))));
    qsumbd.close();
    return totals;
}

// Leaves out the time at exactly midnight, so a plain date stays a plain date. Seven and a half
// minutes past nine adds " 9:07:30", the hour without a leading zero; an invalid moment gives an
// empty text.
QString DateTimeToStr(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const QString date = moment.date().toString(QStringLiteral("yyyy-MM-dd"));
    return moment.time() == QTime(0, 0) ? date : date + moment.time().toString(QStringLiteral(" H:mm:ss"));
}

// The where clause turns the cross join into a match on spbh, so a stock row without its product
// is not listed. The text ends inside that clause, so a further condition can be added with "and".
// expr1001 is quantity times jhdj.
const char *const Tdbhouse::StockViewSql =
    "select dd_spmcb.lb,dd_kcb.iid,dd_kcb.ckmc,dd_spmcb.spbh,dd_spmcb.jhdj,dd_spmcb.spmc,"
    "dd_spmcb.xhgg,dd_spmcb.dw,dd_kcb.kcsl, (dd_kcb.kcsl*dd_spmcb.jhdj) as expr1001 ,dd_kcb.kczt,"
    "dd_kcb.sx,dd_kcb.xx  ,dd_kcb.scrq,dd_kcb.yxrq,dd_kcb.ph,dd_spmcb.pzwh,dd_spmcb.cd   "
    "from dd_spmcb cross join dd_kcb where   dd_spmcb.spbh=dd_kcb.spbh ";

// For tables that all PCs use.
DataSet *Tdbhouse::shared(const char *name)
{
    return new DataSet(QString::fromLatin1(name), &adoconn, this);
}

// For the working tables in this PC's own file.
DataSet *Tdbhouse::local(const char *name)
{
    return new DataSet(QString::fromLatin1(name), &adobd, this);
}

Tdbhouse::Tdbhouse(QObject *parent)
    : QObject(parent)
{
    qin = shared("qin"); qup = shared("qup"); qcx = shared("qcx"); qy = shared("qy");
    q1 = shared("q1"); qsum = shared("qsum"); qdel = shared("qdel"); qins = shared("qins");
    qsj = shared("qsj"); qlsh = shared("qlsh"); qdyy = shared("qdyy");
    qkhcx = shared("qkhcx"); qgyscx = shared("qgyscx"); qspcx = shared("qspcx"); qdckc = shared("qdckc");
    qddhzcx = shared("qddhzcx"); qddmxcx = shared("qddmxcx"); qckhzcx = shared("qckhzcx");
    qckmxcx = shared("qckmxcx"); qqt = shared("qqt"); qddwjcx = shared("qddwjcx");
    qckhzcx2 = shared("qckhzcx2"); qdqcx = shared("qdqcx"); qyddqcx = shared("qyddqcx");
    qywycx = shared("qywycx"); qkcr = shared("qkcr"); qbj = shared("qbj"); qckcx = shared("qckcx");
    qrkhzcx = shared("qrkhzcx"); qrkmxcx = shared("qrkmxcx"); qdbhzcx = shared("qdbhzcx");
    qdbmxcx = shared("qdbmxcx"); qpdcx = shared("qpdcx"); qdcsp = shared("qdcsp");
    qhkmxcx = shared("qhkmxcx"); qcwzy = shared("qcwzy"); qfyczcx = shared("qfyczcx"); qty = shared("qty");
    qjkh = shared("qjkh"); qjsf = shared("qjsf"); qyg = shared("qyg"); qjgg = shared("qjgg"); qnr = shared("qnr");
    userk = shared("userk"); pub = shared("pub"); quserk = shared("quserk"); funk = shared("funk");
    subfunk = shared("subfunk"); yhgrant = shared("yhgrant"); cx = shared("cx"); qed = shared("qed");

    qckbd = local("qckbd"); qqtls = local("qqtls"); qrkbd = local("qrkbd"); qddbd = local("qddbd");
    qdbbd = local("qdbbd"); qsumbd = local("qsumbd"); qupbd = local("qupbd"); qinsbd = local("qinsbd");
    qcxbd = local("qcxbd"); qzbd = local("qzbd"); qsjbd = local("qsjbd");
    qkh = local("qkh"); qdd = local("qdd"); qkdst2 = local("qkdst2");

    // Datasets with fixed text.
    qkcr->setSql(StockViewSql);
    // The statement joins two tables, so edits need to be told which one to write to.
    qkcr->setUpdateTable("dd_kcb");
    // Has no column in the statement; qkcrCalcFields supplies its value.
    qkcr->addCalculatedField("kczt2", Schema::Kind::Text);
    quserk->setSql("select * from userk");
    subfunk->setSql("select * from scd");
    // Ties the rows to the current row of funk by equal ownerename.
    subfunk->setMaster(funk, "ownerename", "ownerename");
    subfunk->setOrder({"ownerename"});
    qkh->setSql("select * from tb_khb");
    qdd->setSql("select * from tb_mxb");
    // Ties the rows to the current row of qkh by equal zdjh; the order below then sorts them by
    // ixh within one document.
    qdd->setMaster(qkh, "zdjh", "zdjh");
    qdd->setOrder({"zdjh", "ixh"});
    qkdst2->setSql("select * from x_hkdyb");
    // Ticks belong to the window of this PC: another PC's query or pick never
    // clears them, and ticking writes nothing to the shared tables.
    for (DataSet *ticked : {qckhzcx, qbj})
        ticked->setLocalFields({"sfxz"});

    // The only way report templates reach the print staging tables.
    ReportLinks::global().add("qkhdb_s", std::make_shared<DataSetSource>(*qkh));
    ReportLinks::global().add("qdddb_s", std::make_shared<DataSetSource>(*qdd));
    ReportLinks::global().add("qkdst2_s", std::make_shared<DataSetSource>(*qkdst2));

    // The working file vanished or broke while the program ran: it is made
    // again at its next use, and the operator told once the command is done,
    // unless the start tells it first, before the login.
    adobd.setRecovery(
        [this](Connection &local) {
            // The connection may have no file name yet; the usual place of the working file is
            // used then.
            const QString fileName = local.database().databaseName();
            RemakeLocalFile(local, fileName.isEmpty() ? ProgramFolder::file("dat/djdb.mdb") : fileName);
            noteLocalFileRemade();
            // A zero timer fires when control is back in the event loop. With this module as its
            // context, the call is dropped if the module is destroyed first.
            QTimer::singleShot(0, this, [this] { tellLocalFileRemade(); });
        },
        true);

    // The hooks hold this module's pointer, so they must not run after it is gone.
    qckbd->beforePost = [this](DataSet &d) { qckbdBeforePost(d); };
    qckbd->afterPost = [this](DataSet &d) { qckbdAfterPost(d); };
    qckbd->afterDelete = [this](DataSet &d) { qckbdAfterDelete(d); };
    qqtls->afterPost = [this](DataSet &d) { qqtlsAfterPost(d); };
    qqtls->afterDelete = [this](DataSet &d) { qqtlsAfterDelete(d); };
    qrkbd->beforePost = [this](DataSet &d) { qrkbdBeforePost(d); };
    qrkbd->afterPost = [this](DataSet &d) { qrkbdAfterPost(d); };
    qkcr->calcFields = [this](DataSet &d) { qkcrCalcFields(d); };
    qckmxcx->beforePost = [this](DataSet &d) { qckmxcxBeforePost(d); };
}

void Tdbhouse::tellLocalFileRemade(QWidget *parent)
{
    if (!m_localFileRemadeNoteDue)
        return;
    // Cleared before the box opens: the queued call from the recovery may run while the box is
    // waiting, and would show the same note again.
    m_localFileRemadeNoteDue = false;
    Dialogs::message(LocalFileRemadeNote(), parent);
}

// The report links are global and their sources were built on this module's datasets, so they have
// to go before the datasets do.
Tdbhouse::~Tdbhouse()
{
    for (const char *link : {"qkhdb_s", "qdddb_s", "qkdst2_s"})
        ReportLinks::global().remove(link);
}

// Sets the amount before the row is written, so the sum taken after the post includes it. A
// quantity of 3 at 1.234 with ts 2 gives 7.404, stored as 7.40.
void Tdbhouse::qckbdBeforePost(DataSet &line)
{
    line.setValue("je", RoundDecimals(2, line.number("sl") * line.number("dj") * line.number("ts")));
}

// As for qckbd but without ts: 7 at 1.234 gives 8.638, stored as 8.64.
void Tdbhouse::qrkbdBeforePost(DataSet &line)
{
    line.setValue("je", RoundDecimals(2, line.number("sl") * line.number("dj")));
}

// The slip editor and the reservation editor share the line and fee datasets;
// the flag names the one that is open and receives the totals.
void Tdbhouse::pushDocumentTotals()
{
    const DocumentEditor &editor = EditingReservation ? m_reservationEditor : m_slipEditor;
    // With no editor registered for this mode, no sums are run.
    if (!editor.setTotal)
        return;
    // The sums cover the whole working table, so rows left from another document would count as
    // well. They stay Decimal until they become text, so no binary rounding creeps into the total.
    const Decimal lines = WorkingSums(EditingReservation ? "dd_ckmxblsdd" : "dd_ckmxbls", {"je"}).first();
    const Decimal fees = WorkingSums(EditingReservation ? "x_qtfylsbdd" : "x_qtfylsb", {"je"}).first();
    // Optional: an editor may take the total alone. Lines of 120.50 and fees of 9.50 are shown as
    // 120.50 here and passed on as 130.00 in total.
    if (editor.showLineAmounts)
        editor.showLineAmounts(lines.text());
    editor.setTotal((lines + fees).text());
}

void Tdbhouse::qckbdAfterPost(DataSet &)
{
    pushDocumentTotals();
}

void Tdbhouse::qckbdAfterDelete(DataSet &)
{
    pushDocumentTotals();
}

void Tdbhouse::qqtlsAfterPost(DataSet &)
{
    pushDocumentTotals();
}

void Tdbhouse::qqtlsAfterDelete(DataSet &)
{
    pushDocumentTotals();
}

// The editor receives the quantity first and the amount second, following the order of the column
// list. Without a registered editor nothing is summed.
void Tdbhouse::qrkbdAfterPost(DataSet &)
{
    if (!m_stockInEditor)
        return;
    const QList<Decimal> totals = WorkingSums("dd_rkmxbls", {"sl", "je"});
    m_stockInEditor(totals.at(0).text(), totals.at(1).text());
}

// Derives the status from the quantity and the two limits of the same row, so it follows them when
// they change.
void Tdbhouse::qkcrCalcFields(DataSet &stock)
{
    stock.setValue("kczt2", StockRows::CalculatedStatus(stock.number("kcsl"), stock.number("sx"), stock.number("xx")));
}

// In the ended-status window, posting a line prices the goods not given back.
void Tdbhouse::qckmxcxBeforePost(DataSet &line)
{
    if (CompensationMode != 1)
        return;
    // q1 is a general dataset of the module; whatever it held before is lost when a line is posted
    // in this mode.
    q1->close();
    q1->setSql("select * from dd_spmcb where spbh= :spbh ");
    q1->setParam("spbh", line.text("spbh"));
    q1->open();
    // A product missing from dd_spmcb costs 0, so the line's compensation becomes 0 and the post
    // still goes on.
    const double cost = q1->isEmpty() ? 0 : q1->number("jhdj");
    q1->close();
    try {
        line.setValue("sfsg", QStringLiteral("是"));
        // With 10 out, 7 given back and a cost of 5, the amount is 15.
        line.setValue("sfje", (line.number("sl") - line.number("ghsl")) * cost);
    } catch (const std::exception &) {
        // A line without these columns is posted as it is.
    }
}
