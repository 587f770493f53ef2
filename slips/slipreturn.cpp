#include "slips/slipreturn.h"

#include "core/kcb.h"
#include "documents/docstore.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Runs `work` in one transaction on the shared database. A failure rolls
// everything back and reaches the operator as `failure`, the database's own
// text only as the detail below it.
template <typename Work>
auto inTransaction(Connection &db, const QString &failure, Work work)
{
    try {
        Transaction transaction(db);
        auto result = work();
        transaction.commit();
        return result;
    } catch (const AppError &error) {
        throw AppError(failure + "\n\n" + error.message());
    }
}

QList<QVariantMap> linesOf(const Connection &db, const QString &number)
{
    QList<QVariantMap> lines;
    QSqlQuery query = db.run("select * from dd_ckmxb where xsdh= :xsdh   order by iid ", {{"xsdh", number}});
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap line;
        for (int i = 0; i < record.count(); ++i)
            line.insert(record.fieldName(i), query.value(i));
        lines.append(line);
    }
    return lines;
}

// Flips the put-back flag of one slip from `from` and moves its lines'
// returned quantities by `sign`; nothing when the stored flag is not `from`
// (another PC, or this one from a stale list, did it already). The database
// re-checks the condition after a competing transaction commits, so of two
// PCs at once only one moves the stock.
bool moveSlip(Connection &db, const QString &number, bool putBack)
{
    const QString from = putBack ? No : Yes;
    if (db.execute("update dd_ckhzb set sfzdrk= :t0 where  xsdh= :xsdh and sfzdrk= :was ",
                   {{"t0", putBack ? Yes : No}, {"xsdh", number}, {"was", from}})
        == 0)
        return false;
    // The warehouse as stored now: the slip may have been saved again with
    // another one since it was listed.
    const QString warehouse =
        db.scalar("select ckmc from dd_ckhzb where xsdh= :xsdh ", {{"xsdh", number}}).toString();
    if (putBack)
        PrefillReturnedQuantities(db, number);
    for (const QVariantMap &line : linesOf(db, number)) {
        const double returned = line.value("ghsl").toDouble();
        if (putBack)
            StockRows::add(db, DocumentLineSeed(line), warehouse, returned);
        else
            StockRows::addIfPresent(db, line.value("spbh").toString(), warehouse, -returned);
    }
    return true;
}

int moveSlips(Connection &db, const QStringList &numbers, bool putBack, const std::function<void()> &step)
{
    const QString failure = putBack ? QStringLiteral("钩选好的记录自动入库失败，没有写入任何数据！")
                                    : QStringLiteral("钩选好的记录取消入库失败，没有写入任何数据！");
    return inTransaction(db, failure, [&] {
        int moved = 0;
        for (const QString &number : numbers) {
            if (moveSlip(db, number, putBack))
                ++moved;
            if (step)
                step();
        }
        return moved;
    });
}

}

QString FlagColumn(SlipFlag flag)
{
    return flag == SlipFlag::Ended ? QStringLiteral("sfwc") : QStringLiteral("jszt");
}

void SetSlipFlag(Connection &db, SlipFlag flag, const QString &value, const QList<qlonglong> &iids)
{
    const QString column = FlagColumn(flag);
    const QString sql = QString("update dd_ckhzb set %1= :%1 where iid= :iid ").arg(column);
    inTransaction(db, QStringLiteral("设置失败，没有写入任何数据！"), [&] {
        for (qlonglong iid : iids)
            db.execute(sql, {{column, value}, {"iid", iid}});
        return 0;
    });
}

void PrefillReturnedQuantities(Connection &db, const QString &number)
{
    db.execute("update dd_ckmxb set ghsl=sl,sfje=0 where xsdh= :xsdh and ghsl= :t1 and sfsg= :t2",
               {{"xsdh", number}, {"t1", 0.0}, {"t2", No}});
}

int PutBackSlips(Connection &db, const QStringList &numbers, const std::function<void()> &step)
{
    return moveSlips(db, numbers, true, step);
}

int CancelPutBack(Connection &db, const QStringList &numbers, const std::function<void()> &step)
{
    return moveSlips(db, numbers, false, step);
}

namespace {

void refuseReturnedLineChange(DataSet &line)
{
    const double returned = line.number("ghsl");
    if (returned < 0)
        throw AppError(QStringLiteral("归还数量不能小于0！"));
    Connection &db = *line.connection();
    const QString number = line.text("xsdh");
    // Holds the header against a put-back or cancel of another PC until the
    // line is stored, and reads its flag as that one left it.
    db.execute("update dd_ckhzb set sfzdrk=sfzdrk where xsdh= :xsdh ", {{"xsdh", number}});
    if (db.scalar("select sfzdrk from dd_ckhzb where xsdh= :xsdh ", {{"xsdh", number}}).toString() != Yes)
        return;
    const QVariant stored = db.scalar("select ghsl from dd_ckmxb where iid= :iid ", {{"iid", line.value("iid")}});
    if (std::abs(stored.toDouble() - returned) > 1e-9)
        throw AppError(
            QStringLiteral("业务单%1的商品已归还入库，请先“钩选好的记录入库取消”，再修改归还数量！").arg(number));
}

}

ReturnedLineGuard::ReturnedLineGuard(DataSet &lines)
    : m_lines(lines)
    , m_beforePost(lines.beforePost)
    , m_inTransaction(lines.postInTransaction())
{
    lines.setPostInTransaction(true);
    lines.beforePost = [this](DataSet &line) {
        refuseReturnedLineChange(line);
        if (m_beforePost)
            m_beforePost(line);
    };
}

ReturnedLineGuard::~ReturnedLineGuard()
{
    m_lines.beforePost = m_beforePost;
    m_lines.setPostInTransaction(m_inTransaction);
}
