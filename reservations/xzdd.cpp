/*
 * Composes a rental category in the local working table dd_mxbls and stores it in the shared
 * database on request. ini() or loadCategory() must run first to set the number, loadedIid and the
 * working lines. Lines then arrive through panelLine() or lookUpGoods(), both of which build their
 * row with workingLine(), and are altered by changeLine(). BitBtn6Click() checks the working rows,
 * reads them back and passes them with the header fields to StoreCategory().
 */
#include "reservations/xzdd.h"

#include "core/CommonFuncs.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "masterdata/command.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "reservations/categorystore.h"
#include "reservations/rkxglb.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormxzdd *Formxzdd = nullptr;

namespace {

// The insert and update statements in this file spell the table name out, so a new name has to be
// changed there too.
const QString Lines = QStringLiteral("dd_mxbls");

DocumentKind categoryKind()
{
    DocumentKind kind;
    kind.caption = QStringLiteral("编辑租赁项目类别");
    const auto column = [](const char *field, const QString &title, int width) {
        return DataGrid::Column{.field = field, .title = title, .width = width, .readOnly = true};
    };
    // dj is the one column not built by the helper above, which makes its columns read-only. It
    // can therefore be edited in the grid and carries the number rule for prices.
    kind.lines = {.table = Lines,
                  .data = dbhouse->qddbd,
                  .blankRowSql = {},
                  .blankRow = {},
                  .numberParam = {},
                  .columns = {column("ph", QStringLiteral("设备类别"), 120),
                              column("spbh", QStringLiteral("商品编号"), 120),
                              column("spmc", QStringLiteral("商品名称"), 220),
                              column("xhgg", QStringLiteral("型号规格"), 140),
                              column("dw", QStringLiteral("单位"), 70),
                              {.field = "dj", .title = QStringLiteral("租赁单价"), .width = 100,
                               .number = RuleOf(NumberKind::Price)}}};
    kind.resetCaption = QStringLiteral("重填租赁类别");
    kind.saveCaption = QStringLiteral("保存整张类别");
    kind.pageTabs = false;
    kind.rowMenu = false;
    kind.picture = false;
    kind.printing = false;
    // The parameters of insertSql are the keys of the map workingLine() returns; a column added to
    // one must be added to the other.
    kind.panel = LinePanel{
        .caption = QStringLiteral("输入一行租赁设备记录"),
        .hints = {QStringLiteral("提示:输入一行记录后，点“输入完一行确定”"),
                  QStringLiteral("按钮整张类别录入完后点“保存整张类别”按钮！")},
        .insertSql = "insert into dd_mxbls(ddbh,spbh,spmc,xhgg,sppyzjh,dw,dj,ph,czy,drq,yjrq,scrq,yxrq,yjsl,jhdj,"
                     "sfzx,bzsm,pzwh)"
                     " values(:ddbh,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:dj,:ph,:czy,:drq,:yjrq,:scrq,:yxrq,:yjsl,:jhdj,"
                     ":sfzx,:bzsm,:pzwh)",
        .downArrowAdds = false,
    };
    return kind;
}

// Every column of the stored lines, as the working table holds them.
const char *const CopyLine =
    "insert into dd_mxbls(ddbh,khbh,khmc,khdz,khpyzjh,lxr,lxdh,ywy,spbh,spmc,xhgg,sppyzjh,dw,ddsl,dj,ddje "
    " ,czy,yjrq,drq,bzsm,yjsl,jhdj,htbh,ddzt,sfzx,scrq,qx,qxdw,yxrq,ph,pzwh)"
    " values(:ddbh,:khbh,:khmc,:khdz,:khpyzjh,:lxr,:lxdh,:ywy,:spbh,:spmc,:xhgg,:sppyzjh,:dw,:ddsl,:dj,:ddje"
    " ,:czy,:yjrq,:drq,:bzsm,:yjsl,:jhdj,:htbh,:ddzt,:sfzx,:scrq,:qx,:qxdw,:yxrq,:ph,:pzwh)";
}

