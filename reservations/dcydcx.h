#pragma once

#include "documents/docfilter.h"

#include <QDialog>

class DataGrid;
class QGroupBox;
class QPushButton;

// "预定记录查询": the reservation picker of the slip editor. It lists
// reservation headers into qckhzcx2 by customer, registration date range,
// remark and number, taken over or not ("是否已租赁"), and writes nothing.
// 确定 closes it with 6, 返回 and the close box with 7; the caller reads the
// chosen reservation from the current row of qckhzcx2, which stays open.
class TFormdcydcx : public QDialog, public DocumentFilter
{
    Q_OBJECT

public:
    static constexpr int Chosen = 6;
    static constexpr int NotChosen = 7;

    explicit TFormdcydcx(QWidget *owner = nullptr);
    ~TFormdcydcx() override;

    QGroupBox *GroupBox1;   // 查询条件
    QPushButton *BitBtn1;   // 查询
    QPushButton *BitBtn5;   // 确定
    QPushButton *BitBtn6;   // 返回
    DataGrid *dbgrid333;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();

    bool m_shown = false;
};

// The picker while the slip editor holds it; null otherwise.
extern TFormdcydcx *Formdcydcx;
