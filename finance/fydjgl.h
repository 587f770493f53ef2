#pragma once

#include <QWidget>

class DataGrid;
class QPushButton;

// "会员等级设置": the member grades of dd_fydjb (qywycx) in name order, with
// the new-grade dialog, changing and deleting a grade and the export.
class TFormfydjgl : public QWidget
{
    Q_OBJECT

public:
    explicit TFormfydjgl(QWidget *parent = nullptr);
    ~TFormfydjgl() override;

    QPushButton *BitBtn1;    // 查询, hidden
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
    bool hasRows() const;

    bool m_shown = false;
};

// The grade list while it is open; null otherwise.
extern TFormfydjgl *Formfydjgl;
