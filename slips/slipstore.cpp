/*
 * Stores and deletes slips in the shared database, keeping stock, member balances, receipts and
 * reservations in step. StoreSlip and DeleteSlip both run through a DocumentStore configured by
 * slipKind, whose callbacks refuse the operation or reverse what the stored slip did. For a save,
 * store then writes the new rows under the number the document store hands it. RecomputeSlipPaid
 * works out the paid and unpaid amounts, both within a save and for other callers that hold a
 * transaction.
 */
#include "slips/slipstore.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "core/memberbalance.h"
#include "documents/docstore.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
const QString Wholesale = QStringLiteral("批发");

// Values are bound by name, so a column added here also needs a key of that name in each line's
// map.
const char *const InsertLine =
    "insert into dd_ckmxb(ddbh,xsdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je "
    " ,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,skfs,xslx,yxrq,ph,pzwh,ckmc,ts,sfwc,jszt,sffy,fydj,yddjh)"
    " values(:ddbh,:xsdh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:dj,:je"
    ",:czy,:drq,:bzsm,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:skfs,:xslx,:yxrq,:ph,:pzwh,:ckmc,:ts,:sfwc,:jszt,"
    ":sffy,:fydj,:yddjh )";

const char *const InsertHeader =
    "insert into dd_ckhzb(ddbh,xsdh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,sl,je,drq,czy,bzsm,htbh,llje,ddzt,skfs,xslx,"
    "jf,ckmc "
    ",xmmc,xmdz,xmfzr,xmfzrdh,ts,zllb,slz,se,jshjje,sfwc,jszt,dzje,ksrq,jsrq,djje,sffy,fydj,zk,yhje,yhhje,hjyskje,"
    "yddjh,fyye)"
    " values(:ddbh,:xsdh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:sl,:je,:drq,:czy,:bzsm,:htbh,:llje,:ddzt,:skfs,"
    ":xslx,:jf,:ckmc  "
    ",:xmmc,:xmdz,:xmfzr,:xmfzrdh,:ts,:zllb,:slz,:se,:jshjje,:sfwc,:jszt,:dzje,:ksrq,:jsrq,:djje,:sffy,:fydj,:zk,"
    ":yhje,:yhhje,:hjyskje,:yddjh,:fyye)";

// Gives the stock of the stored lines back, each at its own warehouse.
void giveStockBack(Connection &db, const StoredHeader &stored)
{
    AddStockOfStoredLines(db, "dd_ckmxb", "xsdh", stored.number, 1);
}

// A member's receipt drew on the balance; deleting the slip gives that back.
// The reservation taken over is open again.
void undoReceiptsAndReservation(Connection &db, const StoredHeader &stored)
{
    // Only receipts marked sffy "是" are returned to a balance. They are read from dd_hkb, so this
    // has to run while those rows still exist.
    QSqlQuery receipts = db.run("select khbh,hkje from dd_hkb where qkdh= :qkdh and sffy= :sffy ",
                                {{"qkdh", stored.number}, {"sffy", Yes}});
    QList<QPair<QString, double>> drawn;
    while (receipts.next())
        drawn.append({receipts.value(0).toString(), receipts.value(1).toDouble()});
    // The rows are copied and the query closed before MemberBalance::add runs its own statements
    // on the same connection.
    receipts.finish();
    for (const auto &[khbh, hkje] : drawn)
        MemberBalance::add(db, khbh, hkje, QStringLiteral("删除业务单后"));

    const QString reservation = stored.values.value("yddjh").toString();
    if (!reservation.isEmpty()) {
        const QVariantMap reopened{{"sfwc", No}, {"xsdh", reservation}};
        // The header is locked before header and lines are updated, as in store, so two PCs
        // working on one reservation queue up here.
        LockStoredHeader(db, "dd_ddhzb", "xsdh", reservation, "iid");
        db.execute("update dd_ddhzb set sfwc= :sfwc where xsdh= :xsdh ", reopened);
        db.execute("update dd_ddmxb set sfwc= :sfwc where xsdh= :xsdh ", reopened);
    }
}

bool putBack(const StoredHeader &stored)
{
    // A null or empty sfzdrk counts as not put back.
    return stored.values.value("sfzdrk").toString() == Yes;
}

const StoredKind &slipKind()
{
    // Built once, on first use. The tables in rows are rewritten by every save, while those in
    // rowsDeletedWith go only with a deleted slip; receipts therefore outlive a save and
    // RecomputeSlipPaid can count them again.
    static const StoredKind kind{
        .name = QStringLiteral("业务单"),
        .headerTable = "dd_ckhzb",
        .numberColumn = "xsdh",
        .rows = {{"dd_ckmxb", "xsdh"}, {"x_qtfyb", "djh"}},
        .rowsDeletedWith = {{"dd_hkb", "qkdh"}, {"dd_ckwjb", "xsdh"}},
        .nextNumber = NextSlipNo,
        .refuseSave = [](Connection &, const StoredHeader &stored) {
            return putBack(stored) ? QStringLiteral("业务单%1的商品已归还入库，请先在“业务结束状态查询”中取消入库，再保存！")
                                         .arg(stored.number)
                                   : QString();
        },
        .refuseDelete = [](Connection &, const StoredHeader &stored) {
            return SlipDeleteRefusal(stored.number, stored.values.value("sfzdrk").toString());
        },
        .reverse = giveStockBack,
        .deleting = undoReceiptsAndReservation,
    };
    return kind;
}

