#pragma once

#include "masterdata/categorytree.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "导入供货商": takes suppliers over from the first worksheet of an Excel
// workbook (.xls), one per row below the heading row, in the columns code,
// name, address, contact, phone, fax, bank, account, tax number, remark. A
// stored code updates that supplier (its category stays), any other is filed
// in the category the supplier list handed over. The supplier list creates
// it, sets the category, runs it modally and frees it.
class TFormdrgys : public QDialog
{
    Q_OBJECT

public:
    explicit TFormdrgys(QWidget *owner = nullptr);
    ~TFormdrgys() override;

    QLabel *Label2;           // 供货商资料导入格式: opens the template folder
    QLabel *lblNodeCaption;   // the category, after "类别名称："
    QPushButton *BitBtn1;     // 导入供货商资料
    QProgressBar *pg1;

    void setCategory(const CategoryValues &category);

    // Refused while an import runs: it ends on its own.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Label2Click();
    void BitBtn1Click();
    void importFile(const QString &fileName);

    CategoryValues m_category;
    bool m_importing = false;
};

// The import window while the supplier list holds it; null otherwise.
extern TFormdrgys *Formdrgys;
