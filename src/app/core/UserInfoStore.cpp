/*
 * Reads and writes the UserInfo rows of an account set. Reads go through select and fromRecord
 * into UserRecord, whose rights map is keyed by the names from RightColumns. Every write runs
 * inside a Database::Transaction and adds a ChangeLog entry before commit. Passwords are stored
 * through PlainToStoredPassword and checked through PasswordMatches. FillLogin copies a loaded row
 * into the login record and makes that user the one later changes are logged under.
 */
#include "UserInfoStore.h"

#include "ChangeLog.h"
#include "Database.h"
#include "FieldLimits.h"
#include "GbkText.h"
#include "OperationContext.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace UserInfoStore {

// Built once, on first call. Its order fixes the order of the right columns in Save's statements
// and in the AnyModuleRight filter.
const QStringList &RightColumns()
{
    static const QStringList cols = {
        QStringLiteral("ExamRight"),
        QStringLiteral("AccountViewRight"), QStringLiteral("AccountEditRight"),
        QStringLiteral("BalanceViewRight"), QStringLiteral("BalanceEditRight"),
        QStringLiteral("ReceiveViewRight"), QStringLiteral("ReceiveEditRight"),
        QStringLiteral("PayViewRight"), QStringLiteral("PayEditRight"),
        QStringLiteral("CapitalViewRight"), QStringLiteral("CapitalEditRight"),
        QStringLiteral("BalanceReportRight"), QStringLiteral("ReceiveReportRight"),
        QStringLiteral("PayReportRight"),
    };
    return cols;
}

namespace {

// A column absent from the record also reads as 0, so a row without some right column loads that
// right as 0.
int intOf(const QSqlRecord &r, const QString &name)
{
    const int i = r.indexOf(name);
    return i < 0 ? 0 : r.value(i).toInt(); // NULL reads as 0
}

// Without the DeptInfo join the record has no DeptName column, so DeptName stays an empty QString.
QString textOf(const QSqlRecord &r, const QString &name)
{
    const int i = r.indexOf(name);
    return i < 0 ? QString() : r.value(i).toString();
}

UserRecord fromRecord(const QSqlRecord &r)
{
    UserRecord u;
    u.UserID = intOf(r, QStringLiteral("UserID"));
    u.UserName = textOf(r, QStringLiteral("UserName"));
    u.LoginName = textOf(r, QStringLiteral("LoginName"));
    u.PassWord = textOf(r, QStringLiteral("PassWord"));
    u.IsValid = intOf(r, QStringLiteral("IsValid"));
    u.UserType = intOf(r, QStringLiteral("UserType"));
    u.DeptID = intOf(r, QStringLiteral("DeptID"));
    u.DeptName = textOf(r, QStringLiteral("DeptName"));
    for (const QString &c : RightColumns())
        u.rights.insert(c, intOf(r, c));
    return u;
}

// `where` is pasted into the statement text and its values are bound from params. The callers here
// pass only fixed fragments with "?" placeholders.
QList<UserRecord> select(const Database &db, const QString &where, const QVariantList &params)
{
    QList<UserRecord> out;
    // The department name is looked up when the table exists (it is shown in the user list).
    const bool dept = db.tableExists(QStringLiteral("DeptInfo"));
    const QString sql = dept
        ? QStringLiteral("SELECT U.*, D.DeptName FROM UserInfo U LEFT JOIN DeptInfo D ON U.DeptID = D.DeptID WHERE ") + where
              + QStringLiteral(" ORDER BY U.UserID")
        : QStringLiteral("SELECT U.* FROM UserInfo U WHERE ") + where + QStringLiteral(" ORDER BY U.UserID");
    QSqlQuery q = db.exec(sql, params);
    while (q.next())
        out << fromRecord(q.record());
    return out;
}

} // namespace

QList<UserRecord> ValidUsers(const Database &db)
{
    return select(db, QStringLiteral("U.IsValid = 1"), {});
}

// Does not filter on IsValid, so a deleted user loads too. UserRecord{0} keeps the other defaults
// (IsValid 1, UserType 1), so callers must test UserID to tell a missing key.
UserRecord Load(const Database &db, int userId)
{
    const QList<UserRecord> rows = select(db, QStringLiteral("U.UserID = ?"), {userId});
    return rows.isEmpty() ? UserRecord{0} : rows.first();
}