void store(Connection &db, const SlipRecord &slip, const QString &number)
{
    // Stock is taken from the header's warehouse, but giveStockBack returns it to the one stored
    // with each line, so both must name the same warehouse.
    const QString warehouse = slip.header.value("ckmc").toString();
    for (QVariantMap line : slip.lines) {
        // Keys already in the map are overwritten, so a saved line starts as neither ended nor
        // settled whatever the editor passed. The loop works on a copy, leaving the caller's
        // record unchanged.
        line.insert({{"xsdh", number}, {"xslx", Wholesale}, {"sfwc", No}, {"jszt", No}});
        db.execute(InsertLine, line);
        // The sign is turned: a line with sl 3 changes the stock by -3.
        StockRows::add(db, DocumentLineSeed(line), warehouse, -line.value("sl").toDouble());
    }

    QVariantMap header = slip.header;
    header.insert({{"xsdh", number}, {"llje", 0.0}, {"jf", 0.0}, {"xslx", Wholesale}, {"sfwc", No}, {"jszt", No}});
    db.execute(InsertHeader, header);

    // Fee rows still standing under the number go first, for a new slip too, so they cannot mix
    // with those inserted below.
    db.execute("delete from x_qtfyb where djh= :djh ", {{"djh", number}});
    for (QVariantMap fee : slip.fees) {
        fee.insert("djh", number);
        db.execute("insert into x_qtfyb(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm) ", fee);
    }

    // Has to follow the header insert, which leaves yfkje and wfkje out; without a header row this
    // would find nothing to update.
    RecomputeSlipPaid(db, number);

    const QString reservation = header.value("yddjh").toString();
    if (!reservation.isEmpty()) {
        // As stored now, also when another PC saved a change of it meanwhile.
        LockStoredHeader(db, "dd_ddhzb", "xsdh", reservation, "iid");
        db.execute("update dd_ddhzb set sfwc= :sfwc where xsdh= :xsdh ", {{"sfwc", Yes}, {"xsdh", reservation}});
        db.execute("update dd_ddmxb set sfwc= :sfwc where xsdh= :xsdh ", {{"sfwc", Yes}, {"xsdh", reservation}});
    }
}

}

StoreResult StoreSlip(Connection &db, const SlipRecord &slip)
{
    // The callback uses the number it is given, not slip.number, since a new slip may have moved
    // on to another.
    const DocumentStore::Saved saved =
        DocumentStore(slipKind(), db)
            .save(slip.number, slip.loadedIid, [&slip](Connection &db, const QString &number) { store(db, slip, number); },
                  slip.loadedFlags);
    return {saved.number, saved.iid};
}

bool RecomputeSlipPaid(Connection &db, const QString &number)
{
    const StoredHeader slip = LockStoredHeader(db, "dd_ckhzb", "xsdh", number, "iid,hjyskje");
    if (slip.iid == 0)
        return false;
    const double due = slip.values.value("hjyskje").toDouble();
    // With no receipts the sum is null and reads as 0, leaving the whole amount unpaid. With 1000
    // due and 300.5 received, yfkje becomes 300.5 and wfkje 699.5; receipts above the amount due
    // make wfkje negative.
    const double received =
        db.scalar("select sum(hkje) as expr1001 from dd_hkb where qkdh= :qkdh and bz= :bz  ",
                  {{"qkdh", number}, {"bz", QStringLiteral("应收款")}})
            .toDouble();
    db.execute("update dd_ckhzb set yfkje= :yfkje,wfkje= :wfkje where iid= :iid ",
               {{"yfkje", RoundDecimals(2, received)}, {"wfkje", RoundDecimals(2, due - received)}, {"iid", slip.iid}});
    return true;
}

void DeleteSlip(Connection &db, const QString &number, qlonglong listedIid)
{
    DocumentStore(slipKind(), db).remove(number, listedIid);
}

QString SlipDeleteRefusal(const QString &number, const QString &sfzdrk)
{
    // Needs no connection, so a caller can ask before a delete is started; slipKind asks again
    // with the stored header.
    if (sfzdrk != Yes)
        return {};
    return QStringLiteral("业务单%1的商品已自动入库(归还)，请先在“业务结束状态查询(产品归还管理)”中"
                          "取消入库，再删除！")
        .arg(number);
}
