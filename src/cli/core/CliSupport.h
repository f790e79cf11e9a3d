#pragma once
// What the commands of radoda-cli share: the connection to an account set, the period options, and
// writing a report as PDF.

#include "CliCommands.h"
#include "DM_Main.h"

#include <QDate>

struct ReportData;
class PagedDocument;

namespace Cli {

// The account set named by --connect, opened and brought up to date as the client does.
struct Connection {
    TDM_Main dm;
    bool open(const QString &connStr, QTextStream &err);
};

// --from / --to: both, one or none; false (with the message written) for a bad date or a period
// that ends before it starts.
bool periodOption(const Options &o, QDate *from, QDate *to, QTextStream &err);

// Writes the report through the report engine; prints "共 N 页" and the file. Exit code.
int writeReport(const ReportData &data, const QString &pdf, QTextStream &out, QTextStream &err);
// The same for any document of pages (receipts).
int writeDocument(PagedDocument &doc, const QString &pdf, QTextStream &out, QTextStream &err);

} // namespace Cli
