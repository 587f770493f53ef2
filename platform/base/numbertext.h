#pragma once

#include <QString>

#include <optional>

// The one reading of a number typed or pasted into a field or a grid cell.
// Blanks around it are ignored; a sign, digits, one decimal point and an
// exponent are taken. Refused: thousands separators ("1,000"), "NaN", "inf"
// and "infinity" in any spelling, and values beyond a double. -0 reads as 0.
std::optional<double> ParseNumber(const QString &text);

// A whole number within [minimum, maximum], written without point or exponent
// ("12", " -3 "); nothing otherwise.
std::optional<qlonglong> ParseWholeNumber(const QString &text, qlonglong minimum, qlonglong maximum);
