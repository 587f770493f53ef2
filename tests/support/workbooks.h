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

// The first `length` characters of `pattern` written again and again.
inline QString RepeatedText(const QString &pattern, int length)
{
    return pattern.repeated(length / int(pattern.size()) + 1).left(length);
}

// The long texts of texts.xls: CJK and ASCII mixed (16-bit characters), ASCII only (8-bit).
inline QString MixedText(int length)
{
    return RepeatedText(QStringLiteral("演出服装ABC道具123"), length);
}

inline QString AsciiText(int length)
{
    return RepeatedText(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"), length);
}
