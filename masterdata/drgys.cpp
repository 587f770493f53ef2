#include "masterdata/drgys.h"

#include "core/HzSpell.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "core/TreeUtils.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/files/xlsreader.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <iterator>

TFormdrgys *Formdrgys = nullptr;

namespace {

const QString TemplateFolder = QStringLiteral("导入模板");

// The sheet's columns, left to right.
const char *const Columns[] = {"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm"};

const QString UpdateSql = "update dd_gysmcb set gysmc= :gysmc,gysdz= :gysdz,lxr= :lxr,pyzjh= :pyzjh,lxdh= :lxdh,"
                          "bzsm= :bzsm,czhm= :czhm,khyh= :khyh,gszh= :gszh,gssh= :gssh where gysbh= :gysbh";
const QString InsertSql = "insert into dd_gysmcb(gysbh,gysmc,gysdz,lxr,pyzjh,lxdh,lb,jiid,fid,fid2,fid3,fid4,fid5,"
                          "fid6,fid7,fid8,bzsm,czhm,khyh,gszh,gssh)"
                          " values(:gysbh,:gysmc,:gysdz,:lxr,:pyzjh,:lxdh,:lb,:jiid,:fid,:fid2,:fid3,:fid4,:fid5,"
                          ":fid6,:fid7,:fid8,:bzsm,:czhm,:khyh,:gszh,:gssh)";

// How long the import works before the window gets to paint and answer.
constexpr qint64 EventsEveryMs = 50;

// A row of the sheet to import: its trimmed cells in the order of Columns,
// then the pinyin initials of the name.
struct SupplierRow
{
    int sheetRow = 0;
    QStringList values;
};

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
    Dialogs::showFolder(folder);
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
// table locked: a row that fails leaves nothing of the workbook stored, and
// the operator is told which row it was. The window repaints and answers
// while it works; it cannot be closed before the import has ended.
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
    {
        const XlsSheetReader sheet(fileName);
        pg1->setRange(0, qMax(0, sheet.rowCount() - 1));
        pg1->setValue(0);
        for (int row = 1; row < sheet.rowCount(); ++row) {
            SupplierRow supplier{row, {}};
            for (int column = 0; column < int(std::size(Columns)); ++column)
                supplier.values.append(sheet.text(row, column).trimmed());
            if (supplier.values.at(0).isEmpty() || supplier.values.at(1).isEmpty())
                continue;
            supplier.values.append(PinyinInitials(supplier.values.at(1)));
            rows.append(std::move(supplier));
            keepAlive();
        }
    }

    Connection &db = dbhouse->adoconn;
    const SupplierRow *failed = nullptr;
    try {
        RunInTransaction(db, [&] {
            failed = nullptr;
            pg1->setValue(0);
            db.lockTable("dd_gysmcb");
            QSet<QString> stored;
            for (RowReader codes(db, "select gysbh from dd_gysmcb"); codes.next();)
                stored.insert(codes.text(0));
            QVariantMap filing{{"lb", m_category.lblNodeCaption},
                               {"jiid", m_category.lblNodeIndex.toInt()},
                               {"fid", m_category.lblParentIndex.toInt()}};
            bool filed = false;
            for (const SupplierRow &row : std::as_const(rows)) {
                failed = &row;
                QVariantMap values;
                for (int column = 0; column < int(std::size(Columns)); ++column)
                    values.insert(Columns[column], row.values.at(column));
                values.insert("pyzjh", row.values.last());
                const QString &code = row.values.at(0);
                if (stored.contains(code)) {
                    db.execute(UpdateSql, values);
                } else {
                    // Every new supplier goes into the one category handed over.
                    if (!filed) {
                        const QList<qint32> ancestors = CategoryAncestors(db, "jf_qybgys", filing.value("jiid").toInt());
                        for (int n = 2; n <= TTreeUtils::MaxLevel; ++n)
                            filing.insert("fid" + QString::number(n), ancestors.at(n - 1));
                        filed = true;
                    }
                    values.insert(filing);
                    db.execute(InsertSql, values);
                    stored.insert(code);
                }
                pg1->setValue(pg1->value() + 1);
                keepAlive();
            }
            failed = nullptr;
        });
    } catch (const AppError &error) {
        if (!failed)
            throw;
        throw AppError(QStringLiteral("工作表第%1行（供应商编号“%2”）没有导入，导入已停止；本次没有导入任何供货商。")
                           .arg(failed->sheetRow + 1)
                           .arg(failed->values.at(0))
                       + "\n" + error.message(),
                       error.detail());
    }
}

void TFormdrgys::reject()
{
    if (!m_importing)
        QDialog::reject();
}
