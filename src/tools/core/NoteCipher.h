#pragma once
// The bodies of notes in a protected category are kept encrypted: AES-256-GCM with a key derived
// from the category's password (PBKDF2-SHA256 over the salt of its stored hash), so the database
// file shows nothing of them. Stored form: "$n1$" + base64 of nonce, ciphertext and tag.

#include <QByteArray>
#include <QString>

#include <optional>

namespace NoteCipher {

// The key of a category whose stored password is `stored` (a NotePassword hash), opened with `password`.
QByteArray key(const QString &stored, const QString &password);
bool isSealed(const QString &content);
QString seal(const QString &content, const QByteArray &key);
// The body, or nothing when the key is not the one it was sealed with (or the text is damaged).
std::optional<QString> open(const QString &sealed, const QByteArray &key);

} // namespace NoteCipher
