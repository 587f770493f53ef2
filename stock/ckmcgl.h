#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class Connection;
class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;

// "仓库名称设置": the warehouses of dd_ckmcb (qckcx) in name order; adds one,
// deletes one with its stock. Names may repeat; the stock rows, which know a
// warehouse only by its name, belong to every warehouse of that name.
class TFormckmcgl : public QWidget
{
    Q_OBJECT

public:
    explicit TFormckmcgl(QWidget *parent = nullptr);
    ~TFormckmcgl() override;

    QLineEdit *Edit2;        // 仓库编号
    QLineEdit *Edit1;        // 仓库名称
    QComboBox *ComboBox1;    // 是否主仓库
    QPushButton *BitBtn1;    // 保存
    QPushButton *BitBtn3;    // 刷新所有记录
    QPushButton *BitBtn4;    // 删除
    QPushButton *BitBtn5;    // 返回
    DataGrid *DBGrid1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void query();

    bool m_shown = false;
};

// The warehouse window while it is open; null otherwise.
extern TFormckmcgl *Formckmcgl;

// Adds a warehouse, texts as typed; a main one ("是") only while no other is
// main, which two PCs cannot both find at once. False when one exists.
bool StoreWarehouse(Connection &db, const QString &ckbh, const QString &ckmc, const QString &sfzck);
// Deletes the warehouse row `iid` and, unless another warehouse keeps its
// name, the stock of that name, in one transaction. False when the row is
// gone already (another PC deleted it).
bool DeleteWarehouse(Connection &db, qlonglong iid);
