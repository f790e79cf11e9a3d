#pragma once
// The command line of radoda-service:
//   radoda-service --config FILE --create NAME (--sqlite PATH | --postgres CONNSTR)
//   radoda-service --config FILE --backup NAME --out FILE
//   radoda-service --config FILE --restore FILE --as NAME (--sqlite PATH | --postgres CONNSTR)
//   radoda-service --config FILE [--listen ADDR] [--port 5999] [--reply-port 5998]
// CONNSTR is "Host=..;Port=..;Database=..;User=..;Password=..".

#include <QString>
#include <QStringList>

class QTextStream;

struct ServiceCommand {
    QString config;
    QString createName;
    QString backupName;  // --backup NAME
    QString outFile;     // --out FILE
    QString restoreFile; // --restore FILE
    QString asName;      // --as NAME
    QString sqlitePath;
    QString postgres;
    QString listen;      // empty: from the configuration, else 127.0.0.1
    int port = 0;        // 0: from the configuration, else 5999
    int replyPort = 0;   // 0: from the configuration, else 5998
    bool help = false;
    QString error;       // a usage error

    static ServiceCommand parse(const QStringList &args); // args without the program name
    static QString usage();

    bool isCreate() const { return !createName.isEmpty(); }
    bool isBackup() const { return !backupName.isEmpty(); }
    bool isRestore() const { return !restoreFile.isEmpty(); }
    // Runs --create; prints one line to out (success) or err (failure); returns the exit code. A
    // missing configuration is made with the new set only; a failed creation leaves the
    // configuration, the files and the databases as they were.
    int runCreate(QTextStream &out, QTextStream &err) const;
    // Runs --backup / --restore the same way (a restored set is added to the configuration).
    int runBackup(QTextStream &out, QTextStream &err) const;
    int runRestore(QTextStream &out, QTextStream &err) const;
};
