#include "core/XlsExport.h"

#include "platform/base/apperror.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/files/xlsbiffwriter.h"
#include "platform/ui/cellformat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTableView>

namespace {

// Row 0 holds the titles and row numbers are 16-bit.
constexpr int maxRecords = 65535;
// Rows between two progress steps; a shown progress box lets the window
// repaint at each step.
constexpr int progressStep = 256;

struct ExportColumn
{
    quint16 index;
    int position;     // of the field in the dataset
    QString title;
    Schema::Kind kind;
    CellFormat format;    // the dataset's own texts: no display format
};

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QList<ExportColumn> visibleColumns(const DataSet &data, const QTableView &grid)
{
    const auto *model = qobject_cast<const DataSetModel *>(grid.model());
    if (!model)
        throw AppError(QStringLiteral("表格没有绑定数据集，无法导出"));
    QList<ExportColumn> columns;
    for (int i = 0; i < model->columnCount(); ++i) {
        if (grid.isColumnHidden(i))
            continue;
        const QString field = model->column(i).field;
        columns.append({quint16(i), data.fieldPosition(field), model->headerData(i, Qt::Horizontal).toString(),
                        data.fieldKind(field), CellFormat()});
    }
    return columns;
}

void writeCell(XlsFile &xls, quint16 row, const ExportColumn &column, const QVariant &value)
{
    switch (column.kind) {
    case Schema::Kind::Integer: {
        bool ok = false;
        const qlonglong whole = value.toLongLong(&ok);   // NULL reads 0
        if (ok || value.isNull()) {
            XlsWriteInteger(xls, row, column.index, whole);
            return;
        }
        break;
    }
    case Schema::Kind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok || value.isNull()) {
            XlsWriteNumber(xls, row, column.index, number);
            return;
        }
        break;
    }
    default:
        break;
    }
    // Text, dates, flags and automatic numbers as the grid shows them; also a
    // stored value that does not fit its numeric column.
    XlsWriteLabel(xls, row, column.index, column.format.text(value));
}

// Returns the notice of cells that lost characters; empty when none did.
QString writeFile(const QString &fileName, DataSet &data, const QList<ExportColumn> &columns,
                  QProgressDialog &progress)
{
    XlsFile xls = XlsCreateFile(fileName);
    XlsWriteFormat(xls, "yyyy-mm-dd hh:mm:ss");
    for (const ExportColumn &column : columns)
        XlsWriteLabel(xls, 0, column.index, column.title);
    for (int r = 0; data.hasRow(r); ++r) {
        if (r == maxRecords)
            throw AppError(QStringLiteral("一个Excel文件最多只能导出%1条，无法导出！请缩小查询范围后再导出。").arg(maxRecords));
        if (r % progressStep == 0)
            progress.setValue(r);
        for (const ExportColumn &column : columns)
            writeCell(xls, quint16(r + 1), column, data.value(r, column.position));
    }
    XlsCloseFile(xls);
    return XlsExportNotice(xls, [&columns](quint16 index) {
        for (const ExportColumn &column : columns)
            if (column.index == index)
                return column.title;
        return QString();
    });
}

}

void ExportDataSetToXls(DataSet &data, QTableView &grid)
{
    if (!data.isActive() || data.isEmpty())
        return;
    if (const int count = data.countAll(); count > maxRecords) {
        Dialogs::message(QStringLiteral("共有%1条记录，一个Excel文件最多只能导出%2条，无法导出！请缩小查询范围后再导出。")
                             .arg(count)
                             .arg(maxRecords),
                         &grid);
        return;
    }
    QString fileName = Dialogs::saveFile({}, QStringLiteral("Excel 文件 (*.xls)"), {}, &grid).fileName;
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xls");

    QString lost;
    try {
        const WaitCursor wait;
        // The rows left by one statement: page by page, each page would run
        // the list's statement again.
        data.fetchAll();
        const QList<ExportColumn> columns = visibleColumns(data, grid);
        QProgressDialog progress(QStringLiteral("正在导出数据……"), QString(), 0, data.countAll(), &grid);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(1000);
        lost = writeFile(fileName, data, columns, progress);
        data.first();
    } catch (const AppError &error) {
        Dialogs::message(error, &grid);
        return;
    }
    Dialogs::message(lost.isEmpty() ? QStringLiteral("数据导出完毕！") : QStringLiteral("数据导出完毕！\n") + lost, &grid);
    ShowExportedFile(fileName, &grid);
}
