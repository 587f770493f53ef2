/*
 * Builds a reminder window from a DueListKind, with a bar for the hint and two buttons above the
 * grid. The constructor binds the grid to the caller's dataset without opening it. Export and
 * closing then work on that same dataset, which the window does not own.
 */
#include "slips/duelist.h"

#include "core/FormFrame.h"
#include "core/XlsExport.h"
#include "platform/db/dataset.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DataGrid::Column DueColumn(const char *field, const QString &title, int width)
{
    return {.field = field, .title = title, .width = width, .readOnly = true};
}

DueList::DueList(const DueListKind &kind, QWidget *parent)
    : QWidget(parent)
    , m_due(kind.due)
{
    // The window frees itself on closing, so the opener must not delete it or use its pointer
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kind.caption);

    // The cast gives both branches one type, since QFrame and QGroupBox pointers do not convert to
    // each other.
    QWidget *panel = kind.panelCaption.isEmpty() ? static_cast<QWidget *>(new QFrame(this))
                                                 : new QGroupBox(kind.panelCaption, this);
    panel->setObjectName(kind.panel);
    lts = new QLabel(kind.hint, panel);
    lts->setObjectName("lts");
    lts->setStyleSheet("color: red");
    BitBtn1 = new QPushButton(QStringLiteral("导出Excel"), panel);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("返回"), panel);
    BitBtn2->setObjectName("BitBtn2");
    auto *bar = new QHBoxLayout(panel);
    bar->addWidget(lts);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);

    dbgrid3 = new DataGrid(this);
    dbgrid3->setObjectName("dbgrid3");
    dbgrid3->setColumns(kind.columns);
    dbgrid3->setDataSet(m_due);
    dbgrid3->setRowSelect(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(dbgrid3, 1);

    connect(BitBtn1, &QPushButton::clicked, this, &DueList::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
}

DueList::~DueList() = default;

void DueList::closeEvent(QCloseEvent *event)
{
    m_due->close();
    QWidget::closeEvent(event);
}

void DueList::BitBtn1Click()
{
    // The active state is tested first, so a closed dataset is not asked for its rows.
    if (!m_due->isActive() || m_due->isEmpty())
        return;
    ExportDataSetToXls(*m_due, *dbgrid3);
}
