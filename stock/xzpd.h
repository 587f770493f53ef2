#pragma once

#include "core/kcb.h"

#include <QDialog>
#include <QString>

class Connection;
class QComboBox;
class QLineEdit;
class QPushButton;

// "新增盘点管理": one count at a time. The operator picks a stock row (goods,
// warehouse and its quantity) or goods from the goods data, chooses the
// warehouse and types the counted quantity; the save sets the stock row to
// it and records the quantity it replaced, so that deleting the record
// takes back exactly what the count changed.
class TFormxzpd : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzpd(QWidget *owner = nullptr);
    ~TFormxzpd() override;

    QLineEdit *Edit1;        // 商品编号
    QPushButton *BitBtn3;    // 选择(库存里选择 )
    QPushButton *BitBtn4;    // 选择(商品资料里选择 )
    QLineEdit *Edit2;        // 商品名称
    QLineEdit *Edit3;        // 规格
    QLineEdit *Edit4;        // 单位
    QComboBox *cbck;         // 仓库名称
    QLineEdit *Edit9;        // 库存数量 as picked
    QLineEdit *Edit10;       // 盘点库存后实数量
    QLineEdit *Edit11;       // 备注说明
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn2;    // 返回

    // Empties the fields and fills the warehouse list, none chosen.
    void ini();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void clearFields();
    void takeGoods(const QString &spbh, const QString &spmc, const QString &xhgg, const QString &dw);

    StockRows::Seed m_picked;   // the goods of the last pick
};

// The entry while the list holds it; null otherwise.
extern TFormxzpd *Formxzpd;

// One count as the entry saves it.
struct StockCount
{
    // The goods as picked; when its code is not the one picked (typed by
    // hand), only the code counts and the goods is read by it.
    StockRows::Seed goods;
    bool picked = false;
    QString ckmc;
    double counted = 0;
    QString remark;
};
// In one transaction: sets the stock row of the goods in the warehouse to
// the counted quantity (creating it when missing) and records the count with
// the quantity the row held under the lock (0 for a new row). False, with
// nothing written, when no goods has a typed code.
bool StoreStockCount(Connection &db, const StockCount &count);
