#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "期初库存管理": the quantity of one stock row, opened by the stock view
// with the row's goods, warehouse and stored quantity. The goods code is
// shown, not edited: the row is written by its key, and only while it still
// holds the quantity shown.
class TFormqckcgl : public QDialog
{
    Q_OBJECT

public:
    explicit TFormqckcgl(QWidget *owner = nullptr);
    ~TFormqckcgl() override;

    QLineEdit *Edit1;        // 商品编号
    QLineEdit *Edit2;        // 商品名称
    QLineEdit *Edit3;        // 规格
    QLineEdit *Edit4;        // 单位
    QLineEdit *Edit6;        // 仓库名称
    QLineEdit *Edit9;        // 期初数量
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn2;    // 返回

    void ini();
    // The row the dialog writes and the quantity it showed, which Edit9 starts with.
    void setRow(qlonglong iid, double shown);
    // Whether this dialog stored a quantity, or found the row changed by another PC.
    bool changedHere() const { return m_changedHere; }
    bool changedElsewhere() const { return m_changedElsewhere; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BitBtn1Click();

    qlonglong m_iid = 0;
    double m_shown = 0;
    bool m_changedHere = false;
    bool m_changedElsewhere = false;
};

// The dialog while the stock view holds it; null otherwise.
extern TFormqckcgl *Formqckcgl;
