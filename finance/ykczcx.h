#pragma once

#include <QWidget>

class DataGrid;
class QLineEdit;
class QPushButton;

// "会员充值管理": the stored recharges (qfyczcx) whose code, name or phone
// holds the search text, within the recharge dates, in order of entry, with
// the sums of the amounts. 充值 runs the recharge dialog; 充值修改 and 充值删除
// change or delete the current recharge together with its member's balance.
class TFormykczcx : public QWidget
{
    Q_OBJECT

public:
    explicit TFormykczcx(QWidget *parent = nullptr);
    ~TFormykczcx() override;

    QLineEdit *Edit1;               // 输入会员编号或姓名或手机号
    QLineEdit *Edit2;               // 充值日期从
    QLineEdit *Edit3;               // 到
    QPushButton *BitBtn1;           // >>> from
    QPushButton *BitBtn2;           // >>> to
    QPushButton *BitBtn3;           // the query, hidden
    QPushButton *spSkinButton1;     // 查询
    QPushButton *spSkinButton3;     // 充值
    QPushButton *spSkinButton8;     // 充值修改
    QPushButton *spSkinButton4;     // 充值删除
    QPushButton *spSkinButton6;     // 导出Excel
    QPushButton *spSkinButton2;     // 退出
    DataGrid *dbgrid1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BitBtn3Click();
    void spSkinButton3Click();
    void spSkinButton8Click();
    void spSkinButton4Click();
    void spSkinButton6Click();
    void dbgrid1CellClick();
    bool hasRows() const;

    bool m_shown = false;
};

// The recharge list while it is open; null otherwise.
extern TFormykczcx *Formykczcx;
