/*
 * Stores and deletes stock-ins so that the stock quantities follow their lines. Both operations go
 * through DocumentStore with the same StoredKind, which names the tables and tells how stored
 * quantities are taken back. For a save, store() is the callback that writes the new lines, their
 * stock and the header.
 */
#include "stock/stockinstore.h"

#include "core/CommonFuncs.h"
#include "core/kcb.h"
#include "documents/docstore.h"
#include "platform/db/connection.h"

namespace {

const char *const InsertLine =
    "insert into dd_rkmxb(ddbh,cgdh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,sl,dj,je "
    " ,czy,drq,bzsm,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh,ckmc,slz,se,skfs)"
    " values(:ddbh,:cgdh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:sl,:dj,:je"
    ",:czy,:drq,:bzsm,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:yxrq,:ph,:pzwh,:ckmc,:slz,:se,:skfs)";

const char *const InsertHeader =
    "insert into dd_rkhzb(ddbh,cgdh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,sl,je,drq,czy,bzsm,htbh,ddzt,ckmc,se,skfs)"
    " values(:ddbh,:cgdh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:sl,:je,:drq,:czy,:bzsm,:htbh,:ddzt,:ckmc,:se,:skfs )";

const StoredKind &stockInKind()
{
    static const StoredKind kind{
        .name = QStringLiteral("入库单"),
        .headerTable = "dd_rkhzb",
        .numberColumn = "ddbh",
        .rows = {{"dd_rkmxb", "ddbh"}},
        .rowsDeletedWith = {{"dd_hkb", "qkdh"}},
        .nextNumber = NextStockInNo,
        .refuseSave = {},
        .refuseDelete = {},
        .reverse = [](Connection &db, const StoredHeader &stored) {
            // The factor -1 takes the quantities back. Replacing a line of 5 by one of 8 gives -5
            // and then +8, so the stock rises by 3, not by 8.
            AddStockOfStoredLines(db, "dd_rkmxb", "ddbh", stored.number, -1);
        },
        .deleting = {},
    };
    return kind;
}

void store(Connection &db, const StockInRecord &stockIn, const QString &number)
{
    const QString warehouse = stockIn.header.value("ckmc").toString();
    for (QVariantMap line : stockIn.lines) {
        // Uses the number passed to the callback, not stockIn.number, since a new stock-in may
        // have been given the next one.
        line.insert("ddbh", number);
        db.execute(InsertLine, line);
        // Adds to the header's warehouse, while taking back goes by each stored line's own. A
        // line's ckmc must therefore equal the header's, or a later delete would lower the wrong
        // stock.
        StockRows::add(db, DocumentLineSeed(line), warehouse, line.value("sl").toDouble());
    }
    QVariantMap header = stockIn.header;
    header.insert("ddbh", number);
    db.execute(InsertHeader, header);
}

}

StoreResult StoreStockIn(Connection &db, const StockInRecord &stockIn)
{
    const DocumentStore::Saved saved =
        DocumentStore(stockInKind(), db)
            .save(stockIn.number, stockIn.loadedIid,
                  [&stockIn](Connection &db, const QString &number) { store(db, stockIn, number); });
    return {saved.number, saved.iid};
}

void DeleteStockIn(Connection &db, const QString &number, qlonglong listedIid)
{
    DocumentStore(stockInKind(), db).remove(number, listedIid);
}

QString StockInGoneMessage(const QString &number)
{
    return QStringLiteral("入库单%1已不存在，可能已被删除！").arg(number);
}
