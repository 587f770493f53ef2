/*
 * Writes a reservation as one header, its goods lines and its fees, and deletes it again. Both
 * public functions hand the work to a DocumentStore set up with reservationKind(), which names the
 * tables involved. For a save, the store settles the number and calls back into store(), which
 * inserts the rows under that number.
 */
#include "reservations/reservationstore.h"

#include "core/CommonFuncs.h"
#include "documents/docstore.h"
#include "platform/db/connection.h"

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Each named parameter needs a key in the line's map. The names differ between the two tables: a
// line has khpyzjh and sppyzjh where the header has pyzjh.
const char *const InsertLine =
    "insert into dd_ddmxb(ddbh,xsdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je "
    " ,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,skfs,xslx,yxrq,ph,pzwh,ckmc,ts,sfwc,jszt,sffy,fydj)"
    " values(:ddbh,:xsdh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:dj,:je"
    ",:czy,:drq,:bzsm,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:skfs,:xslx,:yxrq,:ph,:pzwh,:ckmc,:ts,:sfwc,:jszt,"
    ":sffy,:fydj )";

const char *const InsertHeader =
    "insert into dd_ddhzb(ddbh,xsdh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,sl,je,drq,czy,bzsm,htbh,llje,ddzt,skfs,xslx,"
    "jf,ckmc "
    ",xmmc,xmdz,xmfzr,xmfzrdh,ts,zllb,slz,se,jshjje,sfwc,jszt,dzje,ksrq,jsrq,djje,sffy,fydj,zk,yhje,yhhje,fyye)"
    " values(:ddbh,:xsdh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:sl,:je,:drq,:czy,:bzsm,:htbh,:llje,:ddzt,:skfs,"
    ":xslx,:jf,:ckmc  "
    ",:xmmc,:xmdz,:xmfzr,:xmfzrdh,:ts,:zllb,:slz,:se,:jshjje,:sfwc,:jszt,:dzje,:ksrq,:jsrq,:djje,:sffy,:fydj,:zk,"
    ":yhje,:yhhje,:fyye)";

// Built on the first call and then shared. store() inserts into both tables under rows on each
// save but never into dd_ckwjb, so the attached files are listed apart, for deletion. The hooks
// are empty because there is no stock or receipt to check or reverse.
const StoredKind &reservationKind()
{
    static const StoredKind kind{
        .name = QStringLiteral("预定单"),
        .headerTable = "dd_ddhzb",
        .numberColumn = "xsdh",
        .rows = {{"dd_ddmxb", "xsdh"}, {"x_qtfybdd", "djh"}},
        // Files attached to the reservation go with it.
        .rowsDeletedWith = {{"dd_ckwjb", "xsdh"}},
        .nextNumber = NextReservationNo,
        .refuseSave = {},
        .refuseDelete = {},
        .reverse = {},
        .deleting = {},
    };
    return kind;
}

void store(Connection &db, const ReservationRecord &reservation, const QString &number)
{
    // A slip that took the reservation over keeps it taken over when it is
    // saved again; read under the store's lock, not from the editor.
    const bool takenOver = reservation.loadedIid != 0
        && db.scalar("select count(*) as expr1001 from dd_ckhzb where yddjh= :yddjh ", {{"yddjh", number}}).toInt() > 0;
    // These values replace equal keys of the editor's maps, so the number the store settled wins.
    // Both insert statements have all four parameters. With loadedIid 0 the count is not even run
    // and sfwc is "否"; a loaded reservation with one slip in dd_ckhzb counts 1 and gets "是".
    const QVariantMap fixed = {{"xsdh", number},
                               {"xslx", QStringLiteral("批发")},
                               {"sfwc", takenOver ? Yes : No},
                               {"jszt", No}};
    for (QVariantMap line : reservation.document.lines) {
        line.insert(fixed);
        db.execute(InsertLine, line);
    }
    QVariantMap header = reservation.document.header;
    header.insert(fixed);
    header.insert({{"llje", 0.0}, {"jf", 0.0}});
    db.execute(InsertHeader, header);
    for (QVariantMap fee : reservation.document.fees) {
        // The fee table keeps the reservation number in djh, not xsdh, so the fixed values cannot
        // serve here.
        fee.insert("djh", number);
        db.execute("insert into x_qtfybdd(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm) ", fee);
    }
}

}

StoredReservation StoreReservation(Connection &db, const ReservationRecord &reservation)
{
    const DocumentStore::Saved saved = DocumentStore(reservationKind(), db)
                                           .save(reservation.number, reservation.loadedIid,
                                                 [&reservation](Connection &db, const QString &number) {
                                                     store(db, reservation, number);
                                                 });
    // The number may differ from reservation.number, so callers must go on with the returned one.
    return {saved.number, saved.iid};
}

void DeleteReservation(Connection &db, const QString &number, qlonglong listedIid)
{
    DocumentStore(reservationKind(), db).remove(number, listedIid);
}
