/*
 * Edits the operators of the userk table through one shared dataset, dbhouse->quserk, shown both
 * as three fields and as a grid. Typing goes through fieldEdited into the dataset; the dataset's
 * signals come back through rowMoved, which records the stored code in m_rowCode and lets showRow
 * refill the fields and place the grid cursor. m_syncing marks cursor moves made by the program,
 * so that only the operator's own moves reach DBGridEh1RowChange. Saving checks the fields, asks
 * for the password, then writes the row and its password in one transaction.
 */
#include "core/user.h"

#include "core/CommonFuncs.h"
#include "core/Dialog.h"
#include "core/FormFrame.h"
#include "core/KeyPress.h"
#include "core/dbware.h"
#include "core/mmlr1.h"
#include "core/xgxm.h"
#include "platform/base/apperror.h"
#include "platform/db/dberror.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <optional>

// Set at the end of the constructor and cleared by the destructor.
Tuserfm *userfm = nullptr;

namespace {

const QString Hint = QStringLiteral("提示");

// Blanks and letter case do not count: " Admin " is trimmed and raised to "ADMIN" and matches.
bool IsSuperCode(const QString &code)
{
    return code.trimmed().toUpper() == QLatin1String("ADMIN");
}

// Only the current row takes in-place edits, and only while the window allows them.
class OperatorGridModel : public DataSetModel
{
public:
    // The rule is asked again at each flags() call, so a change in the window's state takes effect
    // without telling the model.
    OperatorGridModel(DataSet *dataSet, std::function<bool(const QModelIndex &)> editable, QObject *parent)
        : DataSetModel(dataSet, parent), m_editable(std::move(editable))
    {
        // The new operator's row, still empty, is marked "*" rather than numbered.
        const auto marks = [this] {
            // The last row is rowCount() - 1, which would be -1 for an empty grid, so nothing is
            // announced then.
            if (rowCount() > 0)
                emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        };
        // The "*" depends on the dataset's state and current row, not on the row's data, so the
        // headers are announced anew whenever one of these signals may have moved or ended it.
        connect(dataSet, &DataSet::rowChanged, this, marks);
        connect(dataSet, &DataSet::currentChanged, this, marks);
        connect(dataSet, &DataSet::rowInserted, this, marks);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Both tests are needed: the state belongs to the whole dataset, and only its current row
        // is the one being added.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole && section == dataSet()->row()
            && dataSet()->state() == DataSet::State::Insert)
            return QStringLiteral("*");
        return DataSetModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The rule can only take the edit flag away; a cell the base model keeps read-only stays
        // so.
        Qt::ItemFlags flags = DataSetModel::flags(index);
        if (!m_editable(index))
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }

private:
    std::function<bool(const QModelIndex &)> m_editable;
};

}