TFormxzdd::TFormxzdd(QWidget *owner)
    : DocumentEditor(categoryKind(), owner)
{
    Formxzdd = this;
    resize(1040, 595);

    Edit1 = headerEdit("Edit1");
    Edit2 = headerEdit("Edit2", true);
    Edit3 = headerEdit("Edit3");
    Edit5 = headerEdit("Edit5");
    // Hidden, yet they hold the editor's state: Edit1 the date given to new lines, Edit2 the
    // number, and Edit5 the stored address, which is carried along so that saving a loaded
    // category passes it on again.
    for (QLineEdit *hidden : {Edit1, Edit2, Edit5})
        hidden->hide();
    auto *header = new QWidget(this);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(QStringLiteral("租赁类别"), header));
    line->addWidget(Edit3, 1);
    line->addStretch(1);
    setHeader(header);

    auto *fields = new QWidget(this);
    createLineFields(fields);
    fields->layout()->setContentsMargins(0, 0, 0, 0);
    setLinePanel(fields, {.add = [this] { return panelLine(); },
                          .clear = [this] {
                              clear();
                              Edit6->setFocus();
                          },
                          .change = [this] { changeLine(); }});

    // Enter walks from the name through the panel to its confirmation; in
    // the goods code it looks the goods up.
    enterMoves(Edit3, [this] { Edit6->setFocus(); });
    enterMoves(Edit6, [this] { BitBtn11->click(); });
    // Six widgets give five links, from Edit7 to Edit8 and so on up to Edit13 to BitBtn1. The
    // button receives the focus but is not clicked, so the operator can still look at the line
    // before adding it. Each link captures its target by value, because the loop is long over when
    // Enter is pressed.
    const QList<QWidget *> chain = {Edit7, Edit8, eph, ComboBox3, Edit13, BitBtn1};
    for (int i = 0; i + 1 < chain.size(); ++i)
        enterMoves(chain.at(i), [next = chain.at(i + 1)] { next->setFocus(); });

    connect(BitBtn11, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { lookUpGoods(); }); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { BitBtn6Click(); }); });
}

TFormxzdd::~TFormxzdd()
{
    if (Formxzdd == this)
        Formxzdd = nullptr;
}

QString TFormxzdd::documentNumber() const
{
    return Edit2->text();
}

void TFormxzdd::setDocumentNumber(const QString &number)
{
    Edit2->setText(number);
}

// ---- New and stored categories -----------------------------------------------

void TFormxzdd::ini()
{
    const QString number = NextOrderNo();   // first: a failure there leaves the fields as they were
    Edit2->setText(number);
    // Zero marks the category as new, so the save does not replace a stored header. Without this,
    // an editor that had loaded a category before would still refer to that one.
    loadedIid = 0;
    reset();
    // Has to follow reset(), which refills the unit box as its last step.
    ComboBox3->setEditText({});
    EmptyWorkingTable(kind().lines);
    refreshLines();
}

void TFormxzdd::ini2()
{
    reset();
}

// Shared by new and loaded categories, so it leaves the number, loadedIid and the working table
// alone; its callers deal with those.
void TFormxzdd::reset()
{
    Edit1->setText(Clock::today().toString("yyyy-MM-dd"));
    Edit3->clear();
    Edit5->clear();
    clear();
    fillUnits(ComboBox3);
}

