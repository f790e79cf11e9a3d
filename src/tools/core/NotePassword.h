#pragma once
// Access passwords of note categories. A password is kept as a salted, stretched hash
// ("$p2$" + salt + "$" + PBKDF2-SHA256, 49 characters, within the 50 of NoteType.PassWord). A
// category stored with a plain password still opens with exactly that text; the store then
// replaces the plain text by its hash.

#include <QString>

namespace NotePassword {

// The stored form of a new password (empty for an empty password: no protection).
QString hash(const QString &password);
// True when the stored value is a hash made by hash().
bool isHash(const QString &stored);
// The typed text opens a category stored with `stored` (hash or plain text; exact, case-sensitive).
bool matches(const QString &stored, const QString &typed);

} // namespace NotePassword
