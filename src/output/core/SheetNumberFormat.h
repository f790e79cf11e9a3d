#pragma once
// Spreadsheet number formats: which ones show dates, and the text a number shows under one.
// Shared by the reading program (which turns date-formatted serials into dates) and the reader in
// the client (which shapes the texts).

#include <QString>

namespace SheetNumberFormat {

// The code of a built-in format id ("#,##0.00" for 4); empty for ids without a fixed code.
QString builtin(int numFmtId);
// True when a format shows a date or time (built-in date ids, or a code with date/time letters
// outside quotes, escapes and colour/locale brackets; elapsed time like "[h]:mm" counts).
bool isDate(int numFmtId, const QString &formatCode);
// A number in general form: integers without decimals, others with up to 15 significant digits.
QString generalText(double v);
// The number as its format shows it: the section for its sign (a negative section shows the
// magnitude with its own literal sign or parentheses), decimals, grouping, percent. General form
// for formats without digit placeholders or in scientific notation.
QString formatted(double v, const QString &code);

} // namespace SheetNumberFormat
