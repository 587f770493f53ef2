/*
 * Edits the rights table yhqxb for one operator at a time, using datasets and a connection held by
 * the shared dbhouse. Showing the window opens the menu lists and fills the code list; choosing a
 * code loads that operator's rights into yhgrant. Entering a list decides whether the granting or
 * the revoking buttons work, and m_entered remembers that list for the grant button. Buttons and
 * double-clicks then write through the shared query cx and reopen yhgrant, so the right-hand list
 * shows what the table holds. Closing the window closes the three list datasets again.
 */
#include "core/yhsqgl.h"

#include "core/FormFrame.h"
#include "core/dbware.h"
#include "platform/base/apperror.h"
#include "platform/db/datasetmodel.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

Tyhsqglfm *yhsqglfm = nullptr;

namespace {

// The tooltip palette belongs to the whole application, not to one window, so closeEvent has to
// set another colour when this window goes.
void setHintColour(const QColor &colour)
{
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, colour);
    QToolTip::setPalette(palette);
}

// Runs a statement without a result on the shared query cx. The parameters are bound after setSql
// because they belong to the new statement. As each call replaces the statement of cx, a loop over
// rows that calls this must read them from another dataset.
void runCx(const QString &sql, const QVariantMap &parameters)
{
    DataSet *cx = dbhouse->cx;
    cx->setSql(sql);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        cx->setParam(it.key(), it.value());
    cx->execute();
}

// The order is operator code, item name, caption. GrantOne and the full grant in BitBtn4Click
// share this text and must bind t0, t1 and t2 alike.
const char *const InsertRight = "insert into yhqxb(loginuser,funcename,funccname)\n values(:t0,:t1,:t2)";

// One right of an operator, replacing an earlier grant of the same item.
void GrantOne(const QString &code, const QString &name, const QString &caption)
{
    // Delete and insert form one unit: commit is reached only after both, so an insert that throws
    // leaves the deletion of the earlier grant uncommitted.
    Transaction transaction(dbhouse->adoconn);
    // Granting an item already held removes the old row and writes one new row, so repeated grants
    // don't pile up and the stored caption is refreshed.
    runCx("delete from yhqxb where funcename=:fdde and loginuser= :user", {{"fdde", name}, {"user", code}});
    runCx(InsertRight, {{"t0", code}, {"t1", name}, {"t2", caption}});
    transaction.commit();
}

}

