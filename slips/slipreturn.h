#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection;
class DataSet;

// The status of stored slips after the rental: ended and settled flags, the
// returned quantities of the lines, and putting the returned goods back into
// stock (and taking them out again).

// The flags the status windows set on ticked slips; the column is one of
// these, never a name from elsewhere.
enum class SlipFlag { Ended, Settled };
// The column of dd_ckhzb holding the flag: sfwc, jszt.
QString FlagColumn(SlipFlag flag);

// Sets the flag of the stored slips of `numbers` to `value`, all in one
// transaction, on each slip as it is stored now (also when another PC saved
// a change of it since it was listed). Returns the numbers no longer stored,
// which were not set. Throws AppError, with nothing written.
QStringList SetSlipFlag(Connection &db, SlipFlag flag, const QString &value, const QStringList &numbers);

// Takes every untouched line of the slip as completely returned: ghsl := sl,
// no damage. Lines set in the ended-status window, or with a returned
// quantity, keep theirs.
void PrefillReturnedQuantities(Connection &db, const QString &number);

// What a put-back or cancel did, by slip number.
struct SlipsMoved
{
    QStringList moved;       // by this command
    QStringList doneBefore;  // found put back (or cancelled) already, by another PC or from a stale list
    QStringList gone;        // no longer stored
};

// Puts the returned goods of the slips back into stock, all in one
// transaction: a slip whose stored flag says its goods are in stock already
// is skipped, so a second PC or a stale list never adds them twice. Each
// slip is taken as stored now, also when another PC saved a change of it
// since it was listed. Each line's returned quantity goes to the stock row
// of the stored header's warehouse, which is created when missing. `step`
// runs after each slip with how many are done. A deadlock with another PC
// runs the whole command again. Throws AppError with nothing written.
SlipsMoved PutBackSlips(Connection &db, const QStringList &numbers, const std::function<void(int done)> &step = {});

// Takes the returned goods of the slips out of stock again, the reverse of
// PutBackSlips: only slips whose stored flag says put back, only existing
// stock rows.
SlipsMoved CancelPutBack(Connection &db, const QStringList &numbers, const std::function<void(int done)> &step = {});

// What the operator reads after a put-back (or a cancel): how many slips it
// did, and which it found done already or gone.
QString SlipsMovedMessage(const SlipsMoved &result, bool putBack);

// The numbers as a message lists them.
QString SlipNumbersText(const QStringList &numbers);

// While it lives, every post of `lines` (the stored lines of the ended-status
// window) is refused when its returned quantity is negative, or differs from
// the stored one while the slip's goods are in stock: a later cancel would
// take out what was never put back. The check and the write are one
// transaction that holds the slip header, so a put-back of another PC cannot
// come between them. A refused post throws AppError and leaves the line in edit.
class ReturnedLineGuard
{
public:
    explicit ReturnedLineGuard(DataSet &lines);
    ~ReturnedLineGuard();
    ReturnedLineGuard(const ReturnedLineGuard &) = delete;
    ReturnedLineGuard &operator=(const ReturnedLineGuard &) = delete;

private:
    DataSet &m_lines;
    std::function<void(DataSet &)> m_beforePost;
    bool m_inTransaction;
};
