#pragma once

#include "masterdata/masterlist.h"

class QAction;
class QPushButton;

// "供应商管理": the suppliers of dd_gysmcb by category (qgyscx), with the
// supplier editor, deleting a supplier, the export and the supplier import
// into the selected category; the supplier category tree jf_qybgys is edited
// here. There is no search.
class TFormgysgl : public MasterListWindow
{
    Q_OBJECT

public:
    explicit TFormgysgl(QWidget *parent = nullptr);
    ~TFormgysgl() override;

    QPushButton *BitBtn9;   // 新增
    QPushButton *BitBtn1;   // 修改
    QPushButton *BitBtn2;   // 删除
    QPushButton *BitBtn5;   // 导入供货商
    QPushButton *BitBtn3;   // 导出Excel
    QPushButton *BitBtn4;   // 返回
    QPushButton *BitBtn8;   // 树型展开
    QPushButton *BitBtn7;   // 树型收缩
    QAction *N3;            // grid menu: 删除一条供应商

private:
    void BitBtn9Click();
    void BitBtn1Click();
    void BitBtn5Click();
};

// The supplier list while it is open; null otherwise.
extern TFormgysgl *Formgysgl;
