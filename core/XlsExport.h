#pragma once

class DataSet;
class QTableView;

// Writes every record of a list's dataset into a worksheet file (.xls) the
// operator names in a save dialog: the grid's visible column titles in row 0,
// one row per record below, each cell in the grid's column number. Then says
// "数据导出完毕！" (with the cells that lost characters GBK lacks and those cut
// at the format's 255 bytes) and shows the file's folder, or says where the
// file is when the desktop cannot show it. The grid shows `data` through a
// DataSetModel. Nothing happens for a closed or empty dataset; failures are
// reported through Dialogs and leave an existing file of that name as it was.
void ExportDataSetToXls(DataSet &data, QTableView &grid);
