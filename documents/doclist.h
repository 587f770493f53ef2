#pragma once

// The document framework's list window with commands: the browsing list of
// docbrowser.h plus 新增, 修改/重打印 and 删除. A kind gives its
// DocumentListKind and overrides newDocument() and modifyDocument() (open its
// editor), deleteDocument() (its store's delete) and, where the kind has a
// reason of its own to keep a document, deleteRefusal(). The smallest kind to
// copy is the stock-in list, stock/rkgl.*.

#include "documents/docbrowser.h"

#include <QString>

class Connection;
class QComboBox;
class QLabel;

// The list window of stored documents of one kind that the operator also
// enters, changes and deletes: the browsing list with a warehouse box cbck
// among the filters, and 新增 spSkinButton2, 修改/重打印 spSkinButton6 and
// 删除 spSkinButton1, which are the kind's own (the hooks below); the list
// queries again after each, and after 修改/重打印 returns to SelectedDocNo.
class DocumentList : public DocumentBrowser
{
    Q_OBJECT

public:
    ~DocumentList() override;

    QComboBox *cbck;                // 仓库名: "所有" or a warehouse, typed or picked; null unless the kind has it
    QLabel *Label8;                 // the hint
    QPushButton *spSkinButton2;     // 新增; these three null without the document commands
    QPushButton *spSkinButton6;     // 修改/重打印
    QPushButton *spSkinButton1;     // 删除

protected:
    DocumentList(const DocumentListKind &kind, QWidget *parent);

    // 新增: the editor on a new document, shown modally and freed. A kind
    // without the document commands never calls these four.
    virtual void newDocument() {}
    // 修改/重打印: the stored document in the editor, shown modally and freed.
    virtual void modifyDocument(const QString &) {}
    // Why the document may not be deleted, or empty.
    virtual QString deleteRefusal(const QString &number);
    // 删除: reverses the document's effects and deletes its rows through the
    // document store; `iid` is the header row the operator chose.
    virtual void deleteDocument(const QString &, qlonglong) {}

    // Opening: the kind's date range, every warehouse, then the query.
    void FormShow() override;
    void restrictHeaders(DataSet &headers) override;

private:
    void spSkinButton2Click();
    void spSkinButton6Click();
    void spSkinButton1Click();
};
