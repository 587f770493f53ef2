#include "masterdata/drgys.h"

#include "core/HzSpell.h"
#include "core/dbware.h"
#include "masterdata/command.h"
#include "masterdata/mastersave.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/dataset.h"
#include "platform/files/xlsreader.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <iterator>

TFormdrgys *Formdrgys = nullptr;

namespace {

const QString TemplateFolder = QStringLiteral("导入模板");

// The sheet's columns, left to right.
const char *const Columns[] = {"gysbh", "gysmc", "gysdz", "lxr", "lxdh", "czhm", "khyh", "gszh", "gssh", "bzsm"};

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

// Every row is stored on its own as soon as it is read, so a row that fails
// leaves the rows above it stored; the operator is told which row it was.
void TFormdrgys::importFile(const QString &fileName)
{
    const XlsSheetReader sheet(fileName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    pg1->setRange(0, qMax(0, sheet.rowCount() - 1));
    pg1->setValue(0);
    for (int row = 1; row < sheet.rowCount(); ++row) {
        QVariantMap values;
        for (int column = 0; column < int(std::size(Columns)); ++column)
            values.insert(Columns[column], sheet.text(row, column).trimmed());
        const QString code = values.value("gysbh").toString();
        const QString name = values.value("gysmc").toString();
        if (code.isEmpty() || name.isEmpty())
            continue;
        pg1->setValue(pg1->value() + 1);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        values.insert("pyzjh", PinyinInitials(name));
        MasterRecordSave record;
        record.table = "dd_gysmcb";
        record.categoryTable = "jf_qybgys";
        record.codeField = "gysbh";
        record.codeCaption = QStringLiteral("供应商编号");
        record.code = code;
        record.updateSql = "update dd_gysmcb set gysmc= :gysmc,gysdz= :gysdz,lxr= :lxr,pyzjh= :pyzjh,"
                           "lxdh= :lxdh,bzsm= :bzsm,czhm= :czhm,khyh= :khyh,gszh= :gszh,gssh= :gssh "
                           "where gysbh= :gysbh";
        record.insertSql = "insert into dd_gysmcb(gysbh,gysmc,gysdz,lxr,pyzjh,lxdh,lb,jiid,fid,fid2,fid3,fid4,"
                           "fid5,fid6,fid7,fid8,bzsm,czhm,khyh,gszh,gssh)"
                           " values(:gysbh,:gysmc,:gysdz,:lxr,:pyzjh,:lxdh,:lb,:jiid,:fid,:fid2,:fid3,:fid4,"
                           ":fid5,:fid6,:fid7,:fid8,:bzsm,:czhm,:khyh,:gszh,:gssh)";
        record.values = values;
        record.category = m_category;
        const QString stopped = QStringLiteral("工作表第%1行（供应商编号“%2”）没有导入，导入已停止；"
                                               "此行以上的供货商已经导入。")
                                    .arg(row + 1)
                                    .arg(code);
        SaveOutcome outcome;
        try {
            outcome = SaveMasterRecord(record, this);
        } catch (const AppError &error) {
            throw AppError(stopped + "\n" + error.message());
        }
        if (outcome == SaveOutcome::NotSaved)
            throw AppError(stopped);
    }
}
