/*
 * Reads and writes the System group of SysConfig as typed switches, on top of TDM_Main's text
 * accessors. Each switch getter passes its default through readSwitch, which asks for the default
 * as text and parses the answer. The same parser is therefore used for stored values and for the
 * default. write stores all three switches inside one transaction.
 */
#include "SysConfig.h"

#include "DM_Main.h"

namespace {
const QString System = QStringLiteral("System");
}

// Examples: " 2 " trims to 2 and is on; "0" is off; "TRUE" is on; "yes" or an empty text returns
// defaultValue.
bool SysConfig::parseSwitch(const QString &text, bool defaultValue)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n != 0;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

bool SysConfig::readSwitch(const QString &item, bool defaultValue) const
{
    // The default is passed as "1" or "0", so a missing row parses back to exactly defaultValue.
    return parseSwitch(value(System, item, switchText(defaultValue)), defaultValue);
}

bool SysConfig::autoCalcAccountBalance() const
{
    return readSwitch(QStringLiteral("AutoCalcAccountBalance"), true);
}

bool SysConfig::operatorIsLoginUser() const
{
    return readSwitch(QStringLiteral("OperatorIsLoginUser"), false);
}

bool SysConfig::autoAddIncome() const
{
    return readSwitch(QStringLiteral("AutoAddIncome"), true);
}

SysConfig::Switches SysConfig::read() const
{
    Switches s;
    s.operatorIsLoginUser = operatorIsLoginUser();
    s.autoCalcAccountBalance = autoCalcAccountBalance();
    s.autoAddIncome = autoAddIncome();
    return s;
}

void SysConfig::write(const Switches &s) const
{
    // If any of the three setValue calls throws, the commit is never reached.
    Database::Transaction tx(m_db);
    setValue(System, QStringLiteral("OperatorIsLoginUser"), switchText(s.operatorIsLoginUser));
    setValue(System, QStringLiteral("AutoCalcAccountBalance"), switchText(s.autoCalcAccountBalance));
    setValue(System, QStringLiteral("AutoAddIncome"), switchText(s.autoAddIncome));
    tx.commit();
}

QString SysConfig::value(const QString &group, const QString &item, const QString &defaultValue) const
{
    return TDM_Main::ReadSysConfig(m_db, group, item, defaultValue);
}

void SysConfig::setValue(const QString &group, const QString &item, const QString &value) const
{
    TDM_Main::WriteSysConfig(m_db, group, item, value);
}
