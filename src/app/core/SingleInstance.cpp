#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>

#include <unistd.h>

SingleInstance::SingleInstance(const QString &name)
    // One client per user: each system user of the machine has a lock of their own (a lock of another
    // user would also be unreadable, and their client would start without a word).
    : m_path(QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid())))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone, never by age
    return m_lock->tryLock(0);
}