// dbhouse->quserk must exist already, since the model and the connections below use it. It is
// opened later, by FormShow.
Tuserfm::Tuserfm(QWidget *parent)
    : QWidget(parent)
{
    // Closing deletes the window, so a caller must not keep its own pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户管理"));

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("新增"));
    BitBtn2 = button("BitBtn2", QStringLiteral("修改"));
    BitBtn3 = button("BitBtn3", QStringLiteral("删除"));
    BitBtn4 = button("BitBtn4", QStringLiteral("取消"));
    BitBtn5 = button("BitBtn5", QStringLiteral("保存"));
    BitBtn6 = button("BitBtn6", QStringLiteral("密码修改"));
    BitBtn7 = button("BitBtn7", QStringLiteral("返回"));
    BitBtn8 = button("BitBtn8", QStringLiteral("修改操作员姓名"));

    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    DBEdit1 = field("DBEdit1");
    DBEdit2 = field("DBEdit2");
    DBEdit3 = field("DBEdit3");

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName("DBGridEh1");
    m_model = new OperatorGridModel(
        dbhouse->quserk,
        [this](const QModelIndex &index) {
            // m_rowCode holds the stored code and is empty for a new row, so a new row can be
            // typed in the grid while the super user's row stays locked.
            if (!m_gridEditable || index.row() != dbhouse->quserk->row() || IsSuperCode(m_rowCode))
                return false;
            // The code column follows the lock of DBEdit1, so the grid cannot change a code that
            // the field refuses to change.
            return m_model->column(index.column()).field != QLatin1String("dm") || !DBEdit1->isReadOnly();
        },
        this);
    m_model->setColumns({{"dm", QStringLiteral("用户代码")},
                         {"loginuser", QStringLiteral("用户姓名")},
                         {"userid", QStringLiteral("用户ID")}});
    // While the dataset adds, drops or reloads rows the view moves its current
    // row by itself; that is no operator moving the cursor. Connected before
    // the view's own handlers so the flag is up when they run; the dataset's
    // next cursor signal (rowMoved) lowers it.
    const auto holdSync = [this] { m_syncing = true; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, holdSync);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, holdSync);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, holdSync);
    DBGridEh1->setModel(m_model);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("密码修改"));
    N1->setObjectName("N1");
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in this window's coordinates, while popup() takes global ones.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户代号"), DBEdit1);
    fields->addRow(QStringLiteral("用户姓名"), DBEdit2);
    fields->addRow(QStringLiteral("用户ID"), DBEdit3);
    auto *notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("注：用户ID号不能有重复！"), this));
    notes->addWidget(new QLabel(QStringLiteral("admin用户是系统默认用户,用户代号不能删除和修改，密码可以修改"), this));
    notes->addWidget(new QLabel(QStringLiteral("输入用户ID后请直接回车或点上面的“保存”按钮！"), this));
    notes->addWidget(new QLabel(QStringLiteral("提示：设置好后，请先退出软件，再进入设置生效！"), this));
    notes->addStretch();
    auto *entry = new QHBoxLayout;
    entry->addLayout(fields);
    entry->addLayout(notes);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn8);
    bottom->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(entry);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(bottom);
    // Room for the notes beside the fields and a page of operators.
    resize(820, 560);

    connect(BitBtn1, &QPushButton::clicked, this, &Tuserfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tuserfm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tuserfm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tuserfm::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tuserfm::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tuserfm::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tuserfm::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tuserfm::BitBtn8Click);
    connect(N1, &QAction::triggered, this, &Tuserfm::BitBtn6Click);

    // textEdited fires for typing only, not for the setText in showRow. With textChanged here,
    // moving to another row would write the shown values back into the dataset.
    connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("dm", t); });
    connect(DBEdit2, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("loginuser", t); });
    connect(DBEdit3, &QLineEdit::textEdited, this, [this](const QString &t) { fieldEdited("userid", t); });
    // textChanged is right here, because the lock must also follow a code that showRow puts in
    // when the row changes.
    connect(DBEdit1, &QLineEdit::textChanged, this, &Tuserfm::CheckSuperCode);
    DBEdit1->installEventFilter(this);
    OnKeyPress(DBEdit1, [this](QChar &key) { DBEdit1KeyPress(key); });
    OnKeyPress(DBEdit2, [this](QChar &key) { DBEdit2KeyPress(key); });
    OnKeyPress(DBEdit3, [this](QChar &key) { DBEdit3KeyPress(key); });

    DataSet *q = dbhouse->quserk;
    // These connections make rowMoved the single place where the window catches up with the
    // dataset, whether a button, the grid or a field caused the change.
    connect(q, &DataSet::reset, this, &Tuserfm::rowMoved);
    connect(q, &DataSet::currentChanged, this, &Tuserfm::rowMoved);
    // A change in some other row must not refill the fields or lower m_syncing.
    connect(q, &DataSet::rowChanged, this, [this](int row) {
        if (row == dbhouse->quserk->row())
            rowMoved();
    });
    connect(DBGridEh1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { DBGridEh1CellClick(index.row()); });
    // setModel created this selection model, so the connection has to come after it; a later
    // setModel would bring a new selection model that is not connected. An invalid index means
    // that the cursor was cleared, not moved.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_syncing && current.isValid())
                    DBGridEh1RowChange(current.row());
            });
    connect(m_model, &DataSetModel::editFailed, this, [this](const QString &text) { Dialogs::message(text, this); });

    userfm = this;
}

