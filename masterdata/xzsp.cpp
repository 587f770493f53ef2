/*
 * Edits one goods item and its picture. The widgets themselves hold the item: ini or fillFrom
 * loads them, save fills gaps with defaults, parses the texts and hands SaveMasterRecord a record
 * with statements, values and two callbacks for the picture. setPicture keeps the image, its JPEG
 * bytes and the keep-stored flag in step, and save reads only the bytes and the flag. The category
 * is held apart from the fields, so it survives a reset and serves several new items in a row.
 * Problems with a value are thrown as AppError inside RunCommand, before anything is written.
 */
#include "masterdata/xzsp.h"

#include "core/CommonFuncs.h"
#include "core/HzSpell.h"
#include "core/dbware.h"
#include "core/numberkinds.h"
#include "masterdata/command.h"
#include "masterdata/goodspicture.h"
#include "masterdata/mastersave.h"
#include "masterdata/xpp.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/clock.h"
#include "platform/base/numbertext.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formbehaviour.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

// Set at the end of the constructor, so the latest editor created is the one found here.
TFormxzsp *Formxzsp = nullptr;

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// A number field's value; its text must be a number of `kind`.
double numberOf(const QLineEdit *field, const QString &caption, NumberKind kind = NumberKind::Price)
{
    // Text that is no number and a number outside the rules of `kind` are refused separately, each
    // with the field's caption in the message so the operator can find it, even for a field that
    // is not displayed.
    const std::optional<double> value = ParseNumber(field->text());
    if (!value)
        throw AppError(QStringLiteral("%1“%2”不是有效的数字！").arg(caption, Quoted(field->text())));
    if (const QString refusal = NumberRefusal(kind, caption, *value); !refusal.isEmpty())
        throw AppError(refusal);
    return *value;
}

int wholeNumberOf(const QString &text, const QString &caption)
{
    // The limits are those of int, so the cast below cannot change the value: 2147483647 passes,
    // 2147483648 is refused.
    const std::optional<qlonglong> value =
        ParseWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!value)
        throw AppError(QStringLiteral("%1“%2”不是有效的整数！").arg(caption, Quoted(text)));
    return int(*value);
}

// The production date: NULL when empty.
QVariant dateOf(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return {};
    // The text must fit the format and also exist in the calendar: 2023-02-30 has the right shape
    // but gives an invalid date and is refused.
    const QDate date = QDate::fromString(text, DateFormat);
    if (!date.isValid())
        throw AppError(QStringLiteral("生产日期“%1”不是有效的日期！").arg(Quoted(field->text())));
    return date;
}

// Writes the default into the field itself, so the parsing that follows in save() reads it like
// typed text. Blanks alone count as empty.
void defaultIfEmpty(QLineEdit *field, const QString &text)
{
    if (field->text().trimmed().isEmpty())
        field->setText(text);
}

// Each text of the option list once; an empty field adds no empty option.
void remember(Connection &db, const QString &list, const QString &typed)
{
    const QString text = Sql::text(typed);
    // Deleting before inserting keeps a text that was already listed at one row. The caller
    // supplies the transaction that holds the two statements together.
    db.execute("delete from dd_fzb where bz= :bz and nr= :nr ", {{"bz", list}, {"nr", text}});
    db.execute("insert into dd_fzb(bz,nr) values(:bz,:nr ) ", {{"bz", list}, {"nr", text}});
}

}

