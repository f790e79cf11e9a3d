/*
 * Dispatches a radoda-cli command line: run() treats the first argument as the command name, looks
 * it up in the fixed command list, answers --help itself, and otherwise calls the command's run
 * with the remaining arguments inside a source Scope. Options is the option parser the commands
 * use, and parseDate reads dates in the short date format.
 */
#include "CliCommands.h"

#include "DateText.h"
#include "OperationContext.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace Cli {

const QVector<Command> &commands()
{
    static const QVector<Command> list{printCommand(), daybookCommand(), receiptCommand(), importCommand(), backupCommand(),
                                       restoreCommand(), reconcileCommand(), taxCommand(), depositCommand(), ratesCommand()};
    return list;
}

QString usage()
{
    QString text = QStringLiteral("用法：radoda-cli 命令 [选项]\n"
                                  "      radoda-cli 命令 --help   显示命令的说明\n\n命令：\n");
    // Names are left-aligned in ten columns, e.g. backup followed by four spaces, then the
    // summary.
    for (const Command &c : commands())
        text += QStringLiteral("  %1%2\n").arg(c.name, -10).arg(c.summary);
    text += QStringLiteral("\n退出码：0 完成，1 输入被拒绝或操作失败，2 用法错误。\n");
    return text;
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.isEmpty()) {
        err << usage();
        return Usage;
    }
    const QString name = args.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        out << usage();
        return Ok;
    }
    for (const Command &c : commands()) {
        if (c.name != name)
            continue;
        const QStringList rest = args.mid(1);
        // --help or -h anywhere after the name wins over every other argument, even one meant as
        // an option value.
        if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
            out << c.usage;
            return Ok;
        }
        // The change log names the command as the source of what it writes.
        OperationContext::Scope source(QStringLiteral("radoda-cli ") + name);
        return c.run(rest, out, err);
    }
    err << QStringLiteral("未知的命令：") << name << "\n\n" << usage();
    return Usage;
}

// A word not starting with -- is positional; a value option consumes the next argument even if it
// starts with --, so --name --x stores --x. Parsing stops at the first missing value, repeated
// value option or unknown option, while a repeated flag is accepted.
bool Options::parse(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QLatin1String("--"))) {
            m_positional.append(a);
            continue;
        }
        const QString name = a.mid(2);
        if (flagNames.contains(name)) {
            m_flags.insert(name);
        } else if (valueNames.contains(name)) {
            if (i + 1 >= args.size()) {
                m_error = QStringLiteral("选项 %1 缺少值").arg(a);
                return false;
            }
            if (m_values.contains(name)) {
                m_error = QStringLiteral("选项 %1 重复").arg(a);
                return false;
            }
            m_values.insert(name, args[++i]);
        } else {
            m_error = QStringLiteral("未知的选项：%1").arg(a);
            return false;
        }
    }
    return true;
}

std::optional<QDate> parseDate(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), ShortDateFormat);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace Cli
