// radoda-update: replaces the program's files by the downloaded ones after the client has ended,
// then starts the client again.
//
//   radoda-update <staging folder> <program folder> [<client program>]

#include "UpdateFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QThread>

namespace {
const char *const kUsage =
    "用法: radoda-update <下载目录> <程序目录> [<客户端程序>]\n"
    "等待1秒后把下载目录中的文件(不含子目录)复制到程序目录, 然后启动客户端程序。\n"
    "某个文件无法替换时每100毫秒重试一次, 60秒后跳过该文件。\n";
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out << QString::fromUtf8(kUsage);
        return 0;
    }
    if (args.size() < 3 || args.size() > 4 || args.at(1).isEmpty() || args.at(2).isEmpty()) {
        err << QString::fromUtf8(kUsage);
        return 2;
    }
    // The client is still ending: its files become free shortly.
    QThread::msleep(1000);
    const UpdateFiles::CopyResult r = UpdateFiles::copyStaged(args.at(1), args.at(2));
    for (const QString &name : r.skipped)
        err << QStringLiteral("无法替换文件: ") << name << '\n';
    if (args.size() > 3 && !args.at(3).isEmpty())
        QProcess::startDetached(args.at(3), {}, QFileInfo(args.at(3)).absolutePath());
    return r.skipped.isEmpty() ? 0 : 1;
}