// Builds the controls and ties the three lists to their datasets; the rows come later, when
// FormShow opens funk and subfunk and a chosen code opens yhgrant.
Tyhsqglfm::Tyhsqglfm(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户授权管理"));
    setHintColour(QColor(221, 26, 99));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);

    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    Label3 = label("Label3", QStringLiteral("主要功能"));
    Label4 = label("Label4", QStringLiteral("相关子功能"));
    Label5 = label("Label5", QStringLiteral("当前使用功能"));

    auto list = [this](const char *name, const QString &hint) {
        auto *view = new QListView(this);
        view->setObjectName(name);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setToolTip(hint);
        view->setToolTipDuration(4000);
        // Two filters are needed because focus events go to the view itself while mouse events go
        // to its viewport; eventFilter compares with both.
        view->installEventFilter(this);
        // A double-click anywhere in a list counts, on a row or not.
        view->viewport()->installEventFilter(this);
        return view;
    };
    DBGrid1 = list("DBGrid1", QStringLiteral("双击此框一项，此功能所有子项被选中"));
    DBGrid2 = list("DBGrid2", QStringLiteral("双击此框一项，该功能即被选择"));
    DBGrid3 = list("DBGrid3", QStringLiteral("双击此框一项，该功能既被撤消"));
    bindList(DBGrid1, dbhouse->funk, "ownercname");
    bindList(DBGrid2, dbhouse->subfunk, "funccname");
    bindList(DBGrid3, dbhouse->yhgrant, "funccname");

    auto button = [this](const char *name, const QString &caption, QKeyCombination key) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setShortcut(QKeySequence(key));
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("授 权"), Qt::ALT | Qt::Key_S);
    BitBtn2 = button("BitBtn2", QStringLiteral("撤 消"), Qt::ALT | Qt::Key_Q);
    BitBtn3 = button("BitBtn3", QStringLiteral("全部撤消"), Qt::ALT | Qt::Key_N);
    BitBtn4 = button("BitBtn4", QStringLiteral("全部授权"), Qt::ALT | Qt::Key_A);
    BitBtn5 = button("BitBtn5", QStringLiteral("关闭"), Qt::ALT | Qt::Key_C);
    // Nothing can be granted or revoked until a list is entered. The state of BitBtn1 also matters
    // beyond its look: grantTopMenu and grantItem refuse to work while it is disabled.
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        b->setEnabled(false);

    auto *operatorLine = new QHBoxLayout;
    operatorLine->addWidget(new QLabel(QStringLiteral("代号"), this));
    operatorLine->addWidget(ComboBox1, 1);
    operatorLine->addWidget(new QLabel(QStringLiteral("姓名"), this));
    operatorLine->addWidget(Edit1, 1);
    auto *lists = new QGridLayout;
    lists->addWidget(Label3, 0, 0);
    lists->addWidget(Label4, 0, 1);
    lists->addWidget(Label5, 0, 3);
    lists->addWidget(DBGrid1, 1, 0);
    lists->addWidget(DBGrid2, 1, 1);
    lists->addWidget(DBGrid3, 1, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        buttons->addWidget(b);
    buttons->addStretch();
    lists->addLayout(buttons, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(operatorLine);
    layout->addLayout(lists, 1);
    layout->addWidget(new QLabel(QStringLiteral("注：权限设置好后，请重新登录系统！"), this));
    // Room for every menu item's caption in the three lists.
    resize(900, 600);

    ComboBox1->installEventFilter(this);
    // activated is emitted for a choice by the user only, so filling and resetting the box in
    // FormShow doesn't run ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, &Tyhsqglfm::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tyhsqglfm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tyhsqglfm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tyhsqglfm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tyhsqglfm::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });

    yhsqglfm = this;
}

Tyhsqglfm::~Tyhsqglfm()
{
    // The test leaves the pointer alone when another window of this kind has registered itself
    // since.
    if (yhsqglfm == this)
        yhsqglfm = nullptr;
}

// A list shows one field of its dataset; the list's current row and the
// dataset's cursor follow each other.
void Tyhsqglfm::bindList(QListView *list, DataSet *dataSet, const QString &field)
{
    // The list is the parent of the model, so both go together, while the dataset stays with
    // dbhouse.
    auto *model = new DataSetModel(dataSet, list);
    model->setColumns({{field, {}, true}});
    list->setModel(model);
    // The selection model is fetched after setModel, which installs a new one; a connection made
    // earlier would hang on the old one.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [dataSet](const QModelIndex &current) {
                // Comparing the rows ends the circle between list and cursor: a move that came
                // from the dataset finds both on the same row and isn't sent back.
                if (current.isValid() && dataSet->isActive() && current.row() != dataSet->row())
                    dataSet->moveTo(current.row());
            });
    // Runs when the dataset is reset or its cursor moves. A closed or empty dataset has no row to
    // select, so the list is left as it is.
    auto follow = [list, model, dataSet] {
        if (dataSet->isActive() && !dataSet->isEmpty())
            list->selectionModel()->setCurrentIndex(model->index(dataSet->row(), 0),
                                                    QItemSelectionModel::ClearAndSelect);
    };
    // With the list as context object these connections end when the list is destroyed; the
    // datasets outlive it and would otherwise call into a dead widget.
    connect(dataSet, &DataSet::reset, list, follow);
    connect(dataSet, &DataSet::currentChanged, list, follow);
}

void Tyhsqglfm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps the chosen operator and the lists as they were.
    if (!event->spontaneous())
        FormShow();
}

