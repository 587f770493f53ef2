#pragma once

#include "masterdata/masterlist.h"

class PictureView;
class QPushButton;

// "产品管理": the goods of dd_spmcb by category (qspcx), with the goods editor,
// the search prompt, the export, deleting one or every listed goods item
// together with its pictures and stock rows, and the picture of the clicked
// goods item; the goods category tree jf_qybsp is edited here, and renaming a
// category renames the category of the goods filed in it and below it.
class TFormspgl : public MasterListWindow
{
    Q_OBJECT

public:
    explicit TFormspgl(QWidget *parent = nullptr);
    ~TFormspgl() override;

    QPushButton *BitBtn9;    // 新增产品
    QPushButton *BitBtn1;    // 修改
    QPushButton *BitBtn2;    // 删除
    QPushButton *BitBtn6;    // 全部删除
    QPushButton *BitBtn8;    // 查询
    QPushButton *BitBtn3;    // 导出Excel
    QPushButton *BitBtn4;    // 返回
    QPushButton *BitBtn10;   // 树型展开
    QPushButton *BitBtn11;   // 树型收缩
    PictureView *image88;    // 设备图片

protected:
    void deleteRecord(Connection &db, int row) override;
    void categoryRenamed(const QString &name, int id) override;

private:
    void BitBtn9Click();
    void BitBtn1Click();
    void BitBtn6Click();
    void BitBtn8Click();
};

// The goods list while it is open; null otherwise.
extern TFormspgl *Formspgl;
