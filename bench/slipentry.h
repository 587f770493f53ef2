#pragma once

// The slip editor as the operator leaves it before the save, for the
// benchmarks that time the save: the customer taken by its code, the lines
// written into the working table, and the first fees of the working fees.

#include "core/dbware.h"
#include "documents/doceditor.h"
#include "slips/xzgk.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>

inline void EnterSlip(TFormxzck &f, const QString &customer, const QList<QVariantMap> &lines, int fees,
                      double fee)
{
    f.Edit21->setText(customer);
    f.BitBtn10->click();
    Connection &local = dbhouse->adobd;
    Transaction transaction(local);
    local.execute("delete from dd_ckmxbls ");
    for (const QVariantMap &line : lines) {
        QVariantMap values = line;
        values.insert("xsdh", f.Edit2->text());
        local.execute("insert into dd_ckmxbls (xsdh,spbh,spmc,xhgg,dw,ph,sl,dj,ts,je,bzsm,qx,sfzx) "
                      "values (:xsdh,:spbh,:spmc,:xhgg,:dw,:ph,:sl,:dj,:ts,:je,:bzsm,1,0)",
                      values);
    }
    local.execute("update x_qtfylsb set fymc= :f, je= :je where iid in (select iid from x_qtfylsb order by iid "
                  "limit :n)",
                  {{"f", QStringLiteral("运费")}, {"je", fee}, {"n", fees}});
    transaction.commit();
    ReopenWorkingTable(f.kind().lines);
    ReopenWorkingTable(f.kind().fees);
    dbhouse->pushDocumentTotals();
}
