#pragma once

#include <QDialog>
#include <QVariantMap>

class DataSetModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// "基础参数设置": the option lists of dd_fzb (units of goods, settlement
// methods ...) from which the editors fill their drop-down boxes. Modal.
class TFormcssz : public QDialog
{
    Q_OBJECT

public:
    explicit TFormcssz(QWidget *owner = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1;          // "辅助设置"
    QComboBox *ComboBox1;        // 标志: the list's name
    QLineEdit *Edit23;           // 内容: the entry
    QPushButton *BitBtn17;       // 保存
    QPushButton *BitBtn18;       // 删除
    QPushButton *BitBtn19;       // 刷新所有
    QPushButton *BitBtn23;       // 返回
    QTableView *DBGrid5;         // over the data module's qnr

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ComboBox1Change();
    void BitBtn17Click();
    void BitBtn18Click();
    void BitBtn19Click();
    void FormClose();
    // Reopens qnr with the statement; the grid follows it.
    void showEntries(const QString &sql, const QVariantMap &parameters = {});

    DataSetModel *m_model;
    bool m_shown = false;
};

// The settings form while it runs (the window registry keeps it).
extern TFormcssz *Formcssz;