// The header is read first: a category gone meanwhile leaves the editor as
// it was. The lines are copied in one local transaction.
void TFormxzdd::loadCategory(const QString &number)
{
    DataSet stored("qcxhz", &dbhouse->adoconn);
    stored.setSql("select * from dd_hzb where ddbh= :ddbh ");
    stored.setParam("ddbh", number);
    stored.open();
    if (stored.isEmpty())
        throw AppError(QStringLiteral("%1%2已不存在，可能已被删除！").arg(CategoryKindName, number));
    const DataGrid::Freeze frozen(DBGrid1);
    // The transaction covers the local file, where the lines are written; the shared database is
    // only read. If the copy fails, the rollback also undoes the emptying, so the earlier working
    // lines come back and are shown again. The error is passed on, which keeps the category list
    // from opening the editor.
    Transaction local(dbhouse->adobd);
    try {
        EmptyWorkingTable(kind().lines);
        CopyStoredRows("select * from dd_mxb where ddbh= :ddbh order by iid ", number, CopyLine);
        ini2();
        local.commit();
    } catch (const AppError &) {
        local.rollback();
        refreshLines();
        throw;
    }
    // A category stored without a date keeps today's, so that lines can be added to it.
    if (const QDate saved = stored.dateTime("drq").date(); saved.isValid())
        Edit1->setText(saved.toString("yyyy-MM-dd"));
    // The header fields are filled after ini2(), which would otherwise clear the name and address
    // again.
    Edit2->setText(stored.text("ddbh"));
    Edit3->setText(stored.text("khmc"));
    Edit5->setText(stored.text("khdz"));
    // Set only once the lines have been copied. The save hands it to StoreCategory() as the header
    // that is to be replaced.
    loadedIid = stored.integer("iid");
    refreshLines();
}

// ---- The line panel ----------------------------------------------------------

QVariantMap TFormxzdd::workingLine(const QString &code, const QString &name, const QString &model,
                                   const QString &unit, double price, const QString &goodsCategory) const
{
    using Sql::text;
    // A variant with the type QDateTime but no value, so the three unused date columns still get a
    // parameter of a date type.
    const QVariant noDate(QMetaType(QMetaType::QDateTime));
    // The initials are derived from the goods name here, so typed and picked goods get them the
    // same way. The line's date comes from Edit1, which for a loaded category is its stored date
    // rather than today.
    return {{"ddbh", text(Edit2->text())}, {"spbh", text(code)}, {"spmc", text(name)}, {"xhgg", text(model)},
            {"sppyzjh", text(PinyinInitials(name))}, {"dw", text(unit)}, {"dj", price},
            {"ph", text(goodsCategory)}, {"czy", text(CurrentUserName)},
            {"drq", Sql::toDateTime(Edit1->text())}, {"yjrq", noDate}, {"scrq", noDate}, {"yxrq", noDate},
            {"yjsl", 0.0}, {"jhdj", 0.0}, {"sfzx", false}, {"bzsm", QString("")}, {"pzwh", QString("")}};
}

// Checks the fields from the header down and stops at the first that fails, with the cursor placed
// where the operator can correct it. An empty result means no line is to be added.
std::optional<QVariantMap> TFormxzdd::panelLine()
{
    const auto refuse = [this](const QString &message, QWidget *field) -> std::optional<QVariantMap> {
        Dialogs::message(message, this);
        field->setFocus();
        return std::nullopt;
    };
    // The date field is hidden and cannot take the cursor, so it goes to the name instead.
    if (Edit1->text().isEmpty())
        return refuse(QStringLiteral("日期不能为空！"), Edit3);
    if (Edit3->text().isEmpty())
        return refuse(QStringLiteral("租赁类型不能为空！"), Edit3);
    if (Edit6->text().isEmpty())
        return refuse(QStringLiteral("设备编号不能为空！"), Edit6);
    if (Edit7->text().isEmpty())
        return refuse(QStringLiteral("设备名称不能为空！"), Edit7);
    const std::optional<double> typed = price(this, true);
    if (!typed)
        return std::nullopt;
    return workingLine(Edit6->text(), Edit7->text(), Edit8->text(), ComboBox3->currentText(), *typed, eph->text());
}

