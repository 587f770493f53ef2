#pragma once

#include "masterdata/categorytree.h"

#include <QDialog>

#include <functional>
#include <optional>

class DataSet;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct MasterRecordSave;

// What an editor of customers or suppliers is made of: the table, its
// columns behind the fields that differ in name, and the editor's texts.
struct MasterEditorSetup
{
    QString caption;          // "编辑客户资料"
    QString table;            // "dd_khmcb"
    QString categoryTable;    // "jf_qyb", for the ancestors of a new record
    QString codeField;        // "khbh"
    QString nameField;        // "khmc"
    QString addressField;     // "khdz"
    QString autoCodeField;    // "zdkhbh"
    QString codeLabel;        // "客户编号", also in the save's messages
    QString nameLabel;        // "客户名称"
    QString addressLabel;     // "客户地址"
    QString noCode;           // "客户编号不能为空！"
    QString noName;           // "客户名称不能为空！"
    QString updateQuestion;   // asked before a stored code is updated
    std::function<QString()> nextCode;   // 自动生成编号
    DataSet *refresh = nullptr;          // re-opened after every save
};

// The editor of a master record filed in a category (customers, suppliers):
// code with 自动生成编号, name, contact, address, phone, fax, bank, account,
// tax number, remark, and the category line "类别名称：". Callers create it
// with themselves as owner, reset it (ini) and set it up:
// - new record: setCategory with the caller's selected category;
// - the list's 修改: fillFrom the current row, Edit1 read-only, SpeedButton1 disabled;
// - the lookup's 修改: fillFrom the current row, no category.
// A save of a stored code asks before it updates that record and closes the
// editor; any other code is a new record in the category given, after which
// the editor stays open, reset, for the next one.
class MasterEditor : public QDialog
{
    Q_OBJECT

public:
    ~MasterEditor() override;

    QLineEdit *Edit1;          // code
    QLineEdit *Edit2;          // name
    QLineEdit *Edit3;          // 联系人
    QLineEdit *Edit4;          // address
    QLineEdit *Edit5;          // 联系电话
    QLineEdit *Edit6;          // 传真号
    QLineEdit *Edit7;          // 开户银行
    QLineEdit *Edit8;          // 公司账号
    QLineEdit *Edit9;          // 税号
    QPlainTextEdit *Memo1;     // 备注说明, at most 252 characters
    QLineEdit *ezdbh;          // the automatic code, not displayed
    QLabel *lblNodeCaption;    // the category, after "类别名称："
    QPushButton *BitBtn1;      // 保存
    QPushButton *BitBtn2;      // 返回
    QPushButton *SpeedButton1; // 自动生成编号

    // Empties the fields. The category stays.
    virtual void ini();
    void setCategory(const CategoryValues &category);
    // The fields from the current row of `row`.
    virtual void fillFrom(const DataSet &row);

protected:
    MasterEditor(const MasterEditorSetup &setup, QWidget *owner);

    // A further field, in the rows above 备注说明.
    void addField(const QString &label, QWidget *field);
    // The checks after the code's and the name's; false once the operator
    // has been told why nothing is saved.
    virtual bool checkFields() { return true; }
    // Completes the save with its statements and the columns of the
    // editor's own fields.
    virtual void prepare(MasterRecordSave &record) = 0;

private:
    void BitBtn1Click();
    void SpeedButton1Click();
    void Memo1Change();
    void save();

    MasterEditorSetup m_setup;
    QFormLayout *m_fields;
    QWidget *m_categoryLine;
    std::optional<CategoryValues> m_category;
};
