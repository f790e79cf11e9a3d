#include "DriverMessages.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr};

bool isAbortedTransactionNoise(QtMsgType type, const QString &text)
{
    return type == QtWarningMsg && text.startsWith(QLatin1String("Unable to free statement:"))
        && text.contains(QLatin1String("current transaction is aborted"));
}

void filter(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (isAbortedTransactionNoise(type, text))
        return;
    if (QtMessageHandler previous = g_previous.load())
        previous(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

namespace DriverMessages {

void quietAbortedTransactionNoise()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // qInstallMessageHandler returns the handler it replaces (Qt's default one included).
        g_previous.store(qInstallMessageHandler(filter));
    });
}

} // namespace DriverMessages
