#pragma once
// The login users of an account set (table UserInfo): the list of valid users, the default
// administrator, password checks, the login record, saving, deleting (IsValid 0) and password
// changes. Every statement binds its values.

#include "CurrentLogin.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// One UserInfo row as the windows edit it.
struct UserRecord {
    int UserID = 0;          // 0 for a row not yet stored
    QString UserName;
    QString LoginName;
    QString PassWord;        // the stored form (see PlainToStoredPassword)
    int IsValid = 1;
    int UserType = 1;
    int DeptID = 0;
    QString DeptName;        // name of the department DeptID refers to, for display
    QMap<QString, int> rights; // ExamRight and the thirteen rights, by column name; missing reads 0

    int right(const QString &column) const { return rights.value(column, 0); }
};

namespace UserInfoStore {

// Column lengths of the editable texts.
constexpr int NameLength = 30;
constexpr int PasswordLength = 30;

// ExamRight followed by the thirteen module rights, in the order of the rights table.
const QStringList &RightColumns();

// Valid users (IsValid = 1) in key order.
QList<UserRecord> ValidUsers(const Database &db);
// When the account set has no valid user, stores the default administrator "Admin" (UserName
// "系统管理员", UserType 0, empty password, no rights) and returns true.
bool EnsureDefaultAdmin(const Database &db);

// True when some valid user holds one of the thirteen module rights (a view, edit or report right).
bool AnyModuleRight(const Database &db);

// The typed password against the stored one: blanks and control characters around either are
// ignored, everything inside counts, letters are compared case-sensitively. Both are compared in
// their GBK form (the form the password is stored in).
bool PasswordMatches(const UserRecord &user, const QString &typed);
// Removes leading and trailing blanks and control characters.
QString TrimPassword(const QString &text);

// Fills every field of the login record from the user row.
void FillLogin(TCurrentLogin &login, const UserRecord &user, const QString &accountSetName);

// Inserts (UserID 0, the new key is stored back) or updates the row. With newPassword (also an
// empty one) the password is replaced by it. An update writes the names, the type and the rights
// only: the password (without newPassword) and IsValid stay as stored, so a password changed or a
// user deleted on another workstation meanwhile is not undone by editing the row.
void Save(const Database &db, UserRecord &user, const std::optional<QString> &newPassword = std::nullopt);
// "创建出纳员并登录": a valid cashier (UserType 1) holding the audit right and every module right,
// with the password given, stored in one transaction. Throws DbError with the window's message when
// the name or the login name is empty or the login name is taken by a valid user.
UserRecord CreateCashier(const Database &db, const QString &userName, const QString &loginName, const QString &password);
inline const QString LoginNameTakenMessage = QStringLiteral("该登录名已被使用，请换一个!");
// Deletes a user the way the program deletes users: IsValid := 0.
void MarkInvalid(const Database &db, int userId);
// Stores a new password for the user.
void SetPassword(const Database &db, int userId, const QString &plain);
// The stored user row of a key (UserID 0 when there is none).
UserRecord Load(const Database &db, int userId);

} // namespace UserInfoStore