// The first count runs outside any transaction so the common case only reads. Only an empty result
// opens the transaction and counts again.
bool EnsureDefaultAdmin(const Database &db)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE IsValid = 1");
    if (db.scalar(count).toInt() > 0)
        return false; // the usual case: only read
    Database::Transaction tx(db);
    // Two workstations opening a new account set at the same moment: the second waits at the
    // write transaction for the first and then finds its administrator, instead of storing a
    // second one.
    if (db.scalar(count).toInt() > 0)
        return false;
    // PassWord and the right columns are left out, so they take the table's defaults. The new key
    // is read back through the UserID column.
    const qint64 id = db.insert(QStringLiteral("INSERT INTO UserInfo (UserName, LoginName, UserType, IsValid) VALUES (?, ?, 0, 1)"),
                                {QStringLiteral("系统管理员"), QStringLiteral("Admin")}, QStringLiteral("UserID"));
    ChangeLog::inserted(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), id);
    tx.commit();
    return true;
}

// COALESCE makes a NULL right count as none, and any nonzero value counts as held. The condition
// reads "IsValid = 1 AND (COALESCE(AccountViewRight, 0) <> 0 OR …)" over the thirteen columns.
bool AnyModuleRight(const Database &db)
{
    QStringList held;
    for (const QString &c : RightColumns()) {
        if (c != QLatin1String("ExamRight")) // the audit right opens no module
            held << QStringLiteral("COALESCE(%1, 0) <> 0").arg(c);
    }
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE IsValid = 1 AND (") + held.join(QStringLiteral(" OR "))
        + QLatin1Char(')');
    return db.scalar(sql).toInt() > 0;
}

// Strips every code unit up to 0x20 (space, tab, CR, LF and the other control characters) from
// both ends. Unlike QString::trimmed, it keeps a non-breaking or full-width space. Example: "\t ab
// c \r" gives "ab c"; an all-blank text gives "".
QString TrimPassword(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

// Both sides are trimmed, so a typed " abc " matches a stored "abc", while "ABC" does not.
bool PasswordMatches(const UserRecord &user, const QString &typed)
{
    // The stored form went through the GBK code page, where a character without a GBK form became
    // "?": the typed text takes the same trip, or such a password could never be typed again.
    return FromGbk(ToGbk(TrimPassword(typed))) == TrimPassword(StoredPasswordToPlain(user.PassWord));
}

void FillLogin(TCurrentLogin &l, const UserRecord &u, const QString &accountSetName)
{
    l.LoginOk = true;
    l.UserID = u.UserID;
    l.UserName = u.UserName;
    // Every change from now on is logged in this user's name.
    OperationContext::setUser(u.UserName);
    l.UserType = u.UserType;
    // UserType 0 (the default administrator) gives IsAdmin 1; any other type, such as a cashier's
    // 1, gives 0.
    l.IsAdmin = u.UserType == 0 ? 1 : 0;
    l.AccountSetName = accountSetName;
    l.ExamRight = u.right(QStringLiteral("ExamRight"));
    l.AccountViewRight = u.right(QStringLiteral("AccountViewRight"));
    l.AccountEditRight = u.right(QStringLiteral("AccountEditRight"));
    l.BalanceViewRight = u.right(QStringLiteral("BalanceViewRight"));
    l.BalanceEditRight = u.right(QStringLiteral("BalanceEditRight"));
    l.ReceiveViewRight = u.right(QStringLiteral("ReceiveViewRight"));
    l.ReceiveEditRight = u.right(QStringLiteral("ReceiveEditRight"));
    l.PayViewRight = u.right(QStringLiteral("PayViewRight"));
    l.PayEditRight = u.right(QStringLiteral("PayEditRight"));
    l.CapitalViewRight = u.right(QStringLiteral("CapitalViewRight"));
    l.CapitalEditRight = u.right(QStringLiteral("CapitalEditRight"));
    l.BalanceReportRight = u.right(QStringLiteral("BalanceReportRight"));
    l.ReceiveReportRight = u.right(QStringLiteral("ReceiveReportRight"));
    l.PayReportRight = u.right(QStringLiteral("PayReportRight"));
}

namespace {
// The password is stored as the hexadecimal text of its GBK bytes: its limit is that of the input.
void checkPassword(const QString &plain)
{
    // FieldLimits reports an over-long password as a message, which is thrown as DbError before
    // anything is written or converted.
    if (const QString p = FieldLimits::problem(plain, PasswordLength, QStringLiteral("密码")); !p.isEmpty())
        throw DbError(p);
}
} // namespace

// All checks come before the transaction, so an invalid name or password throws with the table
// untouched.
void Save(const Database &db, UserRecord &u, const std::optional<QString> &newPassword)
{
    FieldLimits(QStringLiteral("UserInfo")).require({{QStringLiteral("UserName"), u.UserName, QStringLiteral("用户姓名")},
                                                     {QStringLiteral("LoginName"), u.LoginName, QStringLiteral("登录名")}});
    if (newPassword)
        checkPassword(*newPassword);
    // The caller's record keeps the stored (hex) form afterwards, not the plain text.
    if (newPassword)
        u.PassWord = PlainToStoredPassword(*newPassword);
    QStringList cols = {QStringLiteral("UserName"), QStringLiteral("LoginName"), QStringLiteral("UserType")};
    QVariantList vals = {u.UserName, u.LoginName, u.UserType};
    // An insert always writes PassWord, using u.PassWord as given when no new password is passed.
    // An empty form is bound as QVariant(QString()).
    if (u.UserID == 0 || newPassword) {
        cols << QStringLiteral("PassWord");
        vals << (u.PassWord.isEmpty() ? QVariant(QString()) : QVariant(u.PassWord));
    }
    if (u.UserID == 0) {
        cols << QStringLiteral("IsValid");
        vals << u.IsValid;
    }
    // Rights are appended last in RightColumns order, keeping cols and vals aligned. An insert
    // thus has 3 + 1 + 1 + 14 = 19 columns; an update without a password has 17 assignments.
    for (const QString &c : RightColumns()) {
        cols << c;
        vals << u.right(c);
    }
    Database::Transaction tx(db);
    if (u.UserID == 0) {
        // The 64-bit key from insert is narrowed to int.
        u.UserID = int(db.insert(QStringLiteral("INSERT INTO UserInfo (") + cols.join(QLatin1Char(','))
                                     + QStringLiteral(") VALUES (") + Database::placeholders(cols.size()) + QLatin1Char(')'),
                                 vals, QStringLiteral("UserID")));
        ChangeLog::inserted(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), u.UserID);
    } else {
        QStringList sets;
        for (const QString &c : cols)
            sets << c + QStringLiteral(" = ?");
        // The key goes last to match the "WHERE UserID = ?" placeholder that follows the SET
        // assignments.
        vals << u.UserID;
        // Taken before the UPDATE so the log entry receives the row as it was before the change.
        const QString before = ChangeLog::snapshot(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), u.UserID);
        db.exec(QStringLiteral("UPDATE UserInfo SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE UserID = ?"),
                vals);
        ChangeLog::updated(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), u.UserID, before);
    }
    tx.commit();
}

