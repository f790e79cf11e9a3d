#pragma once
// The settings shared by the workstations of an account set (table SysConfig), typed. One parser
// reads every switch: an integer is on when it is not 0 ("1", "2", "-1"), "true"/"false" in any case
// are what they say, anything else (empty, "yes") gives the setting's default.

#include <QString>

class Database;

class SysConfig {
public:
    explicit SysConfig(const Database &db) : m_db(db) {}

    static bool parseSwitch(const QString &text, bool defaultValue);
    static QString switchText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

    // Group "System". Reading a missing setting stores its default (once).
    bool autoCalcAccountBalance() const; // "自动计算帐户余额", default on
    bool operatorIsLoginUser() const;    // "经办人使用当前登录人员", default off
    bool autoAddIncome() const;          // receipts and payments add journal entries, default on

    struct Switches {
        bool operatorIsLoginUser = false;
        bool autoCalcAccountBalance = true;
        bool autoAddIncome = true;
        bool operator==(const Switches &) const = default;
    };
    Switches read() const;
    // Stores all three in one transaction: all of them or none. Throws DbError.
    void write(const Switches &s) const;

    // Any setting as text (see TDM_Main::ReadSysConfig).
    QString value(const QString &group, const QString &item, const QString &defaultValue) const;
    void setValue(const QString &group, const QString &item, const QString &value) const;

private:
    bool readSwitch(const QString &item, bool defaultValue) const;
    const Database &m_db;
};
