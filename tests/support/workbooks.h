#pragma once

#include <QString>

// A committed workbook of tests/fixtures/workbooks (made by make_workbooks.pl there).
inline QString WorkbookFixture(const QString &name)
{
    return QStringLiteral(CHENGHE_SOURCE_DIR "/tests/fixtures/workbooks/") + name;
}

// The sample workbook the program installs in its "导入模板" folder.
inline QString SupplierTemplate()
{
    return QStringLiteral(CHENGHE_SOURCE_DIR "/导入模板/供货商资料导入格式.xls");
}
