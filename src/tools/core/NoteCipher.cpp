/*
 * Encrypts and decrypts note bodies with AES-256-GCM through OpenSSL's EVP interface, and derives
 * the 32-byte key from a category's password. open succeeds only with the same key bytes that seal
 * used. Both functions share the layout prefix + base64(nonce, ciphertext, tag). isSealed checks
 * only the prefix, which is how callers tell sealed bodies from plain ones.
 */
#include "NoteCipher.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

const QString Prefix = QStringLiteral("$n1$");
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
constexpr int Iterations = 20000;

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

auto bytes(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }
auto bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

} // namespace

namespace NoteCipher {

QByteArray key(const QString &stored, const QString &password)
{
    // The salt is a fixed label followed by the whole stored hash string. The key therefore
    // changes whenever the stored hash does, including when the same password is hashed again with
    // a new salt.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                              "radoda-note-key:" + stored.toUtf8(), Iterations, 32);
}

bool isSealed(const QString &content)
{
    return content.startsWith(Prefix);
}

QString seal(const QString &content, const QByteArray &key)
{
    const QByteArray plain = content.toUtf8();
    QByteArray nonce(NonceBytes, Qt::Uninitialized);
    // A fresh random nonce is drawn on each call, so sealing the same text twice gives different
    // stored forms.
    QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
    // GCM writes as many bytes as it reads. The extra 16 bytes are spare room, cut off by the
    // resize below.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    QByteArray tag(TagBytes, Qt::Uninitialized);
    Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, last = 0;
    // Any failure, including a key that is not 32 bytes, stops the program through qFatal instead
    // of returning an unsealed body.
    if (!ctx || key.size() != 32 || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(out), &n, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), bytes(out) + n, &last) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, bytes(tag)) != 1)
        qFatal("note encryption failed");
    out.resize(n + last);
    // Example: a 5-byte body gives 12 + 5 + 16 = 33 bytes, which is 44 base64 characters after the
    // prefix.
    return Prefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> open(const QString &sealed, const QByteArray &key)
{
    if (!isSealed(sealed) || key.size() != 32)
        return std::nullopt;
    const QByteArray all = QByteArray::fromBase64(sealed.mid(Prefix.size()).toLatin1());
    // Exactly 28 bytes is a sealed empty body. Anything shorter cannot have been made by seal.
    if (all.size() < NonceBytes + TagBytes)
        return std::nullopt;
    const QByteArray nonce = all.left(NonceBytes);
    const QByteArray cipher = all.mid(NonceBytes, all.size() - NonceBytes - TagBytes);
    QByteArray tag = all.right(TagBytes);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    Context ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, last = 0;
    // The expected tag is set before the final call. The final call fails when the tag does not
    // match, so a wrong key or altered text gives nullopt rather than garbage.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(plain), &n, bytes(cipher), int(cipher.size())) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &last) != 1)
        return std::nullopt;
    plain.resize(n + last);
    return QString::fromUtf8(plain);
}

} // namespace NoteCipher
