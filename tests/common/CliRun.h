#pragma once
// Runs radoda-cli's dispatch in the test process and keeps its exit code and output.

#include "CliCommands.h"

#include <QTextStream>

namespace testcli {

struct Result {
    int code = -1;
    QString out, err;
};

inline Result runCli(const QStringList &args)
{
    Result r;
    QTextStream out(&r.out), err(&r.err);
    r.code = Cli::run(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace testcli
