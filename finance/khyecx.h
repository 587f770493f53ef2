#pragma once

#include "masterdata/masterlist.h"

class QPushButton;

// "客户余额查询": every customer, members and others, with the member flag,
// grade, discount and prepaid balance, by category or by a search; it only
// reads.
class TFormkhyecx : public MasterListWindow
{
    Q_OBJECT

public:
    explicit TFormkhyecx(QWidget *parent = nullptr);
    ~TFormkhyecx() override;

    QPushButton *BitBtn8;   // 树型展开
    QPushButton *BitBtn7;   // 树型收缩
    QPushButton *BitBtn6;   // 查询
    QPushButton *BitBtn3;   // 导出Excel
    QPushButton *BitBtn4;   // 返回
};

// The balance window while it is open; null otherwise.
extern TFormkhyecx *Formkhyecx;
