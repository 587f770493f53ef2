#pragma once

#include "documents/doceditor.h"
#include "reservations/categoryline.h"

class QLineEdit;

// "编辑租赁项目类别": composes one rental category, a name and its goods
// with their rental prices. The operator enters the goods one line at a
// time in the line panel, typed or picked in the goods lookup (one goods
// ticked fills the panel, several are added at once), changes a line in
// TFormrkxglb or deletes it; the grid edits only the price. The lines live
// in the working table dd_mxbls of this PC's file.
//
// The category list creates it with itself as owner and, for a new category,
// runs ini; for a stored one it runs loadCategory, which remembers the stored
// header it loaded: saving replaces that one only, and is refused when
// another PC changed or deleted it meanwhile. A new category never replaces
// a stored one; when another PC stored its number meanwhile, the save takes
// the next. After a save the editor starts a new category.
class TFormxzdd : public DocumentEditor, public CategoryLineFields
{
    Q_OBJECT

public:
    explicit TFormxzdd(QWidget *owner = nullptr);
    ~TFormxzdd() override;

    QLineEdit *Edit1;     // the date, not shown
    QLineEdit *Edit2;     // the number, not shown
    QLineEdit *Edit3;     // 租赁类别
    QLineEdit *Edit5;     // the stored address, not shown

    // A new category: today, the next number, no name, no line.
    void ini() override;
    // Before a stored category is loaded: today, no name, the panel cleared;
    // the number and the working table are left to the load.
    void ini2();
    // The stored category to be changed: its lines in their stored order and
    // its header. Throws AppError when it is no longer stored.
    void loadCategory(const QString &number);

    void BitBtn6Click();  // 保存整张类别

protected:
    QString documentNumber() const override;
    void setDocumentNumber(const QString &number) override;
    void lookUpGoods() override;   // BitBtn11

private:
    void reset();
    std::optional<QVariantMap> panelLine();
    QVariantMap workingLine(const QString &code, const QString &name, const QString &model, const QString &unit,
                            double price, const QString &goodsCategory) const;
    void changeLine();
};

// The editor while its list holds it; null otherwise.
extern TFormxzdd *Formxzdd;
