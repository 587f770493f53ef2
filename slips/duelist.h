#pragma once

#include "platform/ui/datagrid.h"

#include <QString>
#include <QWidget>

class DataSet;
class QLabel;
class QPushButton;

// What a reminder list shows: the dataset the main window fills before it
// opens the list, the grid's columns and the hint of an empty list.
struct DueListKind
{
    QString caption;                    // "租赁业务到期查询"
    const char *panel = "GroupBox16";   // the object name of the bar above the grid
    QString panelCaption;               // "查询条件"; empty: a plain panel
    QString hint;                       // lts
    DataSet *due = nullptr;             // qdqcx
    QList<DataGrid::Column> columns;
};

// A read-only column of a reminder list.
DataGrid::Column DueColumn(const char *field, const QString &title, int width);

// A reminder list of the main window: it runs no query, shows the dataset
// the main window filled (the opener sets lts visible when it is empty),
// exports it to a spreadsheet with "导出Excel" BitBtn1 and closes with "返回"
// BitBtn2. The dataset is closed when the window closes, not when it is
// freed: by then the main window may have filled it again for the next list.
class DueList : public QWidget
{
    Q_OBJECT

public:
    ~DueList() override;

    QLabel *lts;
    QPushButton *BitBtn1;   // 导出Excel
    QPushButton *BitBtn2;   // 返回
    DataGrid *dbgrid3;

protected:
    DueList(const DueListKind &kind, QWidget *parent);
    void closeEvent(QCloseEvent *event) override;

private:
    void BitBtn1Click();

    DataSet *m_due;
};
