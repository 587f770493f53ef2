/*
 * Adds entering, changing and deleting to the browsing list of stored documents, with an optional
 * warehouse filter. Each command runs the kind's hook inside RunCommand and then has the list
 * queried again, so the rows shown follow what the hook stored. Changing and deleting first need a
 * current header row and do nothing without one. On opening, the dates and the warehouse box are
 * set before the first query.
 */
#include "documents/doclist.h"

#include "core/dbware.h"
#include "documents/doceditor.h"
#include "masterdata/command.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// This is both the first item of the box and the text restrictHeaders compares with, so the two
// must stay the same. Any other text is matched exactly against ckmc.
const QString AllWarehouses = QStringLiteral("所有");

}

DocumentList::DocumentList(const DocumentListKind &kind, QWidget *parent)
    : DocumentBrowser(kind, parent)
{
    cbck = nullptr;
    if (kind.warehouseBox) {
        cbck = new QComboBox(GroupBox1);
        cbck->setObjectName("cbck");
        cbck->setEditable(true);
        // A typed name is used for the query as it stands: it does not join the list, and without
        // a completer it is not extended to a listed name.
        cbck->setInsertPolicy(QComboBox::NoInsert);
        cbck->setCompleter(nullptr);
        cbck->setMaxVisibleItems(12);
        filterGrid->addWidget(new QLabel(QStringLiteral("仓库名"), GroupBox1), 1, 4, Qt::AlignRight);
        filterGrid->addWidget(cbck, 1, 5);
    }
    Label8 = new QLabel(kind.hint, GroupBox1);
    Label8->setObjectName(kind.hintName);
    Label8->setStyleSheet("color: red");
    // The buttons stay null for a kind without commands, which returns below before anything is
    // connected.
    spSkinButton2 = spSkinButton6 = spSkinButton1 = nullptr;
    if (!kind.documentCommands) {
        placeCommands({spSkinButton5, spSkinButton3, spSkinButton7, spSkinButton4, Label8});
        return;
    }
    spSkinButton2 = command("spSkinButton2", QStringLiteral("新增"));
    spSkinButton6 = command("spSkinButton6", kind.modifyCaption);
    spSkinButton1 = command("spSkinButton1", QStringLiteral("删除"));
    placeCommands(
        {spSkinButton5, spSkinButton2, spSkinButton6, spSkinButton3, spSkinButton7, spSkinButton1, spSkinButton4, Label8});

    connect(spSkinButton2, &QPushButton::clicked, this, &DocumentList::spSkinButton2Click);
    connect(spSkinButton6, &QPushButton::clicked, this, &DocumentList::spSkinButton6Click);
    connect(spSkinButton1, &QPushButton::clicked, this, &DocumentList::spSkinButton1Click);
}

DocumentList::~DocumentList() = default;

// Opens on the documents of the kind's range in every warehouse.
void DocumentList::FormShow()
{
    presetDates();
    if (cbck)
        RunCommand(this, [this] {
            // Emptied first, so that showing the window again does not list the warehouses twice.
            cbck->clear();
            cbck->addItem(AllWarehouses);
            cbck->addItems(WarehouseNames());
            cbck->setCurrentIndex(0);
        });
    BitBtn1Click();
}

void DocumentList::restrictHeaders(DataSet &headers)
{
    if (cbck && cbck->currentText() != AllWarehouses) {
        headers.addSql(" and ckmc= :ckmc ");
        headers.setParam("ckmc", cbck->currentText());
    }
}

void DocumentList::spSkinButton2Click()
{
    RunCommand(this, [this] { newDocument(); });
    BitBtn1Click();
}

// The current row, clicked or reached by the keys; afterwards the list goes
// back to the document clicked last.
void DocumentList::spSkinButton6Click()
{
    if (!hasHeaderRow())
        return;
    // Copied before the editor opens, so a change of the header dataset meanwhile cannot alter
    // which document is meant.
    const QString number = kind().headers->text(kind().numberField);
    RunCommand(this, [this, &number] { modifyDocument(number); });
    requeryAt(SelectedDocNo);
}

QString DocumentList::deleteRefusal(const QString &)
{
    return {};
}

void DocumentList::spSkinButton1Click()
{
    if (!hasHeaderRow())
        return;
    const QString number = kind().headers->text(kind().numberField);
    // The iid goes along with the number because a save gives the header a new one;
    // DocumentStore::remove uses it to notice a document changed since it was listed.
    const qlonglong iid = kind().headers->integer("iid");
    bool confirmed = false;
    RunCommand(this, [this, &number, iid, &confirmed] {
        // Asked before the confirmation, so the operator never confirms a deletion the kind
        // refuses.
        if (const QString refusal = deleteRefusal(number); !refusal.isEmpty()) {
            Dialogs::message(refusal, this);
            return;
        }
        confirmed = Dialogs::question(QStringLiteral("您确定要删除你选择的这条记录吗？"), this);
        if (!confirmed)
            return;
        deleteDocument(number, iid);
    });
    // A refusal or a "no" leaves the list as it is. The flag is set before deleteDocument runs, so
    // it tells that the operator agreed, not that the deletion succeeded.
    if (confirmed)
        BitBtn1Click();
}