// Names are trimmed and checked before the transaction. The uniqueness count and the insert share
// one transaction. Only valid users block a login name, so a deleted user's login name can be
// taken again.
UserRecord CreateCashier(const Database &db, const QString &userName, const QString &loginName, const QString &password)
{
    UserRecord u;
    u.UserName = userName.trimmed();
    u.LoginName = loginName.trimmed();
    if (u.UserName.isEmpty())
        throw DbError(QStringLiteral("请输入姓名!"));
    if (u.LoginName.isEmpty())
        throw DbError(QStringLiteral("请输入登录名!"));
    u.UserType = 1;
    u.IsValid = 1;
    // ExamRight too is set to 1, along with every module right.
    for (const QString &c : RightColumns())
        u.rights.insert(c, 1);
    Database::Transaction tx(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM UserInfo WHERE IsValid = 1 AND LoginName = ?"), {u.LoginName}).toInt() > 0)
        throw DbError(LoginNameTakenMessage);
    Save(db, u, password);
    tx.commit();
    return u;
}

// The row stays in the table. An unknown key updates nothing, but still gets a snapshot and a log
// entry.
void MarkInvalid(const Database &db, int userId)
{
    Database::Transaction tx(db);
    const QString before = ChangeLog::snapshot(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), userId);
    db.exec(QStringLiteral("UPDATE UserInfo SET IsValid = 0 WHERE UserID = ?"), {userId});
    ChangeLog::updated(db, QStringLiteral("UserInfo"), QStringLiteral("UserID"), userId, before);
    tx.commit();
}

// The length check comes before the transaction. Unlike Save, no snapshot is taken: the entry
// carries only the masked PassWord field, keyed by the user id as text.
void SetPassword(const Database &db, int userId, const QString &plain)
{
    checkPassword(plain);
    // The log shows that the password changed, never the password.
    Database::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE UserInfo SET PassWord = ? WHERE UserID = ?"), {PlainToStoredPassword(plain), userId});
    ChangeLog::record(db, QStringLiteral("UserInfo"), QString::number(userId), ChangeLog::Updated, QString(),
                      ChangeLog::json(QJsonObject{{QStringLiteral("PassWord"), QStringLiteral("******")}}));
    tx.commit();
}

} // namespace UserInfoStore
