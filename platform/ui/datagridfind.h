#pragma once

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "查找": finds a text in the cells of one grid, in its current column or in
// every shown column, downwards or upwards. It stays open beside the grid, so
// the operator can go on from one match to the next.
class DataGridFindDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DataGridFindDialog(DataGrid *grid);

    // Shown again over the grid: the current column is the one named.
    void showFor(const QString &columnTitle);

    QLineEdit *Text;               // 查找内容
    QRadioButton *CurrentColumn;   // 当前列
    QRadioButton *AllColumns;      // 所有列
    QPushButton *FindNext;         // 查找下一个
    QPushButton *FindPrior;        // 查找上一个
    QPushButton *CloseButton;      // 关闭

private:
    void findOnce(bool backwards);

    DataGrid *m_grid;
};
