#pragma once

#include <QDialog>
#include <QString>

class Connection;
class QComboBox;
class QLineEdit;
class QPushButton;

// "期初数据输入": the quantity of goods in a warehouse from before the
// program was used. Each save replaces the quantity of that stock row (also
// its opening quantity) or creates the row, and leaves the window empty for
// the next goods; the stock view queries again when the window has closed.
class TFormsrqcsj : public QDialog
{
    Q_OBJECT

public:
    explicit TFormsrqcsj(QWidget *owner = nullptr);
    ~TFormsrqcsj() override;

    QLineEdit *Edit1;        // 商品编号
    QLineEdit *Edit2;        // 商品名称
    QLineEdit *Edit3;        // 规格
    QLineEdit *Edit4;        // 单位
    QComboBox *cbck;         // 仓库名称
    QLineEdit *Edit10;       // 期初库存数量
    QPushButton *BitBtn4;    // 选择商品资料
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn2;    // 返回

    // Empties the fields and fills the warehouse list, none chosen.
    void ini();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn4Click();
    void BitBtn1Click();
    void clearFields();
};

// The window while the stock view holds it; null otherwise.
extern TFormsrqcsj *Formsrqcsj;

enum class OpeningStock { Inserted, Changed, UnknownGoods };
// In one transaction: reads the goods by its code and sets its quantity in
// the warehouse, creating the stock row from the goods when missing.
OpeningStock StoreOpeningStock(Connection &db, const QString &spbh, const QString &ckmc, double quantity);