// One goods ticked fills the panel, to be confirmed there; several are
// added as lines at once, the panel left as it was.
void TFormxzdd::lookUpGoods()
{
    const GoodsPicks picks = lookUp(this);
    if (picks.outcome != LookupOutcome::Taken)
        return;
    if (picks.rows.size() == 1) {
        fill(picks.rows.first());
        return;
    }
    Transaction local(dbhouse->adobd);
    // These rows do not pass through panelLine(), so they can be added while the category name is
    // still empty; BitBtn6Click() asks for it later. The goods' xsdj becomes the rental price dj,
    // and a value that is no number counts as 0; lb becomes the line's ph. Three goods ticked give
    // three inserts, one commit and one refresh.
    for (const QVariantMap &goods : picks.rows)
        insertPanelRow(workingLine(DataSet::textOf(goods.value("spbh")), DataSet::textOf(goods.value("spmc")),
                                   DataSet::textOf(goods.value("xhgg")), DataSet::textOf(goods.value("dw")),
                                   goods.value("xsdj").toDouble(), DataSet::textOf(goods.value("lb"))));
    local.commit();
    refreshLines();
}

void TFormxzdd::changeLine()
{
    const DataSet &lines = *kind().lines.data;
    // The dialog works on copies of the current line's values, so 返回 needs nothing undone. The
    // table is written only after a confirmed close, when typedPrice() holds the checked number.
    TFormrkxglb dialog(this);
    dialog.Edit6->setText(lines.text("spbh"));
    dialog.Edit7->setText(lines.text("spmc"));
    dialog.Edit8->setText(lines.text("xhgg"));
    dialog.eph->setText(lines.text("ph"));
    dialog.ComboBox3->setEditText(lines.text("dw"));
    dialog.Edit13->setText(FloatToStr(lines.number("dj")));
    if (dialog.exec() != TFormrkxglb::Confirmed)
        return;
    using Sql::text;
    // The map has no iid, so changeCurrentLine() has to supply it for the current row. The
    // statement does not name ddbh, czy and drq, which keep the values the line was added with.
    changeCurrentLine("update dd_mxbls set ddsl= :ddsl,dj= :dj ,ddje= :ddje,bzsm= :bzsm,ph= :ph "
                      ",dw= :dw,spbh= :spbh,spmc= :spmc,xhgg= :xhgg  where iid= :iid ",
                      {{"ddsl", 1.0}, {"dj", dialog.typedPrice()}, {"ddje", 0.0}, {"bzsm", QString("")},
                       {"ph", text(dialog.eph->text())}, {"dw", text(dialog.ComboBox3->currentText())},
                       {"spbh", text(dialog.Edit6->text())}, {"spmc", text(dialog.Edit7->text())},
                       {"xhgg", text(dialog.Edit8->text())}});
}

// ---- Save --------------------------------------------------------------------

// A price typed into the grid counts; a category without lines is not saved.
void TFormxzdd::BitBtn6Click()
{
    const DataSet &lines = *kind().lines.data;
    // With no lines there is nothing to store, and the button does nothing, without a message.
    if (!lines.isActive() || lines.isEmpty())
        return;
    if (Edit3->text().isEmpty()) {
        Dialogs::message(QStringLiteral("租赁类别不能为空！"), this);
        Edit3->setFocus();
        return;
    }
    saveDocument(CategoryKindName, [this] {
        // Prices can be typed straight into the grid, past the check in panelLine(), so the
        // working rows are checked before they are read for storing.
        CheckWorkingNumbers(kind().lines);
        // The header gets the day of saving, not the date in Edit1. A category dated 2024-03-01
        // that is loaded and saved on 2024-03-10 passes 2024-03-10 here, while lines added in
        // between carry 2024-03-01.
        const StoredCategory stored = StoreCategory(dbhouse->adoconn, {.number = Edit2->text(),
                                                                      .loadedIid = loadedIid,
                                                                      .name = Edit3->text(),
                                                                      .address = Edit5->text(),
                                                                      .date = Clock::today(),
                                                                      .operatorName = CurrentUserName,
                                                                      .lines = ReadWorkingRows(Lines)});
        // Both values come from the store, since the number may not be the one in Edit2 and the
        // header's iid is known only after storing.
        return Stored{stored.number, stored.iid};
    });
}
