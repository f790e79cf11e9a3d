/*
 * Makes and checks the stored form of category passwords. hash() builds "$p2$" + a 12-character
 * salt + "$" + a 32-character PBKDF2-SHA256 result. isHash() recognises that exact shape.
 * matches() recomputes PBKDF2 with the stored salt, or compares older plain values directly.
 */
#include "NotePassword.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

const QString Prefix = QStringLiteral("$p2$");
constexpr int SaltBytes = 9;   // 12 characters of base64
constexpr int HashBytes = 24;  // 32 characters of base64
constexpr int Iterations = 20000;

QByteArray derive(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, Iterations,
                                              HashBytes);
}

QByteArray::Base64Options b64()
{
    // URL-safe base64 uses "-" and "_" and never "$". Without padding, 9 and 24 bytes give exactly
    // 12 and 32 characters, which keeps the "$" separator and isHash's fixed length unambiguous.
    return QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Every byte is visited whatever differs, so the time taken does not depend on where the first
    // mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString NotePassword::hash(const QString &password)
{
    // The empty stored value is what marks a category as unprotected.
    if (password.isEmpty())
        return QString();
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return Prefix + QString::fromLatin1(salt.toBase64(b64())) + QLatin1Char('$')
           + QString::fromLatin1(derive(password, salt).toBase64(b64()));
}

bool NotePassword::isHash(const QString &stored)
{
    // 4 + 12 + 1 + 32 = 49 characters, with "$" at index 16.
    if (!stored.startsWith(Prefix) || stored.size() != Prefix.size() + 12 + 1 + 32)
        return false;
    return stored.at(Prefix.size() + 12) == QLatin1Char('$');
}

bool NotePassword::matches(const QString &stored, const QString &typed)
{
    // A plain stored value must equal the typed text exactly, and an empty stored value never
    // matches.
    if (!isHash(stored))
        return !stored.isEmpty() && stored == typed;
    const QByteArray salt = QByteArray::fromBase64(stored.mid(Prefix.size(), 12).toLatin1(), b64());
    const QByteArray expected = QByteArray::fromBase64(stored.mid(Prefix.size() + 13).toLatin1(), b64());
    return sameBytes(derive(typed, salt), expected);
}
