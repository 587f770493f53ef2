#pragma once

#include <QString>

#include <functional>

class DataGrid;
class QWidget;

// The formats of a grid export, numbered as the save dialog's filter entries.
enum class GridFileFormat { Xls = 1, Text = 2, Csv = 3, Html = 4, Rtf = 5 };

// Writes the grid's visible columns to the file: their titles, then every row
// of the dataset in the order the grid shows them. Text files are UTF-8 with a
// byte-order mark, csv quoted as RFC 4180 asks, htm a UTF-8 table, rtf a table
// with non-ASCII characters as \uN. An existing file is replaced only once the
// new one is complete. `progress`, when given, hears now and then how many
// rows are written. Returns what the operator is to be told of texts the file
// could not hold whole (xls text is GBK, at most 255 bytes a cell); empty when
// it holds them all. Throws AppError.
QString WriteGridFile(const DataGrid &grid, const QString &fileName, GridFileFormat format,
                   const std::function<void(int rows)> &progress = {});

// The export command of the list windows: asks for the file and its format in
// a save dialog, confirms an overwrite (once: the dialog asks nothing of its
// own), writes with a progress box for a long list, says so (with the cells
// that lost characters or were cut) and shows the folder, or where the file is. Every outcome, any failure included, is told in a message box.
void ExportGridToFile(DataGrid *grid);

// After an export: shows the folder of the written file; where the desktop
// cannot show it, says where the file is.
void ShowExportedFile(const QString &fileName, QWidget *owner);
