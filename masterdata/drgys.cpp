#include "masterdata/drgys.h"

#include "core/HzSpell.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "core/TreeUtils.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/files/xlsreader.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

TFormdrgys *Formdrgys = nullptr;

namespace {

const QString TemplateFolder = QStringLiteral("导入模板");
const QString TemplateWorkbook = QStringLiteral("供货商资料导入格式.xls");

// The sheet's columns, left to right.
const char *const Columns[] = {"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm"};
constexpr int SheetColumns = int(std::size(Columns));

// What a row stores: the sheet's columns, the pinyin initials of the name,
// then the category a new supplier is filed in.
const QStringList StoredColumns = [] {
    QStringList columns(std::begin(Columns), std::end(Columns));
    columns << "pyzjh" << "lb" << "jiid" << "fid";
    for (int n = 2; n <= TTreeUtils::MaxLevel; ++n)
        columns << "fid" + QString::number(n);
    return columns;
}();

// A stored code updates its supplier, whose category stays; any other is a
// new supplier. The database tells them apart by its unique key, so a code
// is found as the database compares codes (without letter case), also one
// an earlier row of the sheet stored.
const QString UpdateStored = " on conflict (gysbh) do update set gysmc=excluded.gysmc,gysdz=excluded.gysdz,"
                             "lxr=excluded.lxr,pyzjh=excluded.pyzjh,lxdh=excluded.lxdh,bzsm=excluded.bzsm,"
                             "czhm=excluded.czhm,khyh=excluded.khyh,gszh=excluded.gszh,gssh=excluded.gssh";
const QString StoreOneRow = "insert into dd_gysmcb(" + StoredColumns.join(',') + ") values(:"
                            + StoredColumns.join(",:") + ")" + UpdateStored;

// Rows stored at a time (on PostgreSQL by one statement); within one such
// batch no code comes twice (the database updates a row once a statement).
constexpr int BatchRows = 5000;

// Rows between two steps of the progress bar, also within a batch; on a long
// sheet a hundredth of it (each step repaints the bar).
constexpr int ProgressRows = 200;

// How long the import works before the window gets to paint and answer.
constexpr qint64 EventsEveryMs = 50;

// A row of the sheet to import: its trimmed cells in the order of Columns,
// then the pinyin initials of the name.
struct SupplierRow
{
    int sheetRow = 0;
    QStringList values;
};

// The first cell whose value cannot be stored, which stops the import.
struct UnreadableCell
{
    int sheetRow = 0;
    int column = 0;
    QString why;   // completes "单元格…"
};

// Reads the rows below the heading, up to a cell whose value cannot be stored.
QList<SupplierRow> readRows(const XlsSheetReader &sheet, std::optional<UnreadableCell> &unreadable,
                            const std::function<void()> &keepAlive)
{
    QList<SupplierRow> rows;
    for (int row = 1; row < sheet.rowCount(); ++row) {
        SupplierRow supplier{row, {}};
        for (int column = 0; column < SheetColumns; ++column) {
            const XlsCell &cell = sheet.text(row, column);
            if (!cell.readable()) {
                unreadable = UnreadableCell{row, column, cell.refusal};
                return rows;
            }
            // An empty cell is stored as an empty text, never as NULL.
            const QString value = cell.text.trimmed();
            supplier.values.append(value.isNull() ? QStringLiteral("") : value);
            // A row without code or name is skipped, whatever its other cells hold.
            if (column == 1 && (supplier.values.at(0).isEmpty() || supplier.values.at(1).isEmpty()))
                break;
        }
        if (supplier.values.size() < SheetColumns)
            continue;
        supplier.values.append(PinyinInitials(supplier.values.at(1)));
        rows.append(std::move(supplier));
        keepAlive();
    }
    return rows;
}

QString importedSoFar(int stored)
{
    return QStringLiteral("导入已停止；在它之前已导入%1个供货商。").arg(stored);
}

}

