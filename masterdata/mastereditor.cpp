/*
 * Builds the form shared by the customer and supplier editors and carries its contents to
 * SaveMasterRecord(). A derived editor passes its table, column names and texts to the
 * constructor, adds fields with addField(), and completes the save through checkFields() and
 * prepare(). Callers run ini() first, then setCategory() or fillFrom(), then exec(). The category
 * is held apart from the fields, so it survives the reset after an insert and serves the next
 * record.
 */
#include "masterdata/mastereditor.h"

#include "core/HzSpell.h"
#include "masterdata/command.h"
#include "masterdata/mastersave.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counted as QString::size() counts, in UTF-16 units, so a Chinese character of the basic plane is
// one.
constexpr int RemarkLength = 252;

}

MasterEditor::MasterEditor(const MasterEditorSetup &setup, QWidget *owner)
    : QDialog(owner)
    , m_setup(setup)
{
    KeepOpenOnEscape(this);
    setWindowTitle(setup.caption);

    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit3 = field("Edit3");
    Edit4 = field("Edit4");
    Edit5 = field("Edit5");
    Edit6 = field("Edit6");
    Edit7 = field("Edit7");
    Edit8 = field("Edit8");
    Edit9 = field("Edit9");
    // A hidden field serves as storage for the generated code, so that ini(), fillFrom() and
    // save() treat it like the visible ones.
    ezdbh = field("ezdbh");
    ezdbh->hide();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(70);
    lblNodeCaption = new QLabel(this);
    lblNodeCaption->setObjectName("lblNodeCaption");

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // In a dialog, push buttons are auto-default, and Enter in a line edit would press one of
        // them. Switched off, Enter cannot save or close by accident.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("返回"));
    SpeedButton1 = button("SpeedButton1", QStringLiteral("自动生成编号"));

    m_categoryLine = CategoryLine(lblNodeCaption, this);

    auto *code = new QHBoxLayout;
    code->addWidget(Edit1, 1);
    code->addWidget(SpeedButton1);
    m_fields = new QFormLayout;
    m_fields->addRow(setup.codeLabel, code);
    m_fields->addRow(setup.nameLabel, Edit2);
    m_fields->addRow(QStringLiteral("联系人"), Edit3);
    m_fields->addRow(setup.addressLabel, Edit4);
    m_fields->addRow(QStringLiteral("联系电话"), Edit5);
    m_fields->addRow(QStringLiteral("传真号"), Edit6);
    m_fields->addRow(QStringLiteral("开户银行"), Edit7);
    m_fields->addRow(QStringLiteral("公司账号"), Edit8);
    m_fields->addRow(QStringLiteral("税号"), Edit9);
    // The remark must stay the last row, because addField() inserts relative to the end.
    m_fields->addRow(QStringLiteral("备注说明"), Memo1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_categoryLine);
    layout->addLayout(m_fields);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &MasterEditor::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QPushButton::clicked, this, &MasterEditor::SpeedButton1Click);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &MasterEditor::Memo1Change);
}

MasterEditor::~MasterEditor() = default;

void MasterEditor::addField(const QString &label, QWidget *field)
{
    // The form starts with ten rows, so the first added field goes in at index 9, above the
    // remark. The next finds eleven rows and goes in at 10, below the first: added fields appear
    // in the order of the calls.
    m_fields->insertRow(m_fields->rowCount() - 1, label, field);
}

void MasterEditor::ini()
{
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, ezdbh})
        edit->clear();
    Memo1->clear();
}

void MasterEditor::setCategory(const CategoryValues &category)
{
    // Without this call m_category stays empty, and the save is given no category.
    m_category = category;
    lblNodeCaption->setText(category.lblNodeCaption);
    m_categoryLine->show();
}

void MasterEditor::fillFrom(const DataSet &row)
{
    // The automatic code is loaded too, since a save writes every one of these columns back and
    // would otherwise blank it. The pinyin initials are absent because save() derives them from
    // the name.
    const std::pair<QLineEdit *, QString> fields[] = {
        {Edit1, m_setup.codeField}, {Edit2, m_setup.nameField}, {Edit3, "lxr"},  {Edit4, m_setup.addressField},
        {Edit5, "lxdh"},            {Edit7, "khyh"},            {Edit8, "gszh"}, {Edit9, "gssh"},
        {Edit6, "czhm"},            {ezdbh, m_setup.autoCodeField}};
    for (const auto &[edit, column] : fields)
        edit->setText(row.text(column));
    Memo1->setPlainText(row.text("bzsm"));
}

void MasterEditor::SpeedButton1Click()
{
    RunCommand(this, [this] {
        // If nextCode() throws, both fields keep their contents. A later edit of Edit1 does not
        // touch ezdbh, which still holds the generated code.
        Edit1->setText(m_setup.nextCode());
        ezdbh->setText(Edit1->text());
    });
}

void MasterEditor::Memo1Change()
{
    const QString text = Memo1->toPlainText();
    if (text.size() <= RemarkLength)
        return;
    // Setting the text raises textChanged again; that inner call finds 252 characters and returns,
    // so the recursion ends. A remark of 260 characters loses its last 8. The cursor would land at
    // the start, so it is moved to the end.
    Memo1->setPlainText(text.left(RemarkLength));
    Memo1->moveCursor(QTextCursor::End);
}

void MasterEditor::BitBtn1Click()
{
    RunCommand(this, [this] { save(); });
}

void MasterEditor::save()
{
    // Trimming serves the test alone: a code of blanks is refused, but an accepted code is passed
    // on as typed.
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::message(m_setup.noCode, this);
        return;
    }
    if (Edit2->text().trimmed().isEmpty()) {
        Dialogs::message(m_setup.noName, this);
        return;
    }
    if (!checkFields())
        return;

    MasterRecordSave record;
    record.table = m_setup.table;
    record.categoryTable = m_setup.categoryTable;
    record.codeField = m_setup.codeField;
    record.codeCaption = m_setup.codeLabel;
    record.code = Edit1->text();
    record.updateQuestion = m_setup.updateQuestion;
    record.values = {{m_setup.nameField, Edit2->text()},
                     {m_setup.addressField, Edit4->text()},
                     {"lxr", Edit3->text()},
                     {"pyzjh", PinyinInitials(Edit2->text())},
                     {"lxdh", Edit5->text()},
                     {"bzsm", Memo1->toPlainText()},
                     {"khyh", Edit7->text()},
                     {"gszh", Edit8->text()},
                     {"gssh", Edit9->text()},
                     {"czhm", Edit6->text()},
                     {m_setup.autoCodeField, ezdbh->text()}};
    record.autoCodeField = m_setup.autoCodeField;
    record.category = m_category;
    record.refresh = m_setup.refresh;
    // Called after the common values are in place, so a derived editor can extend them, and before
    // the save that uses its statements.
    prepare(record);

    switch (SaveMasterRecord(record, this)) {
    case SaveOutcome::Updated:
        Dialogs::message(QStringLiteral("修改成功！"), this);
        accept();
        break;
    case SaveOutcome::Inserted:
        // The virtual ini() also lets a derived editor reset its own fields. The window stays open
        // with the same category.
        ini();
        Dialogs::message(QStringLiteral("新增成功！"), this);
        break;
    // The fields stay as typed, so the operator can correct them and save again.
    case SaveOutcome::NotSaved:
        break;
    }
}
