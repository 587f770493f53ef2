#pragma once

#include <QWidget>

class DataGrid;
class QLineEdit;
class QPushButton;

// "业务员管理": the salesmen of dd_ywyb (qywycx) whose name or phone begins
// with the search text, in name order, with the salesman editor, deleting a
// salesman and the export. Documents name their salesman by name only and
// are not looked at when a salesman is changed or deleted.
class TFormywygl : public QWidget
{
    Q_OBJECT

public:
    explicit TFormywygl(QWidget *parent = nullptr);
    ~TFormywygl() override;

    QLineEdit *Edit1;        // 姓名或电话
    QPushButton *BitBtn1;    // 查询
    QPushButton *BitBtn2;    // 新增
    QPushButton *BitBtn3;    // 修改
    QPushButton *BitBtn4;    // 删除
    QPushButton *BitBtn5;    // 导出Excel
    QPushButton *BitBtn6;    // 返回
    DataGrid *dbgrid3;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void query();

    bool m_shown = false;
};

// The salesman list while it is open; null otherwise.
extern TFormywygl *Formywygl;