TFormxzsp::TFormxzsp(QWidget *owner)
    : QDialog(owner)
{
    KeepOpenOnEscape(this);
    setWindowTitle(QStringLiteral("编辑设备"));

    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        return edit;
    };
    // Hidden fields are ordinary line edits, so loading, defaults and parsing treat them exactly
    // like the visible ones. The lambda borrows `field` by reference and is used only within this
    // constructor.
    auto hiddenField = [&field](const char *name) {
        QLineEdit *edit = field(name);
        edit->hide();
        return edit;
    };
    auto box = [this](const char *name, bool editable) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setEditable(editable);
        return combo;
    };
    Edit1 = field("Edit1");
    Edit2 = field("Edit2");
    Edit14 = field("Edit14");
    Edit3 = field("Edit3");
    Edit4 = field("Edit4");
    Edit5 = field("Edit5");
    // Tells the operator about a bad price at the field; save() still parses both prices again,
    // since texts are also set by code.
    RefuseBadNumberOnLeaving(Edit4, QStringLiteral("进货价"), NumberKind::Price);
    RefuseBadNumberOnLeaving(Edit5, QStringLiteral("租赁价"), NumberKind::Price);
    ComboBox1 = box("ComboBox1", true);
    ComboBox1->setMaxVisibleItems(16);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    // Tab moves on to the next widget instead of putting a tab character into the remarks.
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(70);
    ezdbh = hiddenField("ezdbh");
    Edit6 = hiddenField("Edit6");
    Edit7 = hiddenField("Edit7");
    Edit8 = hiddenField("Edit8");
    Edit9 = hiddenField("Edit9");
    Edit10 = hiddenField("Edit10");
    Edit11 = hiddenField("Edit11");
    Edit12 = hiddenField("Edit12");
    Edit13 = hiddenField("Edit13");
    ComboBox2 = box("ComboBox2", true);
    // Not editable, so its text can only be one of the four entries or, with index -1, empty.
    ComboBox3 = box("ComboBox3", false);
    ComboBox3->addItems({QStringLiteral("天"), QStringLiteral("月"), QStringLiteral("年"), QStringLiteral("不填")});
    cbpzwh = box("cbpzwh", true);
    cbcd = box("cbcd", true);
    for (QComboBox *hidden : {ComboBox2, ComboBox3, cbpzwh, cbcd})
        hidden->hide();
    lblNodeCaption = new QLabel(this);
    lblNodeCaption->setObjectName("lblNodeCaption");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // The size has to be fixed because setPicture scales to Image1->size(); a label that grew with
    // its pixmap would give a different scale for the next picture.
    Image1->setFixedSize(240, 300);

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // In a dialog, Enter in a line edit would otherwise press an auto-default button, for
        // instance generating a new code while the operator is still typing.
        b->setAutoDefault(false);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("自动生成编号"));
    BitBtn1 = button("BitBtn1", QStringLiteral("保存"));
    BitBtn2 = button("BitBtn2", QStringLiteral("返回"));
    BitBtn8 = button("BitBtn8", QStringLiteral("拍照"));
    BitBtn4 = button("BitBtn4", QStringLiteral("选择照片"));
    BitBtn5 = button("BitBtn5", QStringLiteral("清除照片"));

    m_categoryLine = CategoryLine(lblNodeCaption, this);

    auto *code = new QHBoxLayout;
    code->addWidget(Edit1, 1);
    code->addWidget(SpeedButton1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("产品编号"), code);
    fields->addRow(QStringLiteral("产品名称"), Edit2);
    fields->addRow(QStringLiteral("拼音助记符"), Edit14);
    fields->addRow(QStringLiteral("型号规格"), Edit3);
    fields->addRow(QStringLiteral("单位"), ComboBox1);
    fields->addRow(QStringLiteral("进货价"), Edit4);
    fields->addRow(QStringLiteral("租赁价"), Edit5);
    fields->addRow(QStringLiteral("备注"), Memo1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_categoryLine);
    left->addLayout(fields);
    left->addStretch();

    auto *pictureBox = new QGroupBox(QStringLiteral("图片"), this);
    auto *pictureLayout = new QVBoxLayout(pictureBox);
    pictureLayout->addWidget(Image1);
    auto *pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(BitBtn8);
    pictureButtons->addWidget(BitBtn4);
    pictureButtons->addWidget(BitBtn5);
    pictureLayout->addLayout(pictureButtons);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(pictureBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &TFormxzsp::SpeedButton1Click);
    // textChanged also fires when code sets the name, so fillFrom and ini run Edit2Change too; the
    // order in which fillFrom loads its fields depends on this.
    connect(Edit2, &QLineEdit::textChanged, this, &TFormxzsp::Edit2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormxzsp::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn8, &QPushButton::clicked, this, &TFormxzsp::BitBtn8Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFormxzsp::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TFormxzsp::BitBtn5Click);

    Formxzsp = this;
}

