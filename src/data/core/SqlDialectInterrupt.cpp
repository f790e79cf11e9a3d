// Interrupting a running statement from another thread: SQLite's sqlite3_interrupt, PostgreSQL's
// cancel request (libpq's PQcancel, thread-safe by design). libpq is loaded by Qt's PostgreSQL
// driver plugin; its functions are looked up in the library already loaded, so the program does
// not link libpq itself.
#include "SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

#ifdef RADODA_SQLITE_API
#include <sqlite3.h>
#endif

namespace {

struct PgCancelApi {
    using GetCancel = void *(*)(void *conn);
    using Cancel = int (*)(void *cancel, char *errbuf, int errbufsize);
    using FreeCancel = void (*)(void *cancel);
    GetCancel getCancel = nullptr;
    Cancel cancel = nullptr;
    FreeCancel freeCancel = nullptr;

    static const PgCancelApi &get()
    {
        static const PgCancelApi api = [] {
            PgCancelApi a;
            void *lib = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
            if (!lib)
                return a;
            a.getCancel = reinterpret_cast<GetCancel>(dlsym(lib, "PQgetCancel"));
            a.cancel = reinterpret_cast<Cancel>(dlsym(lib, "PQcancel"));
            a.freeCancel = reinterpret_cast<FreeCancel>(dlsym(lib, "PQfreeCancel"));
            if (!a.getCancel || !a.cancel || !a.freeCancel)
                a = PgCancelApi();
            return a;
        }();
        return api;
    }
};

} // namespace

std::function<void()> SqlDialect::interrupter(const QSqlDatabase &db) const
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || !h.data())
        return {};
    if (m_engine == Dialect::SQLite) {
#ifdef RADODA_SQLITE_API
        if (qstrcmp(h.typeName(), "sqlite3*") != 0)
            return {};
        sqlite3 *conn = *static_cast<sqlite3 *const *>(h.data());
        return [conn] { sqlite3_interrupt(conn); };
#else
        return {};
#endif
    }
    if (m_engine == Dialect::PostgreSQL) {
        const PgCancelApi &api = PgCancelApi::get();
        if (!api.getCancel || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
            return {};
        void *conn = *static_cast<void *const *>(h.data());
        // The cancel object belongs to the connection; made once, it serves every later cancel.
        std::shared_ptr<void> cancel(api.getCancel(conn), [free = api.freeCancel](void *p) {
            if (p)
                free(p);
        });
        if (!cancel)
            return {};
        return [cancel, send = api.cancel] {
            char err[256];
            send(cancel.get(), err, int(sizeof err));
        };
    }
    return {};
}
