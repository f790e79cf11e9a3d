// radoda-sheetreader FILE
//
// Reads the first worksheet of a spreadsheet file and writes its cells to standard output as a
// SheetStream. The client starts it for every spreadsheet it reads, with limits on memory and
// time (SpreadsheetReader): a damaged or hostile file can crash this program or exhaust its
// limits, never the client. Exit status: 0 read, 1 the file could not be read (the stream says
// why), 2 wrong usage, 3 out of memory.

#include "SheetFileParser.h"
#include "SheetStream.h"

#include <QFile>

#include <cstdio>
#include <new>
#include <unistd.h>

namespace {
constexpr int OutOfMemory = 3;
}

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs("用法：radoda-sheetreader 文件\n读取电子表格文件（.xlsx、.xls）的第一个工作表，单元格写到标准输出。\n", stderr);
        return 2;
    }
    // Memory runs out at the limit the client set: leave at once with the status that says so.
    std::set_new_handler([] { _exit(OutOfMemory); });
    try {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 1;
        SheetStream::Writer writer(&out);
        QString error;
        const bool ok = SheetFileParser::read(QFile::decodeName(argv[1]), writer, &error);
        writer.finish(ok, error);
        out.flush();
        return ok ? 0 : 1;
    } catch (const std::bad_alloc &) {
        _exit(OutOfMemory);
    }
}
