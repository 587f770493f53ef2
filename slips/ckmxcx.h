#pragma once

#include "documents/docfilter.h"

#include <QWidget>

class DataGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "租赁业务明细查询": the stored slip lines of a date range, filtered by
// customer (code, name or telephone), remark, slip number and goods, with the
// sum of their amounts; read only. Each line carries its slip's customer and
// date, so the query reads the line table alone.
class TFormckmxcx : public QWidget, public DocumentFilter
{
    Q_OBJECT

public:
    TFormckmxcx();
    ~TFormckmxcx() override;

    QGroupBox *GroupBox1;           // 查询条件
    QLineEdit *Edit6;               // 商品编号或名称或规格
    QPushButton *spSkinButton5;     // 查询
    QPushButton *spSkinButton2;     // 导出Excel
    QPushButton *spSkinButton4;     // 返回
    DataGrid *DBGrid2;

    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void query();
    void spSkinButton2Click();

    bool m_shown = false;
};

// The open slip line query; null otherwise.
extern TFormckmxcx *Formckmxcx;
