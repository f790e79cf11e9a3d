#pragma once
// The stores refuse a write by throwing DbError with the message the window shows.

#include "Database.h"

#include <QString>

namespace testdb {

// The message a write was refused with, or an empty text when it went through.
template <class Write>
QString refusalOf(Write &&write)
{
    try {
        write();
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace testdb
