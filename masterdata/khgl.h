#pragma once

#include "masterdata/masterlist.h"

class DataSet;
class QAction;
class QPushButton;

// "客户管理": the customers of dd_khmcb by category (qkhcx), with the customer
// editor, the search prompt, the export, deleting a customer and setting a
// customer's opening points; the customer category tree jf_qyb is edited here.
class TFormkhgl : public MasterListWindow
{
    Q_OBJECT

public:
    explicit TFormkhgl(QWidget *parent = nullptr);
    ~TFormkhgl() override;

    QPushButton *BitBtn9;   // 新增客户
    QPushButton *BitBtn1;   // 修改客户
    QPushButton *BitBtn2;   // 删除客户
    QPushButton *BitBtn6;   // 查询
    QPushButton *BitBtn3;   // 导出Excel
    QPushButton *BitBtn4;   // 返回
    QPushButton *BitBtn8;   // 树型展开
    QPushButton *BitBtn7;   // 树型收缩
    QAction *N9;            // grid menu: 修改期初积分
    QAction *N3;            // grid menu: 删除一条客户

private:
    void BitBtn9Click();
    void BitBtn1Click();
    void BitBtn6Click();
    void N9Click();
};

// The customer list while it is open; null otherwise.
extern TFormkhgl *Formkhgl;

// 查询 of the customer lists: every customer whose code begins with the text
// or whose name or pinyin initials hold it, by code and name, into qkhcx.
void SearchCustomers(DataSet &qkhcx, const QString &text);
