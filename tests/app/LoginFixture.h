#pragma once
// The account set of the login tests: a fresh, complete set on one engine with the process's data
// module, users added through UserInfoStore, and a free loopback port for the service exchange.

#include "DM_Main.h"
#include "Schema.h"
#include "TFm_Login.h"
#include "TestDb.h"
#include "UserInfoStore.h"

#include <QUdpSocket>
#include <memory>

namespace logintest {

inline const QString SetName = QStringLiteral("测试帐套");

// A fresh, complete account set with the data module of the process connected to it on demand.
class AccountSet {
public:
    explicit AccountSet(const QString &engine)
        : m_empty(engine)
    {
        auto db = m_empty.connect();
        Schema::createAccountSet(*db);
        TDM_Main::setInstance(&m_dm);
    }
    ~AccountSet() { TDM_Main::setInstance(nullptr); }

    LoginBackend backend() const { return LoginBackend::fixed(SetName, m_empty.connStr()); }
    QString connStr() const { return m_empty.connStr(); }
    // A second connection for setting up and checking rows.
    const Database &db()
    {
        if (!m_check)
            m_check = m_empty.connect();
        return *m_check;
    }
    int addUser(const QString &name, const QString &login, int type, const QString &password = QString(),
                int valid = 1, int rights = 0)
    {
        UserRecord u;
        u.UserName = name;
        u.LoginName = login;
        u.UserType = type;
        u.IsValid = valid;
        for (const QString &c : UserInfoStore::RightColumns())
            u.rights.insert(c, rights);
        UserInfoStore::Save(db(), u, password);
        return u.UserID;
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

private:
    testdb::EmptyDb m_empty;
    TDM_Main m_dm;
    std::unique_ptr<Database> m_check;
};


// A UDP port of the loopback that nobody uses right now.
inline quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

} // namespace logintest