Tuserfm::~Tuserfm()
{
    // If a second window was created meanwhile, userfm points to that one and has to stay.
    if (userfm == this)
        userfm = nullptr;
}

void Tuserfm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Running FormShow then would reopen the dataset under a half typed row.
    if (!event->spontaneous())
        FormShow();
}

// A new operator row left half typed is not stored on the way out.
void Tuserfm::closeEvent(QCloseEvent *event)
{
    if (dbhouse->quserk->isActive())
        dbhouse->quserk->cancel();
    QWidget::closeEvent(event);
}

// setEditable unlocks DBEdit1 without looking at the code in it, so the lock is worked out again
// as the focus enters or leaves. The event itself goes on to the field as usual.
bool Tuserfm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        CheckSuperCode();
    return QWidget::eventFilter(watched, event);
}

// Reads the operators afresh and starts a new row, so the window opens ready for adding.
void Tuserfm::FormShow()
{
    try {
        dbhouse->quserk->close();
        dbhouse->quserk->open();
        setEditable(true);
        dbhouse->quserk->append();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// ---- Binding of the fields and the grid to the current operator row --------

void Tuserfm::rowMoved()
{
    // The dataset has settled on its row, so cursor moves count as the operator's own again.
    m_syncing = false;
    const DataSet *q = dbhouse->quserk;
    if (q->state() == DataSet::State::Insert)
        m_rowCode.clear();
    else if (q->state() == DataSet::State::Browse)
        m_rowCode = q->isEmpty() ? QString() : q->text("dm");
    // In the Edit state m_rowCode was left alone above. If the code b02 is being changed to b03,
    // it still says b02, which is how the row is known in the table.
    showRow();
}

// Copies the current row into the fields and moves the grid cursor to it; without an open dataset
// or a row, both are cleared. It also serves to undo typing or a cursor move that was refused.
void Tuserfm::showRow()
{
    const DataSet *q = dbhouse->quserk;
    const bool onRow = q->isActive() && !q->isEmpty();
    const QList<QPair<QLineEdit *, QString>> bound = {{DBEdit1, "dm"}, {DBEdit2, "loginuser"}, {DBEdit3, "userid"}};
    for (const auto &[edit, field] : bound) {
        const QString text = onRow ? q->text(field) : QString();
        // Setting an equal text would still move the text cursor to the end, so a field being
        // typed in is left alone.
        if (edit->text() != text)
            edit->setText(text);
    }
    // The old value is put back afterwards instead of false, because showRow may run while a row
    // change is still holding the flag up.
    const bool syncing = m_syncing;
    m_syncing = true;
    if (onRow)
        DBGridEh1->selectionModel()->setCurrentIndex(m_model->index(q->row(), 0),
                                                      QItemSelectionModel::ClearAndSelect
                                                          | QItemSelectionModel::Rows);
    else
        DBGridEh1->selectionModel()->clear();
    m_syncing = syncing;
}

// Receives each typed change of a field. The super user check comes first, so a refused keystroke
// never puts the stored row into the Edit state.
void Tuserfm::fieldEdited(const QString &field, const QString &text)
{
    DataSet *q = dbhouse->quserk;
    if (!q->isActive())
        return;
    if (refuseSuperRow())
        return;
    try {
        // The first keystroke on a stored row starts the edit; a row being added or already in
        // edit just takes the value.
        if (q->state() == DataSet::State::Browse)
            q->edit();
        q->setValue(field, text);
    } catch (const AppError &error) {
        Dialogs::message(error, this);
        // The value was not taken, so the field goes back to what the dataset holds.
        showRow();
    }
}

// The super user's stored row takes no change from this window, however the
// cursor reached it; what is typed is thrown away.
bool Tuserfm::refuseSuperRow()
{
    // The stored code decides, not the text in DBEdit1, so typing another code over it does not
    // lift the protection. A new row is let through, as it has no stored code yet.
    DataSet *q = dbhouse->quserk;
    if (q->state() == DataSet::State::Insert || !IsSuperCode(m_rowCode))
        return false;
    Dialogs::message(QStringLiteral("超级用户不能修改！"), this);
    if (q->state() == DataSet::State::Edit)
        q->cancel();
    // Needed even when there was no edit to cancel: the field already shows the typed character
    // although the dataset never received it.
    showRow();
    return true;
}

// Leaving a typed row would store it without the checks of 保存.
bool Tuserfm::refusePendingRow()
{
    const DataSet *q = dbhouse->quserk;
    // isModified() tells a typed row from the blank one that FormShow and 新增 append; the blank one
    // may be left without a question.
    const bool pending = (q->state() == DataSet::State::Insert || q->state() == DataSet::State::Edit)
                         && q->isModified();
    if (pending)
        Dialogs::message(QStringLiteral("请先保存或取消正在编辑的用户！"), this);
    return pending;
}

// Takes the dataset to the row the operator moved to in the grid. The grid cursor has moved
// already, so each refusal or failure must end in showRow, which brings it back to the dataset's
// row.
void Tuserfm::DBGridEh1RowChange(int row)
{
    DataSet *q = dbhouse->quserk;
    if (!q->isActive() || row == q->row())
        return;
    if (refusePendingRow()) {
        showRow();
        return;
    }
    // An untouched new row goes away as the cursor leaves it.
    if (q->state() == DataSet::State::Insert && row > q->row())
        --row;
    try {
        // The dataset's own signals refresh the window during this call.
        q->moveTo(row);
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
    // Puts the cursor on the row the dataset really stands on, also after a failed move.
    showRow();
}

void Tuserfm::DBGridEh1CellClick(int row)
{
    // The click comes after the row change it caused. If that move was refused, the clicked row is
    // not the dataset's row and its code is not taken.
    const DataSet *q = dbhouse->quserk;
    if (q->isActive() && row == q->row() && !q->isEmpty())
        m_clickedCode = q->text("dm").trimmed().toUpper();
    CheckSuperCode();
}

void Tuserfm::CheckSuperCode()
{
    DBEdit1->setReadOnly(IsSuperCode(DBEdit1->text()));
}

// Switches the code and name fields and in-place editing in the grid together. The ID field is not
// touched, and the dataset does not change its state here.
void Tuserfm::setEditable(bool editable)
{
    DBEdit1->setReadOnly(!editable);
    DBEdit2->setReadOnly(!editable);
    m_gridEditable = editable;
}

// Both calls may throw AppError, so callers wrap this in a try block of their own.
void Tuserfm::reopen()
{
    dbhouse->quserk->close();
    dbhouse->quserk->open();
}

// ---- Keys ------------------------------------------------------------------

void Tuserfm::DBEdit1KeyPress(QChar &key)
{
    // Enter leads from code to name to ID, and in the ID field it saves.
    if (key == QChar('\r')) {
        key = QChar(0);
        DBEdit2->setFocus();
    }
}

void Tuserfm::DBEdit2KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        key = QChar(0);
        DBEdit3->setFocus();
    }
}

void Tuserfm::DBEdit3KeyPress(QChar &key)
{
    if (key == QChar('\r')) {
        // The key is cleared before the save, which may open dialogs, and the return keeps it away
        // from the numeric filter.
        key = QChar(0);
        BitBtn5Click();
        return;
    }
    NumericKeyFilter(key);
}

// ---- Commands --------------------------------------------------------------

// 新增
void Tuserfm::BitBtn1Click()
{
    // Must come before append(), which would leave the row being typed.
    if (refusePendingRow())
        return;
    setEditable(true);
    try {
        dbhouse->quserk->append();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
    DBEdit2->setFocus();
}

// 修改
void Tuserfm::BitBtn2Click()
{
    // Both tests ignore case, since DBGridEh1CellClick stores m_clickedCode in capitals.
    if (IsSuperCode(DBEdit1->text()) || m_clickedCode == QLatin1String("ADMIN")) {
        DBEdit1->setReadOnly(true);
        Dialogs::message(QStringLiteral("超级用户不能修改！"), this);
        return;
    }
    // This only unlocks the fields. The dataset enters the Edit state with the first typed change,
    // in fieldEdited.
    setEditable(true);
}

// 删除: the operator goes together with their rights.
void Tuserfm::BitBtn3Click()
{
    DataSet *q = dbhouse->quserk;
    try {
        dbhouse->pub->close();
        // Counted in the table and not in quserk, which may also hold a new row that is not stored
        // yet.
        dbhouse->pub->setSql("select * from userk");
        dbhouse->pub->open();
        const int operators = dbhouse->pub->recordCount();
        dbhouse->pub->close();
        if (operators == 1) {
            Dialogs::message(QStringLiteral("系统至少要有一条用户登录记录!"), this);
            return;
        }
        if (!q->isActive() || q->isEmpty()) {
            Dialogs::message(QStringLiteral("没有数据记录可删除了!"), this);
            return;
        }
        if (!Dialogs::question(QStringLiteral("您确定要删除该记录吗？!"), this))
            return;
        // The code may have been typed over in the row, so the stored one is tested as well.
        if (q->text("dm") == QLatin1String("admin") || m_rowCode == QLatin1String("admin")) {
            Dialogs::message(QStringLiteral("超级用户，不能删除!"), this);
            return;
        }
        // A row that was never stored has nothing to delete in the table; dropping it from the
        // dataset is enough.
        if (q->state() == DataSet::State::Insert) {
            q->cancel();
            return;
        }
        // Typed changes are thrown away first, so the code read next is the stored one and the
        // rights deleted belong to this operator.
        q->cancel();
        const QString code = q->text("dm").trimmed();
        // Both deletes stand or fall together: commit is reached only when neither has thrown.
        // Otherwise rights could remain for an operator who is gone.
        Transaction transaction(dbhouse->adoconn);
        q->remove();
        dbhouse->cx->close();
        // The rights are found by the operator's code, although the column is named loginuser; the
        // display name plays no part.
        dbhouse->cx->setSql("delete from yhqxb where loginuser= :dm");
        dbhouse->cx->setParam("dm", code);
        dbhouse->cx->execute();
        transaction.commit();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
        try {
            // The dataset may have dropped the row already although the delete was not committed,
            // so it is read again. A second failure is kept quiet, as the first has been told.
            reopen();
        } catch (const AppError &) {
        }
    }
}

// 取消
void Tuserfm::BitBtn4Click()
{
    setEditable(false);
    if (dbhouse->quserk->isActive())
        dbhouse->quserk->cancel();
    // Comes after cancel(), when the fields show the row that is left. An empty field is unlocked
    // again so that it can be filled in.
    if (DBEdit1->text().isEmpty())
        DBEdit1->setReadOnly(false);
    if (DBEdit2->text().isEmpty())
        DBEdit2->setReadOnly(false);
}

// 保存 (also Enter in 用户ID). The fields are checked before the password is asked for.
void Tuserfm::BitBtn5Click()
{
    DataSet *q = dbhouse->quserk;
    // Stands before the field checks, so the super user's row is refused whatever the fields hold.
    if (q->isActive() && !q->isEmpty() && refuseSuperRow())
        return;
    // Tells what is missing and puts the focus on that field. The typed row is kept, so the
    // operator can correct it and save again.
    const auto refuse = [this](QLineEdit *field, const QString &text) {
        Dialogs::information(Hint, text, this);
        field->setFocus();
    };
    if (DBEdit1->text().trimmed().isEmpty())
        return refuse(DBEdit1, QStringLiteral("请输入用户代号!"));
    if (DBEdit2->text().trimmed().isEmpty())
        return refuse(DBEdit2, QStringLiteral("请输入用户姓名!"));
    const QString id = DBEdit3->text();
    if (id.isEmpty())
        return refuse(DBEdit3, QStringLiteral("请输入用户ID号!"));
    // "01" stops here; "12a" has the right length and stops at the next test.
    if (id.size() != 3)
        return refuse(DBEdit3, QStringLiteral("输入用户ID号长度应为3位!"));
    // The key filter's rule, for an ID pasted past it: the ID goes into every document number.
    if (!IsNumericKeyText(id))
        return refuse(DBEdit3, QStringLiteral("用户ID只能由数字、“-”和“.”组成!"));

    // Two operators with one ID would draw the same document numbers, so an
    // edited operator is checked against every other operator too.
    try {
        // A taken ID leaves the row as typed, so only the ID has to be changed.
        if (heldByAnother("select * from userk where userid=:userid", "userid", id)) {
            Dialogs::information(Hint, QStringLiteral("用户ID不能重复！"), this);
            return;
        }
    } catch (const AppError &error) {
        Dialogs::message(error, this);
        return;
    }

    QString password;
    {
        // The inner block destroys the prompt as soon as its text is copied, before anything is
        // written. Cancelling it leaves the row unsaved and still typed.
        TDialogfm prompt(this);
        prompt.Label3->setText(QStringLiteral("用户代号：") + DBEdit1->text());
        if (prompt.exec() != QDialog::Accepted)
            return;
        password = prompt.Edit1->text();
    }
    if (!IsPasswordText(password)) {
        Dialogs::message(PasswordRule, this);
        return;
    }

    // Codes are kept without blanks around them, as the login and the rights look them up.
    const QString code = DBEdit1->text().trimmed();
    // A code already held is refused before the row is written.
    try {
        // On an edited row the comparison ignores case, so b02 may be saved as B02 without meeting
        // itself. Unlike a taken ID, a taken code cancels the whole typed row.
        if (heldByAnother("select * from userk where dm=:dm", "dm", code)) {
            Dialogs::information(Hint, QStringLiteral("用户重复，请重新输入!"), this);
            if (q->isActive())
                q->cancel();
            return;
        }
    } catch (const AppError &error) {
        Dialogs::message(error, this);
        return;
    }
    // Another PC may store the same code meanwhile, and a server writes a
    // failed statement into its log with its values: the row is written
    // without the password, which an update sets once the row stands.
    bool rowStood = false;
    std::optional<AppError> refused;   // for another reason than a taken code
    try {
        // There are three ways out of this block: the row stood and was committed, refused holds
        // an error, or neither, which means that the code was taken. The tests below tell them
        // apart.
        Transaction transaction(dbhouse->adoconn);
        try {
            // Puts the trimmed code in place of the typed one, so the row is stored under the same
            // code that was checked above and that the password update looks for.
            q->setValue("dm", code);
            q->setValue("grant1", QStringLiteral("所有"));
            q->setValue("ckmc", QString(""));
            q->post();
            rowStood = true;
        } catch (const DbError &error) {
            // A duplicate is not kept in refused; the test of rowStood further down reports it
            // with its own message.
            if (error.kind() != DbError::Kind::Duplicate)
                refused = error;
        } catch (const AppError &error) {
            refused = error;
        }
        if (rowStood) {
            // Runs on the connection that holds the transaction, so no operator is committed
            // without the password.
            dbhouse->adoconn.execute("update userk set pd= :pd where dm= :dm", {{"pd", password}, {"dm", code}});
            transaction.commit();
        }
    } catch (const AppError &error) {
        // The row posted above was not stored after all.
        Dialogs::message(error, this);
        // post() has already changed the dataset, so it is read again to show what the table
        // really holds.
        try {
            reopen();
        } catch (const AppError &) {
        }
        return;
    }
    // A lost connection or a full disk is told as it is; the row stays as
    // typed, still being added, for another 保存.
    if (refused) {
        Dialogs::message(*refused, this);
        return;
    }
    // With refused empty, only the duplicate is left: another PC stored the code after the check
    // above.
    if (!rowStood) {
        Dialogs::information(Hint, QStringLiteral("用户重复，请重新输入!"), this);
        if (q->isActive())
            q->cancel();
        return;
    }
    setEditable(false);
    try {
        // The save is already committed, so a failure here concerns the display only.
        reopen();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// Whether an operator other than the row being saved is found by `sql` with
// `value` as its `parameter`: for a new row any operator, for an edited one
// any but itself.
bool Tuserfm::heldByAnother(const QString &sql, const QString &parameter, const QString &value) const
{
    // Read before the query, because it decides how the rows found are judged.
    const bool adding = dbhouse->quserk->state() == DataSet::State::Insert;
    DataSet &qy = *dbhouse->qy;
    qy.close();
    qy.setSql(sql);
    qy.setParam(parameter, value);
    qy.open();
    bool held = false;
    // Stops at the first other operator. While b02 is edited, a found row b02 does not count, but
    // c03 does. m_rowCode is compared and not DBEdit1, which may already hold the new code.
    for (qy.first(); !qy.eof() && !held; qy.next())
        held = adding || qy.text("dm").compare(m_rowCode, Qt::CaseInsensitive) != 0;
    qy.close();
    return held;
}

// 密码修改 (button and pop-up item)
void Tuserfm::BitBtn6Click()
{
    QString oldPassword, newPassword;
    {
        // Both passwords are copied out before the block destroys the dialog.
        Tmmlr1_fm dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        oldPassword = dialog.OldPassword();
        newPassword = dialog.NewPassword();
    }
    try {
        const QString code = DBEdit1->text().trimmed();
        dbhouse->qy->close();
        // Code and old password are matched in one query, so an unknown code gets the same answer
        // as a wrong password.
        dbhouse->qy->setSql("select * from userk where dm= :sm and pd= :pd");
        dbhouse->qy->setParam("sm", code);
        dbhouse->qy->setParam("pd", oldPassword);
        dbhouse->qy->open();
        const bool found = !dbhouse->qy->isEmpty();
        dbhouse->qy->close();
        if (!found) {
            Dialogs::message(QStringLiteral("原密码输入不对！"), this);
            return;
        }
        dbhouse->qup->close();
        // Written straight to the table, past quserk, so a row being typed keeps its state.
        dbhouse->qup->setSql("update userk set pd=:aaspd where dm=:qdsm");
        dbhouse->qup->setParam("aaspd", newPassword);
        dbhouse->qup->setParam("qdsm", code);
        dbhouse->qup->execute();
        Dialogs::message(QStringLiteral("密码成功更改！"), this);
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// 返回
void Tuserfm::BitBtn7Click()
{
    CloseChildWindow(this);
}

// 修改操作员姓名: works on the stored operator of the current row, admin too.
void Tuserfm::BitBtn8Click()
{
    const DataSet *q = dbhouse->quserk;
    // A new row has an empty m_rowCode and is skipped, as no stored operator could be renamed yet.
    if (!q->isActive() || q->isEmpty() || m_rowCode.isEmpty())
        return;
    QString name;
    {
        TFormxgxm dialog(this);
        dialog.Edit1->setText(m_rowCode);
        dialog.Edit2->setText(q->text("loginuser"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.Edit2->text();
    }
    try {
        dbhouse->qup->close();
        dbhouse->qup->setSql("update userk set loginuser= :loginuser where dm= :dm ");
        dbhouse->qup->setParam("loginuser", name);
        // Finds the operator by the stored code, even if another one has been typed into the
        // field.
        dbhouse->qup->setParam("dm", m_rowCode);
        dbhouse->qup->execute();
        // The update went past quserk, so the grid shows the new name only after a fresh read.
        reopen();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}
