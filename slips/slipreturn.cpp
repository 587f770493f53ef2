#include "slips/slipreturn.h"

#include "core/kcb.h"
#include "documents/docstore.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <map>

namespace {

const QString Yes = QStringLiteral("是");
const QString No = QStringLiteral("否");

// Runs `work` in one transaction on the shared database, again when it
// deadlocked with another PC. A failure rolls everything back and reaches
// the operator as `failure` above what the refusal means, the database's
// own text only behind the box's details.
template <typename Result>
Result inTransaction(Connection &db, const QString &failure, const std::function<Result()> &work)
{
    try {
        Result result;
        RunInTransaction(db, [&] { result = work(); });
        return result;
    } catch (const AppError &error) {
        throw AppError(failure + "\n\n" + error.message(), error.detail());
    }
}

// The stock moves of one command, merged per row and applied in the order
// of their keys, the order every put-back and cancel locks stock rows in.
using StockMoves = std::map<std::pair<QString, QString>, std::pair<StockRows::Seed, double>>;

// Adds the returned quantities of the slip's stored lines to `moves`, as
// stock of the warehouse its header names now, signed by the direction.
void addReturnedLines(Connection &db, const QString &number, const QString &warehouse, double sign,
                      StockMoves &moves)
{
    db.eachRow("select spbh,spmc,xhgg,dw,ph,pzwh,bzsm,scrq,yxrq,ghsl from dd_ckmxb where xsdh= :xsdh order by iid ",
               {{"xsdh", number}}, [&](const QSqlQuery &row) {
                   auto [move, first] = moves.try_emplace({warehouse, row.value(0).toString()});
                   if (first) {
                       const QSqlRecord record = row.record();
                       QVariantMap line;
                       for (int i = 0; i < record.count(); ++i)
                           line.insert(record.fieldName(i).toLower(), row.value(i));
                       move->second.first = DocumentLineSeed(line);
                   }
                   move->second.second += sign * row.value(9).toDouble();
               });
}

// Flips the put-back flag of the slips from "否" to "是" (or back) and moves
// their lines' returned quantities. The slips are locked first, in the order
// of their numbers, and each is taken as it is stored now: one whose flag is
// already the new one (another PC, or this one from a stale list, did it) or
// that is gone is left alone and named in the result.
SlipsMoved moveSlips(Connection &db, const QStringList &numbers, bool putBack,
                     const std::function<void(int)> &step)
{
    const QString failure = putBack ? QStringLiteral("钩选好的记录自动入库失败，没有写入任何数据！")
                                    : QStringLiteral("钩选好的记录取消入库失败，没有写入任何数据！");
    const QString from = putBack ? No : Yes;
    return inTransaction<SlipsMoved>(db, failure, [&] {
        SlipsMoved result;
        StockMoves moves;
        int done = 0;
        for (const StoredHeader &slip : LockStoredHeaders(db, "dd_ckhzb", "xsdh", numbers, "iid,sfzdrk,ckmc")) {
            if (slip.iid == 0)
                result.gone << slip.number;
            else if (slip.values.value("sfzdrk").toString() != from)
                result.doneBefore << slip.number;
            else {
                db.execute("update dd_ckhzb set sfzdrk= :t0 where iid= :iid ",
                           {{"t0", putBack ? Yes : No}, {"iid", slip.iid}});
                if (putBack)
                    PrefillReturnedQuantities(db, slip.number);
                addReturnedLines(db, slip.number, slip.values.value("ckmc").toString(), putBack ? 1 : -1, moves);
                result.moved << slip.number;
            }
            if (step)
                step(++done);
        }
        for (const auto &[key, move] : moves) {
            if (putBack)
                StockRows::add(db, move.first, key.first, move.second);
            else
                StockRows::addIfPresent(db, key.second, key.first, move.second);
        }
        return result;
    });
}

}

QString FlagColumn(SlipFlag flag)
{
    return flag == SlipFlag::Ended ? QStringLiteral("sfwc") : QStringLiteral("jszt");
}

QStringList SetSlipFlag(Connection &db, SlipFlag flag, const QString &value, const QStringList &numbers)
{
    const QString column = FlagColumn(flag);
    const QString byNumber = QString("update dd_ckhzb set %1= :%1 where xsdh= :xsdh ").arg(column);
    const QString byIid = QString("update dd_ckhzb set %1= :%1 where iid= :iid ").arg(column);
    QStringList ordered = numbers;
    ordered.sort();
    ordered.removeDuplicates();
    return inTransaction<QStringList>(db, QStringLiteral("设置失败，没有写入任何数据！"), [&] {
        QStringList gone;
        for (const QString &number : std::as_const(ordered)) {
            if (db.execute(byNumber, {{column, value}, {"xsdh", number}}) > 0)
                continue;
            // Nothing matched: gone, or replaced while the update waited.
            const StoredHeader slip = LockStoredHeader(db, "dd_ckhzb", "xsdh", number, "iid");
            if (slip.iid == 0)
                gone << number;
            else
                db.execute(byIid, {{column, value}, {"iid", slip.iid}});
        }
        return gone;
    });
}

QString SlipNumbersText(const QStringList &numbers)
{
    return numbers.join(QStringLiteral("、"));
}

QString SlipsMovedMessage(const SlipsMoved &result, bool putBack)
{
    QStringList text;
    if (result.doneBefore.isEmpty() && result.gone.isEmpty())
        text << (putBack ? QStringLiteral("自动入库成功！") : QStringLiteral("钩选好的记录取消入库 成功！"));
    text << (putBack ? QStringLiteral("%1张业务单已入库。") : QStringLiteral("%1张业务单已取消入库。"))
                .arg(result.moved.size());
    if (!result.doneBefore.isEmpty())
        text << (putBack ? QStringLiteral("业务单%1已由其他电脑入库，没有重复入库。")
                         : QStringLiteral("业务单%1已由其他电脑取消入库，没有重复取消。"))
                    .arg(SlipNumbersText(result.doneBefore));
    if (!result.gone.isEmpty())
        text << (putBack ? QStringLiteral("业务单%1已被其他电脑删除，没有入库。")
                         : QStringLiteral("业务单%1已被其他电脑删除，没有取消入库。"))
                    .arg(SlipNumbersText(result.gone));
    return text.join('\n');
}

void PrefillReturnedQuantities(Connection &db, const QString &number)
{
    db.execute("update dd_ckmxb set ghsl=sl,sfje=0 where xsdh= :xsdh and ghsl= :t1 and sfsg= :t2",
               {{"xsdh", number}, {"t1", 0.0}, {"t2", No}});
}

SlipsMoved PutBackSlips(Connection &db, const QStringList &numbers, const std::function<void(int)> &step)
{
    return moveSlips(db, numbers, true, step);
}

SlipsMoved CancelPutBack(Connection &db, const QStringList &numbers, const std::function<void(int)> &step)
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
    if (LockStoredHeader(db, "dd_ckhzb", "xsdh", number, "iid,sfzdrk").values.value("sfzdrk").toString() != Yes)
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
