/*
 * Lets the operator view, add and delete the rows of dd_fzb, where bz names a list and nr is one
 * entry in it. Every view goes through showEntries, which reopens the data module's qnr under the
 * grid, while inserts run on qin and deletes on qup. Selecting a grid row moves qnr to it, and the
 * delete button takes its row from there. The data module has to exist before the form is built,
 * and qnr is closed when the dialog finishes.
 */
#include "core/cssz.h"

#include "core/dbware.h"
#include "platform/base/apperror.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TFormcssz *Formcssz = nullptr;

namespace {
const char AllEntries[] = "select * from dd_fzb order by bz,nr ";
const char ListEntries[] = "select * from dd_fzb where bz= :bz order by nr ";

// Runs a command of the form; a database error ends it with its message.
template<typename F>
void command(F &&f)
{
    // An AppError skips the remaining steps of the command, so steps that depend on success belong
    // after the statement. Other exceptions pass through.
    try {
        f();
    } catch (const AppError &error) {
        Dialogs::message(error);
    }
}
}

TFormcssz::TFormcssz(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("基础参数设置"));

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("辅助设置"));

    auto *group = new QGroupBox(QStringLiteral("其它辅助设置(商品单位，保质期，单据状态等分店设置)"), TabSheet1);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName("ComboBox1");
    // Typing is allowed so that an entry can start a list the box does not offer.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("商品单位"), QStringLiteral("结算方式")});
    // Adding items to an empty box selects the first one; this leaves it blank, matching the first
    // view of all lists.
    ComboBox1->setCurrentIndex(-1);
    // Otherwise pressing Enter would add the typed text to the box's own items.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit23 = new QLineEdit(group);
    Edit23->setObjectName("Edit23");
    auto button = [group](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, group);
        b->setObjectName(name);
        // Buttons in a dialog are auto-default, so without this Enter in an input field could
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn17 = button("BitBtn17", QStringLiteral("保存"));
    BitBtn18 = button("BitBtn18", QStringLiteral("删除"));
    BitBtn19 = button("BitBtn19", QStringLiteral("刷新所有"));
    BitBtn23 = button("BitBtn23", QStringLiteral("返回"));

    m_model = new DataSetModel(dbhouse->qnr, this);
    m_model->setColumns({{"bz", QStringLiteral("标志"), true}, {"nr", QStringLiteral("内容"), true}});
    DBGrid5 = new QTableView(group);
    DBGrid5->setObjectName("DBGrid5");
    DBGrid5->setModel(m_model);
    DBGrid5->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid5->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is for viewing and picking; changes go through the buttons.
    DBGrid5->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid5->horizontalHeader()->setStretchLastSection(true);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("标志"), group), 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("内容"), group), 1, 0);
    fields->addWidget(Edit23, 1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn17, BitBtn18, BitBtn19, BitBtn23})
        buttons->addWidget(b);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addLayout(buttons);
    groupLayout->addWidget(DBGrid5);

    auto *page = new QHBoxLayout(TabSheet1);
    page->addWidget(group);
    page->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(760, 480);

    // The dataset's current row is the grid's.
    connect(DBGrid5->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [](const QModelIndex &current) {
                // BitBtn18Click reads iid from qnr's current row, so without this move it could
                // delete a row other than the selected one. An invalid index has no row to move
                // to.
                if (current.isValid() && dbhouse->qnr->isActive())
                    dbhouse->qnr->moveTo(current.row());
            });
    // This signal reports a choice made in the box and textEdited reports typing. Both are needed
    // to follow the operator, and neither fires when code sets the text.
    connect(ComboBox1, &QComboBox::textActivated, this, &TFormcssz::ComboBox1Change);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TFormcssz::ComboBox1Change);
    connect(BitBtn17, &QPushButton::clicked, this, &TFormcssz::BitBtn17Click);
    connect(BitBtn18, &QPushButton::clicked, this, &TFormcssz::BitBtn18Click);
    connect(BitBtn19, &QPushButton::clicked, this, &TFormcssz::BitBtn19Click);
    connect(BitBtn23, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, &TFormcssz::FormClose);
}

// The window system can send more than one show event, so the flag keeps a later one from
// replacing the list the operator is looking at.
void TFormcssz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Errors are left to the caller, so calls are wrapped in command. The old result is closed before
// the statement and its parameters change.
void TFormcssz::showEntries(const QString &sql, const QVariantMap &parameters)
{
    DataSet *qnr = dbhouse->qnr;
    qnr->close();
    qnr->setSql(sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        qnr->setParam(it.key(), it.value());
    qnr->open();
    // Puts the grid's selection on qnr's own row, so both agree before the operator clicks. An
    // empty result has no row to select.
    if (!qnr->isEmpty())
        DBGrid5->setCurrentIndex(m_model->index(qnr->row(), 0));
}

void TFormcssz::FormShow()
{
    PageControl1->setCurrentWidget(TabSheet1);
    command([this] { showEntries(AllEntries); });
}

// Runs at each keystroke too, and the name must match in full: a partly typed name shows no
// entries unless a list is called that. A blank box shows the entries of all lists sorted by
// content.
void TFormcssz::ComboBox1Change()
{
    command([this] {
        const QString list = ComboBox1->currentText();
        if (!list.isEmpty())
            showEntries(ListEntries, {{"bz", list}});
        else
            showEntries("select * from dd_fzb  order by nr ");
    });
}

// Trimming serves the checks alone; both texts are stored as typed, surrounding spaces included.
void TFormcssz::BitBtn17Click()
{
    const QString list = ComboBox1->currentText();
    if (list.trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("标志不能为空！"));
        return;
    }
    if (Edit23->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("内容不能为空！"));
        return;
    }
    command([&] {
        DataSet *qin = dbhouse->qin;
        qin->close();
        qin->setSql("insert into dd_fzb(bz,nr)  values(:bz,:nr)");
        qin->setParam("bz", list);
        qin->setParam("nr", Edit23->text());
        qin->execute();
        // Reached after a successful insert, so a refused entry stays in the field for another
        // try. The list is then reopened to show the new row.
        Edit23->clear();
        showEntries(ListEntries, {{"bz", list}});
    });
}

// Without an open result and a current row there is no iid to delete by, so the click does
// nothing. Afterwards the grid shows all lists, even if one list was shown before.
void TFormcssz::BitBtn18Click()
{
    DataSet *qnr = dbhouse->qnr;
    if (!qnr->isActive() || qnr->isEmpty())
        return;
    if (!Dialogs::question(QStringLiteral("您确定要删你选择的这条记录吗？"), this))
        return;
    command([qnr, this] {
        DataSet *qup = dbhouse->qup;
        qup->close();
        qup->setSql("delete from dd_fzb where iid= :iid ");
        qup->setParam("iid", qnr->value("iid"));
        qup->execute();
        showEntries("select * from dd_fzb order by bz, nr ");
    });
}

// The box keeps its text, although the grid now shows all lists.
void TFormcssz::BitBtn19Click()
{
    command([this] { showEntries(AllEntries); });
}

// The dataset belongs to the data module and would otherwise stay open after the form has gone.
void TFormcssz::FormClose()
{
    dbhouse->qnr->close();
}