TFormxzsp::~TFormxzsp()
{
    if (Formxzsp == this)
        Formxzsp = nullptr;
}

// Serves both as the first setup by the caller and as the reset after an insert. m_category is
// left untouched, which lets the next new item go into the same category.
void TFormxzsp::ini()
{
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4, Edit5, ezdbh, Edit14, Edit7, Edit8, Edit9, Edit10, Edit11,
                            Edit13})
        edit->clear();
    Memo1->clear();
    ComboBox3->setCurrentIndex(-1);
    // A starting value only: save() gives a new item a NULL production date through insertValues,
    // and fillFrom empties the field.
    Edit6->setText(Clock::today().toString(DateFormat));
    RunCommand(this, [this] {
        fillOptions(ComboBox1, QStringLiteral("商品单位"), "select * from dd_fzb where bz= :bz order by nr ");
        fillOptions(ComboBox2, QStringLiteral("保质期"), "select nr from dd_fzb where bz= :bz order by nr ");
        fillOptions(cbpzwh, QStringLiteral("批准文号"), "select nr from dd_fzb where bz= :bz order by nr ");
        fillOptions(cbcd, QStringLiteral("生产厂家"), "select nr from dd_fzb where bz= :bz order by nr ");
    });
    // Besides emptying the display, this drops the keep-stored flag left by an item loaded
    // earlier.
    setPicture({}, {});
}

