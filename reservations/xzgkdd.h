#pragma once

#include "slips/rentaleditor.h"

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
class TFormxzckdd : public RentalEditor
{
    Q_OBJECT

public:
    explicit TFormxzckdd(QWidget *owner = nullptr);
    ~TFormxzckdd() override;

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
};

// The editor while its list holds it; null otherwise.
extern TFormxzckdd *Formxzckdd;
