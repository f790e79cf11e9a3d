#include "LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

void pinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        // The system's zone, as without TZ (UTC where the file is missing, as without it).
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}
