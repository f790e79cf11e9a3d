#pragma once
// The commands of radoda-cli. A command is one file (a function returning its Cli::Command) listed in
// Cli::commands(). Exit codes: 0 done, 1 refused input or a failed operation, 2 wrong usage.

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <functional>
#include <optional>

namespace Cli {

enum Exit { Ok = 0, Failed = 1, Usage = 2 };

struct Command {
    QString name;
    QString summary;  // one line for the overview
    QString usage;    // the command's own help text
    std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)> run;
};

const QVector<Command> &commands();
// The overview printed by --help and on wrong usage.
QString usage();
// Runs the command line (without the program name).
int run(const QStringList &args, QTextStream &out, QTextStream &err);

// Options of one command: "--name value" pairs and bare flags, plus positional words.
class Options {
public:
    // valueNames take a value, flagNames do not; anything else is an error.
    bool parse(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames);
    QString error() const { return m_error; }
    bool has(const QString &name) const { return m_values.contains(name) || m_flags.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    QStringList positional() const { return m_positional; }

private:
    QHash<QString, QString> m_values;
    QSet<QString> m_flags;
    QStringList m_positional;
    QString m_error;
};

// A date of the command line: "yyyy-MM-dd"; nothing for anything else.
std::optional<QDate> parseDate(const QString &text);

// The commands (one file each).
Command printCommand();
Command daybookCommand();
Command importCommand();
Command receiptCommand();
Command backupCommand();
Command restoreCommand();
Command reconcileCommand();
Command taxCommand();
Command depositCommand();
Command ratesCommand();

} // namespace Cli
