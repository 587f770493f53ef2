#pragma once

#include "platform/report/report.h"
#include "slips/rentaleditor.h"
#include "slips/slipstore.h"

#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;

// "编辑业务单管理": writes or changes one rent-out business slip. Its lines
// and fees are edited in the working tables dd_ckmxbls and x_qtfylsb of this
// PC's file; the data module sends their total into Edit24 after every post,
// while EditingReservation is off. Lines come from the goods lookup, from a
// rental category or, with header and fees, from a reservation taken over
// ("选择预定单", through the reservation picker TFormdcydcx).
//
// The list creates it with itself as owner and, for a new slip, runs ini;
// for a stored slip it copies the stored lines and fees into the working
// tables, runs ini2 and fills the header, 业务单号 included, remembering
// which stored header it loaded: saving replaces that one only, and is
// refused when another PC changed or deleted it meanwhile. A new slip never
// replaces a stored one; when another PC stored its number meanwhile, the
// save takes the next. Once a save is committed the editor holds the stored
// slip, so that a failure after it never leads to storing it twice.
class TFormxzck : public RentalEditor
{
    Q_OBJECT

public:
    explicit TFormxzck(QWidget *owner = nullptr);
    ~TFormxzck() override;

    QLineEdit *eyddjh;      // 预定单号: the reservation taken over, or typed
    QPushButton *BitBtn22;  // 选择预定单
    QLineEdit *ehjyskje;    // 合计应收款金额, read-only
    QMenu *popdy;           // BitBtn5 打印预览
    QAction *MenuItem1;     // 打印业务单
    QAction *MenuItem3;     // 打印发货单
    QMenu *popsj;           // BitBtn8 业务单报表设计
    QAction *N5;            // 设计业务单
    QAction *N7;            // 设计发货单
    Report rmkdst;

    // The staging of a print from the working copy, in the caller's
    // transaction on the local file: the header checked and converted, the
    // lines stamped, purged and cut into page groups, tb_mxb and tb_khb
    // filled for the business slip or the delivery note. False when a value
    // is missing or wrong (the operator was told).
    bool stageSlip(bool deliveryNote);

    // A new slip: the next number, today's dates, no customer, 100 blank
    // lines and 30 blank fee rows. 使用天数 keeps its text.
    void ini() override;
    // Before a stored slip or a reservation is loaded: dates, amounts and the
    // option lists reset; the number, the customer code, name and contact,
    // the project and the working tables are left to the load.
    void ini2() override;
    // The stored slip to be changed or printed again: its fees and lines,
    // followed by 30 and 90 blank rows, and its header, the reservation it
    // took over included. Throws AppError when the slip is no longer stored.
    void loadSlip(const QString &number);

protected:
    // Before a rental category's goods become the lines: 登记日期, the
    // amounts, the warehouse and 50 blank lines; the customer, the project,
    // the days, the category, the reservation number and the fees stay.
    void ini3() override;

private:
    void BitBtn22Click();
    void takeOver(const QString &reservation);
    SlipRecord workingSlip(const HeaderValues &values);
    void BitBtn6Click();
    void printSlip(bool deliveryNote);

    // The ended and settled flags of the loaded slip, as loaded.
    QVariantMap loadedFlags;
};

// The editor while its list holds it; null otherwise.
extern TFormxzck *Formxzck;
