#pragma once

#include <QDialog>

class DataSet;
class QLineEdit;
class QPushButton;

// "编辑业务员": adds a salesman to dd_ywyb or, for a name that is stored
// already, changes that salesman's phone, identity number and address
// without asking. Callers create it with the salesman list as owner, reset it
// (ini), fill it for 修改 and run it modally. After an update it closes; after
// an insert it stays open, reset, for the next salesman. Every save re-opens
// qywycx with its statement.
class TFormxzywy : public QDialog
{
    Q_OBJECT

public:
    explicit TFormxzywy(QWidget *owner = nullptr);
    ~TFormxzywy() override;

    QLineEdit *Edit1;        // 姓名
    QLineEdit *Edit2;        // 联系电话
    QLineEdit *Edit3;        // 身份证号
    QLineEdit *Edit4;        // 住址
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn2;    // 返回

    void ini();
    // The fields of the current row of `row` (qywycx).
    void fillFrom(const DataSet &row);

private:
    void BitBtn1Click();
    void save();
};

// The editor while the salesman list holds it; null otherwise.
extern TFormxzywy *Formxzywy;
