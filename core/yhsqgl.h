#pragma once

#include <QString>
#include <QWidget>

class DataSet;
class DataSetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// "用户授权管理": grants and revokes, per operator, the main-menu items that
// the next login enables. Top menus (fcd) and their items (scd) on the left,
// the operator's rights (yhqxb) on the right.
class Tyhsqglfm : public QWidget
{
    Q_OBJECT

public:
    explicit Tyhsqglfm(QWidget *parent = nullptr);
    ~Tyhsqglfm() override;

    QComboBox *ComboBox1;    // 代号
    QLineEdit *Edit1;        // 姓名
    QLabel *Label3;          // 主要功能
    QLabel *Label4;          // 相关子功能
    QLabel *Label5;          // 当前使用功能
    QListView *DBGrid1;      // top menus (funk)
    QListView *DBGrid2;      // items of the selected top menu (subfunk)
    QListView *DBGrid3;      // the operator's rights (yhgrant)
    QPushButton *BitBtn1;    // 授 权
    QPushButton *BitBtn2;    // 撤 消
    QPushButton *BitBtn3;    // 全部撤消
    QPushButton *BitBtn4;    // 全部授权
    QPushButton *BitBtn5;    // 关闭

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void ComboBox1Change();
    void ComboBox1Exit();
    void DBGrid1Enter();
    void DBGrid2Enter();
    void DBGrid3Enter();
    void DBGrid1DblClick();
    void DBGrid2DblClick();
    void DBGrid3DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

    QString code() const;
    bool refuseWithoutCode();
    bool refuseForSuperUser();
    void bindList(QListView *list, DataSet *dataSet, const QString &field);
    void markEntered(QLabel *label);
    void setGranting(bool granting);
    void grantTopMenu();
    void grantItem();
    void revoke();
    void loadRights(const QString &code);

    QLabel *m_entered = nullptr;   // label of the list last entered, shown in red
};

// The rights editor while it is open; null otherwise.
extern Tyhsqglfm *yhsqglfm;
