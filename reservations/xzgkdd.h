#pragma once

#include "platform/report/report.h"
#include "slips/rentaleditor.h"

class QAction;
class QMenu;

// "编辑客户产品预定管理": writes or changes one reservation of rental goods
// for a planned period. Its lines and fees are edited in the working tables
// dd_ckmxblsdd and x_qtfylsbdd of this PC's file; the data module sends their
// total into Edit24 after every post while EditingReservation is on. The
// deposit is typed and takes no part in the money chain.
//
// The reservation list creates it with itself as owner and, for a new
// reservation, runs ini; for a stored one it runs loadReservation. A
// reservation whose number the editor did not issue itself is a stored one:
// saving replaces it. A new reservation never replaces a stored one; when
// another PC stored its number meanwhile, the save takes the next.
//
// 打印预览 prints what the editor shows, saved or not, and stores nothing:
// the reservation (sdgck1wdd.rmf) or the receipt of its deposit (stpt2.rmf).
class TFormxzckdd : public RentalEditor
{
    Q_OBJECT

public:
    explicit TFormxzckdd(QWidget *owner = nullptr);
    ~TFormxzckdd() override;

    QMenu *popdy;           // BitBtn5 打印预览
    QAction *MenuItem1;     // 打印定单
    QAction *MenuItem3;     // 打印定金收据
    QMenu *popsj;           // BitBtn8 报表设计
    QAction *N5;            // 设计预定单
    QAction *N7;            // 设计定金打印格式
    Report rmkdst;

    // The staging of the reservation's printout from the working copy, in
    // the caller's transaction on the local file: the header checked and
    // converted, the lines stamped, purged and cut into page groups, tb_mxb
    // and tb_khb filled. False when a value is missing or wrong (the
    // operator was told).
    bool stageReservation();

    // A new reservation: the next number, today's dates, no customer, 100
    // blank lines and 30 blank fee rows. 使用天数 keeps its text.
    void ini() override;
    // Before a stored reservation is loaded: dates, amounts and the option
    // lists reset; the number, the customer code, name and contact, the
    // project and the working tables are left to the load.
    void ini2() override;
    // The stored reservation to be changed or printed again: its fees and
    // lines, followed by 30 and 90 blank rows, and its header. Throws
    // AppError when it is no longer stored.
    void loadReservation(const QString &number);

protected:
    // Before a rental category's goods become the lines: 登记日期, the sums
    // and the tax, the warehouse and 50 blank lines; the member fields, the
    // discount, the deposit, the period, the project and the fees stay.
    void ini3() override;

private:
    void BitBtn6Click();
    void MenuItem3Click();
};

// The editor while its list holds it; null otherwise.
extern TFormxzckdd *Formxzckdd;
