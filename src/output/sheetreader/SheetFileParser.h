#pragma once
// Reads the first worksheet of a spreadsheet file, .xlsx (QuaZip + XML, streamed) or legacy .xls
// (FreeXL), and hands its cells to a SheetStream::Writer. Runs only inside the reading program:
// damaged files can take FreeXL down, and that must not be the client.

#include <QString>

namespace SheetStream { class Writer; }

namespace SheetFileParser {

// False with the reason (ending with the file name) in *error: missing, not a spreadsheet,
// damaged (also a damaged shared-strings or styles part), protected, too many cells.
bool read(const QString &fileName, SheetStream::Writer &out, QString *error);

} // namespace SheetFileParser