void Tyhsqglfm::closeEvent(QCloseEvent *event)
{
    // The datasets belong to dbhouse and stay after this window is deleted, so they are closed
    // here by hand.
    dbhouse->funk->close();
    dbhouse->subfunk->close();
    dbhouse->yhgrant->close();
    setHintColour(Qt::white);
    QWidget::closeEvent(event);
}

// Watches without consuming: the base class returns false, so the lists and the combo box still
// handle each event themselves. For a double-click, the first press has already moved the list's
// current row, and with it the dataset's cursor that the handlers read.
bool Tyhsqglfm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DBGrid1)
            DBGrid1Enter();
        else if (watched == DBGrid2)
            DBGrid2Enter();
        else if (watched == DBGrid3)
            DBGrid3Enter();
    } else if (event->type() == QEvent::FocusOut && watched == ComboBox1) {
        ComboBox1Exit();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == DBGrid1->viewport())
            DBGrid1DblClick();
        else if (watched == DBGrid2->viewport())
            DBGrid2DblClick();
        else if (watched == DBGrid3->viewport())
            DBGrid3DblClick();
    }
    return QWidget::eventFilter(watched, event);
}

void Tyhsqglfm::FormShow()
{
    ComboBox1->setFocus();
    try {
        DataSet *qed = dbhouse->qed;
        qed->close();
        qed->setSql("select * from userk ");
        qed->open();
        if (!qed->isEmpty() && qed->text("dm") != qed->text("dm").trimmed()) {
            qed->edit();
            qed->setValue("dm", qed->text("dm").trimmed());
            qed->post();
        }
        qed->close();

        dbhouse->funk->close();
        dbhouse->funk->setSql("select * from fcd ");
        dbhouse->funk->open();
        // subfunk opens after funk because it holds the items of the top menu selected there. Its
        // statement isn't set here, unlike that of funk.
        dbhouse->subfunk->open();

        // pub is borrowed just long enough to copy the codes into the box; ComboBox1Change uses
        // the same dataset with another statement.
        DataSet *pub = dbhouse->pub;
        pub->close();
        pub->setSql("select loginuser,dm from userk");
        pub->open();
        ComboBox1->clear();
        for (pub->first(); !pub->eof(); pub->next())
            ComboBox1->addItem(pub->text("dm"));
        pub->close();
        // Adding the first item to an empty combo box selects it. Resetting to -1 makes code()
        // empty, so no operator is chosen until the user picks one.
        ComboBox1->setCurrentIndex(-1);
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// Rights are granted, listed and revoked under the code as the operator
// window stores it and the login looks it up: without blanks around it.
QString Tyhsqglfm::code() const
{
    return ComboBox1->currentText().trimmed();
}

// Returns true when the action must stop, after telling the user; the handlers return at once on
// true.
bool Tyhsqglfm::refuseWithoutCode()
{
    if (!code().isEmpty())
        return false;
    Dialogs::message(QStringLiteral("代号不能为空！"), this);
    return true;
}

// Asked by the revoking handlers after refuseWithoutCode, with the same meaning of the result:
// true means refused and already reported.
bool Tyhsqglfm::refuseForSuperUser()
{
    const QString chosen = code();
    if (chosen != QLatin1String("admin") && chosen != QLatin1String("ADMIN"))
        return false;
    Dialogs::message(QStringLiteral("超级用户不能修改!"), this);
    return true;
}

// Reopening yhgrant also refreshes DBGrid3 through bindList. Errors are passed on, so the callers
// must catch AppError.
void Tyhsqglfm::loadRights(const QString &code)
{
    dbhouse->yhgrant->close();
    dbhouse->yhgrant->setSql("select * from yhqxb where loginuser= :tj ");
    dbhouse->yhgrant->setParam("tj", code);
    dbhouse->yhgrant->open();
}

// ---- The code list -----------------------------------------------------------

void Tyhsqglfm::ComboBox1Change()
{
    if (code().isEmpty())
        return;
    try {
        loadRights(code());
        // The name of exactly this operator, not of one whose code merely starts alike.
        DataSet *pub = dbhouse->pub;
        pub->close();
        pub->setSql("select loginuser,dm from userk where dm= :tj");
        pub->setParam("tj", code());
        pub->open();
        // A code without a matching row clears the name, so that of the operator chosen before
        // doesn't stay beside the new code.
        Edit1->setText(pub->isEmpty() ? QString() : pub->text("loginuser"));
        pub->close();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

void Tyhsqglfm::ComboBox1Exit()
{
    if (code().isEmpty())
        return;
    // Runs as the focus leaves the box, before the next widget receives its own focus event. The
    // rights are therefore open when DBGrid1Enter tests yhgrant.
    try {
        loadRights(code());
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// ---- Entering the lists ------------------------------------------------------

void Tyhsqglfm::markEntered(QLabel *label)
{
    // Kept after the focus has moved on: clicking a button takes the focus from the list, yet
    // BitBtn1Click must still know which list was meant.
    m_entered = label;
    for (QLabel *l : {Label3, Label4, Label5})
        l->setStyleSheet(l == label ? "color: red;" : "color: black;");
}

// The two pairs exclude each other: true enables 授 权 and 全部授权 and disables 撤 消 and 全部撤消, false
// does the reverse.
void Tyhsqglfm::setGranting(bool granting)
{
    BitBtn1->setEnabled(granting);
    BitBtn4->setEnabled(granting);
    BitBtn2->setEnabled(!granting);
    BitBtn3->setEnabled(!granting);
}

void Tyhsqglfm::DBGrid1Enter()
{
    markEntered(Label3);
    // If the rights aren't loaded or no code is chosen, the buttons keep their earlier state; only
    // the red label moves.
    if (dbhouse->yhgrant->isActive() && !code().isEmpty())
        setGranting(true);
}

void Tyhsqglfm::DBGrid2Enter()
{
    markEntered(Label4);
    if (!code().isEmpty())
        setGranting(true);
}

void Tyhsqglfm::DBGrid3Enter()
{
    markEntered(Label5);
    // No code is needed to enable revoking, because each revoking handler checks the code itself.
    if (dbhouse->funk->isActive())
        setGranting(false);
}

// ---- Granting ----------------------------------------------------------------

// The selected top menu and every item of it; an item that cannot be stored
// is skipped.
void Tyhsqglfm::grantTopMenu()
{
    DataSet *funk = dbhouse->funk;
    DataSet *subfunk = dbhouse->subfunk;
    if (!funk->isActive() || funk->isEmpty() || !BitBtn1->isEnabled()) {
        Dialogs::information(QStringLiteral("提示"), QStringLiteral("没有选择权限等级，操作无效!"), this);
        return;
    }
    // The top menu's own row comes first and its failure ends the whole action. Each item then has
    // its own transaction, so a failing one costs only itself: a menu with 3 items gives 4 rows,
    // or 3 if one item fails.
    GrantOne(code(), funk->text("ownerename"), funk->text("ownercname"));
    // Rows are read by index, which leaves the cursor of subfunk, and so the selection in DBGrid2,
    // where it was.
    for (int row = 0; row < subfunk->recordCount(); ++row) {
        try {
            GrantOne(code(), subfunk->value(row, "funcename").toString(),
                     subfunk->value(row, "funccname").toString());
        } catch (const AppError &) {
        }
    }
    loadRights(code());
}

// The selected item with its top menu.
void Tyhsqglfm::grantItem()
{
    DataSet *funk = dbhouse->funk;
    DataSet *subfunk = dbhouse->subfunk;
    if (!funk->isActive() || funk->isEmpty() || !BitBtn1->isEnabled() || !subfunk->isActive()
        || subfunk->isEmpty()) {
        Dialogs::information(QStringLiteral("提示"), QStringLiteral("没有选择权限等级，操作无效!"), this);
        return;
    }
    GrantOne(code(), funk->text("ownerename"), funk->text("ownercname"));
    // The top menu's row is already committed at this point and stays when the item can't be
    // stored.
    try {
        GrantOne(code(), subfunk->text("funcename"), subfunk->text("funccname"));
    } catch (const AppError &) {
        return;
    }
    loadRights(code());
}

void Tyhsqglfm::DBGrid1DblClick()
{
    if (refuseWithoutCode())
        return;
    try {
        grantTopMenu();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

void Tyhsqglfm::DBGrid2DblClick()
{
    if (refuseWithoutCode())
        return;
    try {
        grantItem();
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// 授 权: acts on the list whose label is red.
void Tyhsqglfm::BitBtn1Click()
{
    if (refuseWithoutCode())
        return;
    try {
        // m_entered decides between the whole menu and the single item. With the rights list
        // entered last, or no list yet, nothing happens.
        if (m_entered == Label3) {
            grantTopMenu();
        } else if (m_entered == Label4) {
            // The error is dropped here so that control still reaches loadRights below and the
            // list shows what was really stored.
            try {
                grantItem();
            } catch (const AppError &) {
            }
        } else {
            return;
        }
        loadRights(code());
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// 全部授权: every top menu and item, written under the chosen operator's code.
void Tyhsqglfm::BitBtn4Click()
{
    if (refuseWithoutCode())
        return;
    // Taken once, so all rows of this run go under the same code.
    const QString owner = code();
    try {
        // All or nothing, unlike grantTopMenu: one failing insert skips the commit for the
        // deletion and for every row before it.
        Transaction transaction(dbhouse->adoconn);
        // Clearing all rights first spares the delete per item that GrantOne makes.
        runCx("delete from yhqxb where loginuser=:swqdqq", {{"swqdqq", owner}});
        // qy holds the rows being walked while runCx works on cx. The result is one row per entry
        // of fcd and scd: 5 top menus and 30 items give 35 rights.
        DataSet *qy = dbhouse->qy;
        qy->close();
        qy->setSql("select * from fcd ");
        qy->open();
        for (qy->first(); !qy->eof(); qy->next())
            runCx(InsertRight, {{"t0", owner}, {"t1", qy->text("ownerename")}, {"t2", qy->text("ownercname")}});
        qy->close();
        qy->setSql("select * from scd ");
        qy->open();
        for (qy->first(); !qy->eof(); qy->next())
            runCx(InsertRight, {{"t0", owner}, {"t1", qy->text("funcename")}, {"t2", qy->text("funccname")}});
        qy->close();
        transaction.commit();
        loadRights(code());
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

// ---- Revoking ----------------------------------------------------------------

void Tyhsqglfm::revoke()
{
    // The order matters: an empty code is reported first and stops the test for the super user, so
    // at most one message appears.
    if (refuseWithoutCode() || refuseForSuperUser())
        return;
    DataSet *yhgrant = dbhouse->yhgrant;
    if (!yhgrant->isActive() || yhgrant->isEmpty())
        return;
    try {
        // Operator and item both come from the selected row rather than from the combo box, so the
        // right deleted is the one shown in the list.
        runCx("delete from yhqxb where loginuser= :user and funcename= :fdde",
              {{"user", yhgrant->text("loginuser")}, {"fdde", yhgrant->text("funcename")}});
        loadRights(code());
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}

void Tyhsqglfm::BitBtn2Click()
{
    revoke();
}

void Tyhsqglfm::DBGrid3DblClick()
{
    revoke();
}

// 全部撤消
void Tyhsqglfm::BitBtn3Click()
{
    if (refuseWithoutCode() || refuseForSuperUser())
        return;
    try {
        // Removes all rows of the operator in one statement, whatever is selected in the list;
        // loadRights then empties DBGrid3.
        runCx("delete from yhqxb where loginuser=:ssw2", {{"ssw2", code()}});
        Dialogs::message(QStringLiteral("用户权限删除成功！"), this);
        loadRights(code());
    } catch (const AppError &error) {
        Dialogs::message(error, this);
    }
}
