#include "slips/slipstore.h"

#include "core/CommonFuncs.h"
#include "core/dbware.h"
#include "core/kcb.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");
const QString Wholesale = QStringLiteral("批发");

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

// The stored header of a number: whether there is one, and whether its goods
// were put back into stock.
struct Stored
{
    bool exists = false;
    bool putBack = false;
};

Stored storedHeader(const Connection &db, const QString &number)
{
    QSqlQuery header = db.run("select sfzdrk from dd_ckhzb where xsdh= :xsdh  ", {{"xsdh", number}});
    Stored stored;
    if (header.next()) {
        stored.exists = true;
        stored.putBack = header.value(0).toString() == Yes;
    }
    return stored;
}

// Gives the stock of the stored lines back, each at its own warehouse, and
// deletes the stored lines and header.
void removeStored(Connection &db, const QString &number)
{
    QSqlQuery lines = db.run("select spbh,ckmc,sl from dd_ckmxb where xsdh= :xsdh  ", {{"xsdh", number}});
    struct Taken
    {
        QString spbh, ckmc;
        double sl;
    };
    QList<Taken> taken;
    while (lines.next())
        taken.append({lines.value(0).toString(), lines.value(1).toString(), lines.value(2).toDouble()});
    lines.finish();
    for (const Taken &line : taken)
        StockRows::addIfPresent(db, line.spbh, line.ckmc, line.sl);
    db.execute("delete from dd_ckmxb where xsdh= :xsdh ", {{"xsdh", number}});
    db.execute("delete from dd_ckhzb where xsdh= :xsdh ", {{"xsdh", number}});
}

void store(Connection &db, const SlipRecord &slip, const QString &number)
{
    const QString warehouse = slip.header.value("ckmc").toString();
    for (QVariantMap line : slip.lines) {
        line.insert({{"xsdh", number}, {"xslx", Wholesale}, {"sfwc", No}, {"jszt", No}});
        db.execute(InsertLine, line);
        StockRows::add(db, SlipLineSeed(line), warehouse, -line.value("sl").toDouble());
    }

    QVariantMap header = slip.header;
    header.insert({{"xsdh", number}, {"llje", 0.0}, {"jf", 0.0}, {"xslx", Wholesale}, {"sfwc", No}, {"jszt", No}});
    db.execute(InsertHeader, header);

    db.execute("delete from x_qtfyb where djh= :djh ", {{"djh", number}});
    for (QVariantMap fee : slip.fees) {
        fee.insert("djh", number);
        db.execute("insert into x_qtfyb(djh,fymc,je,bzsm) values(:djh,:fymc,:je,:bzsm) ", fee);
    }

    const double received =
        db.scalar("select sum(hkje) as expr1001 from dd_hkb where qkdh= :qkdh and bz= :bz  ",
                  {{"qkdh", number}, {"bz", QStringLiteral("应收款")}})
            .toDouble();
    db.execute("update dd_ckhzb set yfkje= :yfkje,wfkje= :wfkje where xsdh= :xsdh ",
               {{"yfkje", RoundDecimals(2, received)},
                {"wfkje", RoundDecimals(2, header.value("hjyskje").toDouble() - received)},
                {"xsdh", number}});

    const QString reservation = header.value("yddjh").toString();
    if (!reservation.isEmpty()) {
        db.execute("update dd_ddhzb set sfwc= :sfwc where xsdh= :xsdh ", {{"sfwc", Yes}, {"xsdh", reservation}});
        db.execute("update dd_ddmxb set sfwc= :sfwc where xsdh= :xsdh ", {{"sfwc", Yes}, {"xsdh", reservation}});
    }
}

}

StockRows::Seed SlipLineSeed(const QVariantMap &line)
{
    StockRows::Seed seed;
    seed.spbh = line.value("spbh").toString();
    seed.spmc = line.value("spmc").toString();
    seed.xhgg = line.value("xhgg").toString();
    seed.dw = line.value("dw").toString();
    seed.ph = line.value("ph").toString();
    seed.pzwh = line.value("pzwh").toString();
    seed.cd = line.value("bzsm").toString();
    seed.scrq = line.value("scrq");
    seed.yxrq = line.value("yxrq");
    return seed;
}

StoreResult StoreSlip(const SlipRecord &slip)
{
    Connection &db = dbhouse->adoconn;
    QString number = slip.number;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            const Stored stored = storedHeader(db, number);
            if (slip.loaded && stored.putBack)
                return {StoreResult::PutBack, number};
            if (slip.loaded && stored.exists)
                removeStored(db, number);
            else if (stored.exists)
                number = NextSlipNo();
            store(db, slip, number);
            transaction.commit();
            return {StoreResult::Stored, number};
        } catch (const AppError &) {
            // A new slip whose number another PC had stored but not yet
            // committed when we looked: the unique index refused ours, and
            // the next attempt takes the next number.
            if (slip.loaded || attempt == 3 || !storedHeader(db, number).exists)
                throw;
        }
    }
}
