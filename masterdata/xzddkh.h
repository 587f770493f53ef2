#pragma once

#include "masterdata/categorytree.h"

#include <QDialog>

#include <optional>

class DataSet;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "编辑客户资料": adds a customer to dd_khmcb or changes one. Callers create it
// with themselves as owner, reset it (ini) and set it up:
// - new customer: setCategory with the caller's selected category;
// - the list's 修改客户: fillFrom(row, true), Edit1 read-only, SpeedButton1 disabled;
// - the lookup's 修改: fillFrom(row, false).
// A save of a stored code asks before it updates that customer and closes
// the editor; any other code is a new customer in the category given, after
// which the editor stays open, reset, for the next one. Every save re-opens
// qkhcx with its statement.
class TFormxzddkh : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzddkh(QWidget *owner = nullptr);
    ~TFormxzddkh() override;

    QLineEdit *Edit1;          // 客户编号
    QLineEdit *Edit2;          // 客户名称
    QLineEdit *Edit3;          // 联系人
    QLineEdit *Edit4;          // 客户地址
    QLineEdit *Edit5;          // 联系电话
    QLineEdit *Edit6;          // 传真号
    QLineEdit *Edit7;          // 开户银行
    QLineEdit *Edit8;          // 公司账号
    QLineEdit *Edit9;          // 税号
    QPlainTextEdit *Memo1;     // 备注说明, at most 252 characters
    QComboBox *cbfy;           // 是否会员: 是, 否
    QComboBox *cbfydj;         // 会员等级, from dd_fydjb
    QLineEdit *ezk;            // 打几折, read-only; 10 is no discount
    QLineEdit *Edit10;         // points, not displayed
    QLineEdit *ezdbh;          // the automatic code, not displayed
    QLabel *lblNodeCaption;    // the category, after "类别名称："
    QPushButton *BitBtn1;      // 保存
    QPushButton *BitBtn2;      // 返回
    QPushButton *SpeedButton1; // 自动生成编号

    // Empties the fields, discount "10", no member choice, grades read anew.
    // The category stays.
    void ini();
    void setCategory(const CategoryValues &category);
    // The fields of the current row of `row` (qkhcx); the member fields only
    // when asked.
    void fillFrom(const DataSet &row, bool memberFields);

private:
    void BitBtn1Click();
    void SpeedButton1Click();
    void cbfydjChange();
    void Memo1Change();
    void save();

    QWidget *m_categoryLine;
    std::optional<CategoryValues> m_category;
    bool m_pointsLoaded = false;
};

// The editor while a caller holds it; null otherwise.
extern TFormxzddkh *Formxzddkh;
