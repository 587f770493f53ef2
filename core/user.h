#pragma once

#include <QChar>
#include <QString>
#include <QWidget>

class DataSetModel;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

// "用户管理": the operators of userk in a grid and three edit fields bound to
// the current row; add, change, delete, passwords and names. The code "admin"
// is the super user and keeps its code.
class Tuserfm : public QWidget
{
    Q_OBJECT

public:
    explicit Tuserfm(QWidget *parent = nullptr);
    ~Tuserfm() override;

    QLineEdit *DBEdit1;      // 用户代号 (dm)
    QLineEdit *DBEdit2;      // 用户姓名 (loginuser)
    QLineEdit *DBEdit3;      // 用户ID (userid)
    QTableView *DBGridEh1;
    QPushButton *BitBtn1;    // 新增
    QPushButton *BitBtn2;    // 修改
    QPushButton *BitBtn3;    // 删除
    QPushButton *BitBtn4;    // 取消
    QPushButton *BitBtn5;    // 保存
    QPushButton *BitBtn6;    // 密码修改
    QPushButton *BitBtn7;    // 返回
    QPushButton *BitBtn8;    // 修改操作员姓名
    QMenu *PopupMenu1;
    QAction *N1;             // 密码修改

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void DBEdit1KeyPress(QChar &key);
    void DBEdit2KeyPress(QChar &key);
    void DBEdit3KeyPress(QChar &key);
    void DBGridEh1CellClick(int row);
    void DBGridEh1RowChange(int row);
    void CheckSuperCode();

    void setEditable(bool editable);
    void fieldEdited(const QString &field, const QString &text);
    void rowMoved();
    void showRow();
    bool refusePendingRow();
    bool refuseSuperRow();
    void reopen();
    bool heldByAnother(const QString &sql, const QString &parameter, const QString &value) const;

    DataSetModel *m_model;
    bool m_gridEditable = false;
    bool m_syncing = false;
    QString m_clickedCode;   // code of the grid row last clicked, trimmed and upper-cased
    QString m_rowCode;       // stored code of the current row; empty for a new row
};

// The operator window while it is open; null otherwise.
extern Tuserfm *userfm;
