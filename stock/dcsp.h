#pragma once

#include "platform/ui/lookupdialog.h"

class QComboBox;

// "商品信息": the stock-row picker of the stock-taking entry over qdcsp. It
// first shows the rows the entry found; its own 查询 searches the code, name
// and model anywhere within the chosen warehouse. The entry reads the chosen
// row from qdcsp.
class TFormdcsp : public LookupDialog
{
    Q_OBJECT

public:
    explicit TFormdcsp(QWidget *owner = nullptr);
    ~TFormdcsp() override;

    QLineEdit *Edit1;        // 请输入商品编号或名称
    QComboBox *ComboBox2;    // 仓库名称: 所有, then every warehouse
    QPushButton *BitBtn3;    // 查询
    QPushButton *BitBtn1;    // 确定
    QPushButton *BitBtn2;    // 取消
    DataGrid *DBGrid1;

    // A choice from an empty list counts as cancelled.
    void choose() override;

protected:
    void search() override;
    void showEvent(QShowEvent *event) override;
};

// The picker while the entry holds it; null otherwise.
extern TFormdcsp *Formdcsp;