TFormdrgys::TFormdrgys(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("导入供货商"));

    Label2 = new QLabel(QStringLiteral("供货商资料导入格式"), this);
    Label2->setObjectName("Label2");
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setStyleSheet("color: blue; text-decoration: underline;");
    Label2->installEventFilter(this);
    lblNodeCaption = new QLabel(this);
    lblNodeCaption->setObjectName("lblNodeCaption");
    BitBtn1 = new QPushButton(QStringLiteral("导入供货商资料"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);
    pg1 = new QProgressBar(this);
    pg1->setObjectName("pg1");
    pg1->setRange(0, 1);
    pg1->setValue(0);
    pg1->setTextVisible(false);

    auto *category = new QHBoxLayout;
    category->addWidget(new QLabel(QStringLiteral("类别名称："), this));
    category->addWidget(lblNodeCaption, 1);
    auto *commands = new QHBoxLayout;
    commands->addWidget(Label2);
    commands->addStretch();
    commands->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(category);
    layout->addLayout(commands);
    layout->addWidget(pg1);
    setFixedSize(420, 130);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormdrgys::BitBtn1Click);

    Formdrgys = this;
}

TFormdrgys::~TFormdrgys()
{
    if (Formdrgys == this)
        Formdrgys = nullptr;
}

void TFormdrgys::setCategory(const CategoryValues &category)
{
    m_category = category;
    lblNodeCaption->setText(category.lblNodeCaption);
}

bool TFormdrgys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormdrgys::Label2Click()
{
    const QString folder = ProgramFolder::shippedFile(TemplateFolder);
    if (!QDir(folder).exists()) {
        Dialogs::message(QStringLiteral("找不到导入模板文件夹“%1”！").arg(QDir::toNativeSeparators(folder)), this);
        return;
    }
    if (Dialogs::showFolder(folder))
        return;
    // No file manager to open it: say where the workbook is.
    const QString workbook = QDir(folder).filePath(TemplateWorkbook);
    Dialogs::message(QStringLiteral("不能打开导入模板文件夹，供货商资料导入格式的工作簿在：")
                         + QDir::toNativeSeparators(QFileInfo::exists(workbook) ? workbook : folder),
                     this);
}

void TFormdrgys::BitBtn1Click()
{
    const QString fileName = Dialogs::openFile(QStringLiteral("打开"), QStringLiteral("Excel 文件 (*.xls);;所有文件 (*)"),
                                               ProgramFolder::path(), this);
    if (fileName.isEmpty())
        return;
    bool imported = false;
    RunCommand(this, [&] {
        importFile(fileName);
        imported = true;
    });
    // Whatever was stored shows in the list, also the rows before one that failed.
    try {
        DataSet &qgyscx = *dbhouse->qgyscx;
        if (!qgyscx.sql().trimmed().isEmpty())
            qgyscx.requery();
    } catch (const AppError &) {
    }
    if (!imported)
        return;
    Dialogs::message(QStringLiteral("导入成功"), this);
    pg1->setValue(0);
    accept();
}

