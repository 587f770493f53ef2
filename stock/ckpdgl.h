#pragma once

#include <QDialog>

class Connection;
class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// "仓库盘点管理": the stock counts (qpdcx) by goods, days and warehouse; opens
// the entry, deletes a count with its correction, exports the list.
class TFormckpdgl : public QDialog
{
    Q_OBJECT

public:
    explicit TFormckpdgl(QWidget *owner = nullptr);
    ~TFormckpdgl() override;

    QLineEdit *Edit1;         // 商品编号或名称
    QLineEdit *Edit2;         // 盘点日期从
    QLineEdit *Edit3;         // 到
    QComboBox *ComboBox2;     // 仓库名称: 所有, then every warehouse
    QPushButton *BitBtn1;     // 查询
    QPushButton *BitBtn2;     // 盘点数据新增
    QPushButton *BitBtn3;     // 删除盘点记录
    QPushButton *BitBtn7;     // 导出Excel
    QPushButton *BitBtn4;     // 返回
    DataGrid *DBGrid2;

protected:
    void showEvent(QShowEvent *event) override;
    // Closing closes the list.
    void done(int result) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn7Click();
    bool hasRows() const;

    bool m_shown = false;
};

// The list while the stock view holds it; null otherwise.
extern TFormckpdgl *Formckpdgl;

// In one transaction: takes the difference of the count `iid`, as the
// locked record holds it, back out of its stock row (a row deleted since
// changes nothing) and deletes the record. False when another PC deleted it
// first.
bool DeleteStockCount(Connection &db, qlonglong iid);
