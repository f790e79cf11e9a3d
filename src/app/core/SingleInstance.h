#pragma once
// One client per user of the machine: a lock file named after the program's lock name and the user's
// id in the temporary folder. The operating system's process check makes a lock left by a crashed client
// stale, so it is taken over.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString &name = QStringLiteral("RaDodaClient"));
    ~SingleInstance();
    // True when this process now holds the lock (or already held it); false when another
    // running process holds it.
    bool acquire();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
