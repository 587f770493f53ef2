/*
 * Writes a rental category as one header row in dd_hzb and one row per goods in dd_mxb, and
 * deletes it again. Both public functions hand the same StoredKind to DocumentStore, which settles
 * the number and the transaction. Saving passes store() as a callback, which inserts the rows
 * under the number it is given.
 */
#include "reservations/categorystore.h"

#include "core/CommonFuncs.h"
#include "core/HzSpell.h"
#include "documents/docstore.h"
#include "platform/db/connection.h"

namespace {

const char *const InsertLine =
    "insert into dd_mxb(ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,ddsl,dj,ddje "
    " ,czy,yjrq,drq,bzsm,yjsl,jhdj,htbh,fkfs,shfs,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh)"
    " values(:ddbh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:ddsl,:dj,:ddje"
    " ,:czy,:yjrq,:drq,:bzsm,:yjsl,:jhdj,:htbh,:fkfs,:shfs,:ddzt,:sfzx,:scrq,:qx,:qxdw,:yxrq,:ph,:pzwh)";

const char *const InsertHeader =
    "insert into dd_hzb(ddbh,khbh,khmc,khdz,pyzjh,lxr,lxdh,ywy,ddsl,ddje,drq,czy,bzsm,htbh,fkfs,shfs,ddzt)"
    " values(:ddbh,:khbh,:khmc,:khdz,:pyzjh,:lxr,:lxdh,:ywy,:ddsl,:ddje,:drq,:czy,:bzsm,:htbh,:fkfs,:shfs,:ddzt)";

// Built once, on first use, and shared by saving and deleting. The table and key names here must
// agree with the two insert statements. dd_hkb holds the category's number in qkdh, not in ddbh.
const StoredKind &categoryKind()
{
    static const StoredKind kind{
        .name = CategoryKindName,
        .headerTable = "dd_hzb",
        .numberColumn = "ddbh",
        .rows = {{"dd_mxb", "ddbh"}},
        .rowsDeletedWith = {{"dd_wjb", "ddbh"}, {"dd_hkb", "qkdh"}},
        .nextNumber = NextOrderNo,
        .refuseSave = {},
        .refuseDelete = {},
        .reverse = {},
        .deleting = {},
    };
    return kind;
}

void store(Connection &db, const CategoryRecord &category, const QString &number)
{
    const QString none("");
    // A null that still carries the date-time type, for the date columns a category leaves unset.
    const QVariant noDate(QMetaType(QMetaType::QDateTime));
    const QString name = Sql::text(category.name);
    const QString operatorName = Sql::text(category.operatorName);
    // The values common to all lines; the goods' own columns are added in the loop. Together they
    // must cover each placeholder of InsertLine.
    QVariantMap line = {{"ddbh", number}, {"khbh", name}, {"khmc", name}, {"khdz", none},
                        {"khpyzjh", none}, {"lxr", none}, {"lxdh", none}, {"ywy", none},
                        {"ddsl", 1.0}, {"ddje", 0.0}, {"czy", operatorName},
                        {"yjrq", noDate}, {"drq", category.date}, {"bzsm", none}, {"yjsl", 0.0}, {"jhdj", 0.0},
                        {"htbh", none}, {"fkfs", none}, {"shfs", none}, {"ddzt", none}, {"sfzx", false},
                        {"scrq", noDate}, {"qx", 1}, {"qxdw", none}, {"yxrq", noDate}, {"pzwh", none}};
    // The map is reused from line to line. That is sound because each pass sets the same seven
    // keys again: a goods without dw, say, stores an empty text, not the unit of the line before,
    // and a missing dj becomes 0.
    for (const QVariantMap &goods : category.lines) {
        for (const char *column : {"spbh", "spmc", "xhgg", "sppyzjh", "dw", "ph"})
            line.insert(column, Sql::text(goods.value(column).toString()));
        line.insert("dj", goods.value("dj").toDouble());
        db.execute(InsertLine, line);
    }
    // Runs even when there are no lines. The address and the pinyin initials are stored here only;
    // the lines leave theirs empty.
    db.execute(InsertHeader, {{"ddbh", number}, {"khbh", name}, {"khmc", name},
                              {"khdz", Sql::text(category.address)}, {"pyzjh", Sql::text(PinyinInitials(name))},
                              {"lxr", none}, {"lxdh", none}, {"ywy", none}, {"ddsl", 1.0}, {"ddje", 0.0},
                              {"drq", category.date}, {"czy", operatorName}, {"bzsm", none},
                              {"htbh", none}, {"fkfs", none}, {"shfs", none}, {"ddzt", none}});
}

}

StoredCategory StoreCategory(Connection &db, const CategoryRecord &category)
{
    const DocumentStore::Saved saved =
        DocumentStore(categoryKind(), db).save(category.number, category.loadedIid,
                                               [&category](Connection &db, const QString &number) {
                                                   // The rows must carry the number passed in, not
                                                   // category.number: the two differ when the store had
                                                   // to take another number.
                                                   store(db, category, number);
                                               });
    return {saved.number, saved.iid};
}

void DeleteCategory(Connection &db, const QString &number, qlonglong listedIid)
{
    DocumentStore(categoryKind(), db).remove(number, listedIid);
}