// The rows are read first, then stored in one transaction with the supplier
// table locked, many rows a statement. A row the database refuses, or a cell
// whose value cannot be stored (an error value, a NUL in a text), stops the
// import there: the rows above it stay stored and the operator is told which
// row it was, why, and how many were imported. The
// window repaints and answers while it works; it cannot be closed before the
// import has ended.
void TFormdrgys::importFile(const QString &fileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    BitBtn1->setEnabled(false);
    m_importing = true;
    const auto ended = qScopeGuard([this] {
        m_importing = false;
        BitBtn1->setEnabled(true);
    });
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    const auto keepAlive = [&sinceEvents] {
        if (sinceEvents.elapsed() < EventsEveryMs)
            return;
        QApplication::processEvents();
        sinceEvents.restart();
    };

    QList<SupplierRow> rows;
    std::optional<UnreadableCell> unreadable;
    {
        const XlsSheetReader sheet(fileName);
        pg1->setRange(0, qMax(0, sheet.rowCount() - 1));
        pg1->setValue(0);
        rows = readRows(sheet, unreadable, keepAlive);
    }

    Connection &db = dbhouse->adoconn;
    int stored = 0;
    const SupplierRow *failed = nullptr;
    std::optional<DbError> refusal;
    RunInTransaction(db, [&] {
        stored = 0;
        failed = nullptr;
        refusal.reset();
        pg1->setValue(0);
        if (rows.isEmpty())
            return;
        db.lockTable("dd_gysmcb");
        // Every new supplier goes into the one category handed over.
        QVariantList filing{m_category.lblNodeCaption, m_category.lblNodeIndex.toInt(),
                            m_category.lblParentIndex.toInt()};
        const QList<qint32> ancestors = CategoryAncestors(db, "jf_qybgys", m_category.lblNodeIndex.toInt());
        for (int n = 2; n <= TTreeUtils::MaxLevel; ++n)
            filing << ancestors.at(n - 1);
        const auto valuesOf = [&filing](const SupplierRow &row) {
            QVariantList values(row.values.cbegin(), row.values.cend());
            return values + filing;
        };

        const qsizetype progressStep = std::max<qsizetype>(ProgressRows, rows.size() / 100);
        for (qsizetype next = 0; next < rows.size();) {
            QSet<QString> codes;
            qsizetype end = next;
            while (end < rows.size() && end - next < BatchRows
                   && !codes.contains(rows.at(end).values.at(0).toCaseFolded()))
                codes.insert(rows.at(end++).values.at(0).toCaseFolded());
            db.execute("savepoint import_rows");
            try {
                RowInserter suppliers(db, "dd_gysmcb", StoredColumns, UpdateStored);
                for (qsizetype i = next; i < end; ++i) {
                    suppliers.add(valuesOf(rows.at(i)));
                    if ((i + 1) % progressStep == 0) {
                        pg1->setValue(int(i + 1));
                        keepAlive();
                    }
                }
                suppliers.finish();
            } catch (const DbError &error) {
                if (error.retryable())
                    throw;
                // Row by row, to store the rows above the one refused.
                db.execute("rollback to savepoint import_rows");
                for (qsizetype i = next; i < end; ++i) {
                    QVariantMap values;
                    const QVariantList row = valuesOf(rows.at(i));
                    for (int column = 0; column < StoredColumns.size(); ++column)
                        values.insert(StoredColumns.at(column), row.at(column));
                    db.execute("savepoint import_row");
                    try {
                        db.execute(StoreOneRow, values);
                    } catch (const DbError &rowError) {
                        if (rowError.retryable())
                            throw;
                        db.execute("rollback to savepoint import_row");
                        failed = &rows.at(i);
                        refusal = rowError;
                        return;
                    }
                    db.execute("release savepoint import_row");
                    pg1->setValue(++stored);
                }
            }
            db.execute("release savepoint import_rows");
            stored = int(end);
            pg1->setValue(stored);
            next = end;
            keepAlive();
        }
    });
    if (failed)
        throw AppError(QStringLiteral("工作表第%1行（供货商编号“%2”）没有导入，")
                           .arg(failed->sheetRow + 1)
                           .arg(Quoted(failed->values.at(0)))
                           + importedSoFar(stored) + "\n" + refusal->message(),
                       refusal->detail());
    if (unreadable)
        throw AppError(QStringLiteral("工作表第%1行%2列的单元格%3，这一行没有导入，")
                           .arg(unreadable->sheetRow + 1)
                           .arg(QChar('A' + unreadable->column))
                           .arg(unreadable->why)
                       + importedSoFar(stored));
}

void TFormdrgys::reject()
{
    if (!m_importing)
        QDialog::reject();
}