// Reads through the shared data set qcx, which is closed before its statement changes and again
// after the loop. Whatever columns `sql` selects, `nr` must be among them, and `bz` must be its
// parameter.
void TFormxzsp::fillOptions(QComboBox *box, const QString &list, const QString &sql)
{
    box->clear();
    DataSet &qcx = *dbhouse->qcx;
    qcx.close();
    qcx.setSql(sql);
    qcx.setParam("bz", list);
    qcx.open();
    for (qcx.first(); !qcx.eof(); qcx.next())
        box->addItem(qcx.text("nr"));
    qcx.close();
    // Adding the first item to an empty combo box selects it. Without this reset, a new item would
    // silently take the first unit or manufacturer of the list.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// Only this method gives m_category a value; an editor filled by fillFrom alone passes an empty
// optional on to the save.
void TFormxzsp::setCategory(const CategoryValues &category)
{
    m_category = category;
    lblNodeCaption->setText(category.lblNodeCaption);
    m_categoryLine->show();
}

void TFormxzsp::fillFrom(const DataSet &row)
{
    // Edit2 has to come before Edit14. Setting the name recomputes the initials through
    // Edit2Change, and the stored pyzjh, loaded last, then replaces them; the other way round,
    // initials edited by hand would be lost on loading.
    const std::pair<QLineEdit *, const char *> fields[] = {
        {Edit1, "spbh"},  {Edit2, "spmc"},   {Edit3, "xhgg"},  {Edit4, "jhdj"},   {Edit5, "xsdj"},
        {ezdbh, "zdspbh"}, {Edit7, "zxs"},   {Edit8, "zxdj"},  {Edit9, "zxjhdj"}, {Edit10, "dglsdj"},
        {Edit11, "zxlsdj"}, {Edit12, "slz"}, {Edit13, "fydj"}, {Edit14, "pyzjh"}};
    for (const auto &[edit, column] : fields)
        edit->setText(row.text(column));
    ComboBox1->setEditText(row.text("dw"));
    Memo1->setPlainText(row.text("bzsm"));
    cbpzwh->setEditText(row.text("pzwh"));
    cbcd->setEditText(row.text("cd"));
    // A stored unit that is not among the four entries gives -1 from findText, which leaves the
    // box without a selection.
    ComboBox3->setCurrentIndex(ComboBox3->findText(row.text("qxdw")));
    Edit6->clear();
    ComboBox2->setEditText("1");
    RunCommand(this, [this] {
        // Looks the picture up by the code just loaded into Edit1, so it must follow the field
        // loop.
        const GoodsPicture stored = ReadGoodsPicture(Edit1->text());
        setPicture(stored.image, stored.data);
        // Must come after setPicture, which resets the flag. It is true when a picture row exists
        // but cannot be read; save() then leaves the picture rows as they are instead of treating
        // the empty holder as a removal.
        m_keepStoredPicture = stored.hasRow() && !stored.readable();
    });
}

// The one place that changes the picture members. A null image also discards the bytes, so
// non-empty m_pictureJpeg implies a picture on display. Any call ends the protection of an
// unreadable stored picture, because the operator has then chosen or cleared one; fillFrom sets
// the flag again afterwards.
void TFormxzsp::setPicture(const QImage &image, const QByteArray &jpeg)
{
    m_picture = image;
    m_pictureJpeg = image.isNull() ? QByteArray() : jpeg;
    m_keepStoredPicture = false;
    if (image.isNull())
        Image1->clear();
    else   // the whole picture in its proportions; the picture saved stays as it came
        Image1->setPixmap(QPixmap::fromImage(
            image.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFormxzsp::SpeedButton1Click()
{
    RunCommand(this, [this] {
        Edit1->setText(NextGoodsCode());
        // The generated code is also kept as zdspbh, the autoCodeField of the save, so a later
        // change to Edit1 leaves the generated code on record.
        ezdbh->setText(Edit1->text());
    });
}

// Runs on each change of the name and overwrites initials typed by hand, so corrections to them
// belong after the name is final.
void TFormxzsp::Edit2Change()
{
    const QString name = Edit2->text();
    Edit14->setText(name.isEmpty() ? QString() : PinyinInitials(name));
}

void TFormxzsp::BitBtn4Click()
{
    const QString file = Dialogs::openFile(
        QStringLiteral("选择照片"),
        QStringLiteral("所有图片 (*.jpg *.jpeg *.bmp *.png);;JPEG 图片 (*.jpg);;JPEG 图片 (*.jpeg);;"
                       "位图 (*.bmp);;PNG 图片 (*.png)"),
        {}, this);
    // Cancelling the file dialog keeps the present picture.
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    // Goes by the file's content instead of its extension, so a PNG named .jpg still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        Dialogs::message(QStringLiteral("无法读取图片文件 %1：%2").arg(file, reader.errorString()), this);
        return;
    }
    // GoodsJpeg runs before setPicture is entered; if it throws, the previous picture and its
    // bytes stay in place.
    RunCommand(this, [this, &image] { setPicture(image, GoodsJpeg(image)); });
}

void TFormxzsp::BitBtn8Click()
{
    const QImage photo = TakePhoto(this);
    // A null photo means none was taken, and the present picture stays.
    if (!photo.isNull())
        RunCommand(this, [this, &photo] { setPicture(photo, GoodsJpeg(photo)); });
}

void TFormxzsp::BitBtn5Click()
{
    // Clearing takes effect in the database on the next save, which then removes the picture rows,
    // even those of a picture that could not be read.
    setPicture({}, {});
}

void TFormxzsp::BitBtn1Click()
{
    RunCommand(this, [this] { save(); });
}

// Works in a fixed order: required fields, defaults, parsing, option lists, then the goods item
// with its picture. The early returns and the parsing errors leave the editor open with its
// entries.
void TFormxzsp::save()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("商品编号不能为空！"), this);
        return;
    }
    if (Edit2->text().trimmed().isEmpty()) {
        Dialogs::message(QStringLiteral("商品名称不能为空！"), this);
        return;
    }
    // Blanks around a code would name another picture folder than the code the operator sees.
    const QString code = Edit1->text().trimmed();
    // An unreadable stored picture counts as no picture here, since there are no bytes to store
    // again.
    const bool withPicture = !m_pictureJpeg.isEmpty();
    // The code is tested as a folder name only when there is a picture to store; an item without
    // one may carry a code that would be refused here.
    if (const QString refusal = withPicture ? PictureCodeRefusal(code) : QString(); !refusal.isEmpty()) {
        Dialogs::message(refusal, this);
        return;
    }

    if (ComboBox2->currentText().trimmed().isEmpty())
        ComboBox2->setEditText("0");
    defaultIfEmpty(Edit8, "0");
    defaultIfEmpty(Edit4, "0");
    defaultIfEmpty(Edit5, "0");
    // Both blank and zero become 1, so "0" and "0.0" are replaced. Text such as "abc" parses to no
    // value, which does not equal 0.0; it stays and is refused by wholeNumberOf below.
    if (Edit7->text().trimmed().isEmpty() || ParseNumber(Edit7->text()) == 0.0)
        Edit7->setText("1");
    defaultIfEmpty(Edit9, "1");
    defaultIfEmpty(Edit10, "0");
    defaultIfEmpty(Edit11, "0");
    defaultIfEmpty(Edit12, "0");
    // Must follow the default for Edit10, whose text it copies: with Edit10 at "12.5" an empty
    // member price becomes "12.5", with Edit10 empty both end at "0".
    defaultIfEmpty(Edit13, Edit10->text());

    // Every value is checked before the first write.
    const QVariantMap values{{"spmc", Edit2->text()},
                             {"xhgg", Edit3->text()},
                             {"dw", ComboBox1->currentText()},
                             {"jhdj", numberOf(Edit4, QStringLiteral("进货价"))},
                             {"xsdj", numberOf(Edit5, QStringLiteral("租赁价"))},
                             {"pyzjh", Edit14->text()},
                             {"bzsm", Memo1->toPlainText()},
                             {"zdspbh", ezdbh->text()},
                             {"zxs", wholeNumberOf(Edit7->text(), QStringLiteral("每箱数量"))},
                             {"zxdj", numberOf(Edit8, QStringLiteral("每箱销售批发价"))},
                             {"scrq", dateOf(Edit6)},
                             {"qx", wholeNumberOf(ComboBox2->currentText(), QStringLiteral("保质期"))},
                             {"qxdw", Sql::text(ComboBox3->currentText())},
                             {"yxrq", QVariant()},
                             {"zxjhdj", numberOf(Edit9, QStringLiteral("每箱进货单价"))},
                             {"dglsdj", numberOf(Edit10, QStringLiteral("单个零售销售价"))},
                             {"zxlsdj", numberOf(Edit11, QStringLiteral("每箱零售销售价"))},
                             {"pzwh", cbpzwh->currentText()},
                             {"ph", QString()},
                             {"cd", cbcd->currentText()},
                             {"slz", numberOf(Edit12, QStringLiteral("税率"), NumberKind::Rate)},
                             {"fydj", numberOf(Edit13, QStringLiteral("会员单价"))}};

    Connection &db = dbhouse->adoconn;
    {
        // Both option lists change together and are committed before the goods save begins. The
        // texts therefore stay listed even if the operator then declines the update.
        Transaction transaction(db);
        remember(db, QStringLiteral("生产厂家"), cbcd->currentText());
        remember(db, QStringLiteral("批准文号"), cbpzwh->currentText());
        transaction.commit();
    }

    MasterRecordSave record;
    record.table = "dd_spmcb";
    record.categoryTable = "jf_qybsp";
    record.codeField = "spbh";
    record.codeCaption = QStringLiteral("商品编号");
    record.code = code;
    record.updateQuestion = QStringLiteral("存在相同的商品编号，您确定要更新原来的记录吗？");
    record.autoCodeField = "zdspbh";
    // Neither lb nor the fid columns are set here, so an update leaves the item in its category;
    // the insert below does fill them.
    record.updateSql = "update  dd_spmcb set spmc= :spmc,xhgg= :xhgg,dw= :dw,jhdj= :jhdj,xsdj= :xsdj,pyzjh= :pyzjh,"
                       "bzsm= :bzsm,zdspbh= :zdspbh ,zxs= :zxs,zxdj= :zxdj,scrq= :scrq,qx= :qx,qxdw= :qxdw,"
                       "yxrq= :yxrq,zxjhdj= :zxjhdj,dglsdj= :dglsdj,zxlsdj= :zxlsdj,pzwh= :pzwh,ph= :ph,cd= :cd,"
                       "slz= :slz   ,fydj= :fydj where spbh= :spbh  ";
    record.insertSql = "insert into dd_spmcb(spbh,spmc,xhgg,dw,jhdj,xsdj,lb,pyzjh,jiid,fid,fid2,fid3,fid4,fid5,fid6,"
                       "fid7,fid8,bzsm,zdspbh  ,zxs,zxdj,scrq,qx,qxdw,yxrq,zxjhdj,dglsdj,zxlsdj,pzwh,cd,slz,fydj )"
                       " values(:spbh,:spmc,:xhgg,:dw,:jhdj,:xsdj,:lb,:pyzjh,:jiid,:fid,:fid2,:fid3,:fid4,:fid5,:fid6,"
                       ":fid7,:fid8,:bzsm,:zdspbh  ,:zxs,:zxdj,:scrq,:qx,:qxdw,:yxrq,:zxjhdj,:dglsdj,:zxlsdj,:pzwh,"
                       ":cd,:slz,:fydj )";
    record.values = values;
    // A new goods item starts without a production date.
    record.insertValues = {{"scrq", QVariant()}};
    record.category = m_category;
    record.refresh = dbhouse->qspcx;
    // Links the two callbacks: beforeWrite fills it, writeAlso reads it. Both capture locals by
    // reference, so they may run only during the SaveMasterRecord call below.
    QString storedPath;
    record.beforeWrite = [&] {
        // Without a picture storedPath stays empty, and that empty path is what ReplacePictureRows
        // receives.
        if (!withPicture)
            return true;
        try {
            storedPath = StoreGoodsPicture(code, m_pictureJpeg);
        } catch (const AppError &error) {
            Dialogs::message(AppError(QStringLiteral("图片没有保存成功，商品也没有保存：%1").arg(error.message()), error.detail()),
                             this);
            // The failure has already been shown with its cause, so it is reported as false
            // instead of being thrown on.
            return false;
        }
        return true;
    };
    // Left unset for an unreadable stored picture, so the save does not touch its rows.
    if (!m_keepStoredPicture)
        record.writeAlso = [&](Connection &connection) { ReplacePictureRows(connection, code, storedPath); };

    switch (SaveMasterRecord(record, this)) {
    case SaveOutcome::Updated:
        Dialogs::message(QStringLiteral("修改成功！"), this);
        // An update finishes the job and closes the editor, whereas an insert keeps it open for
        // the next item.
        accept();
        break;
    case SaveOutcome::Inserted:
        // Moves the list to its last row, provided it is open.
        if (dbhouse->qspcx->isActive())
            dbhouse->qspcx->last();
        // Comes before the message, so the form is already empty when the operator confirms it.
        ini();
        Dialogs::message(QStringLiteral("新增成功！"), this);
        break;
    // Nothing is reset, so the operator can correct the entries and save again.
    case SaveOutcome::NotSaved:
        break;
    }
}
