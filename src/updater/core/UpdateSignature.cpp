/*
 * Checks the update list's Ed25519 signature through OpenSSL's EVP interface. vendorKey supplies
 * the 32 raw public-key bytes, either from a hex string fixed when the build is configured or from
 * a built-in table. verify wraps those bytes in an EVP_PKEY and runs a one-shot digest-verify over
 * the whole message. Both OpenSSL objects are owned by unique_ptr with their free functions, so
 * every early return releases them.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace UpdateSignature {

QByteArray vendorKey()
{
#ifdef RADODA_UPDATE_PUBLIC_KEY
    // Given at configuration (cmake -DRADODA_UPDATE_PUBLIC_KEY=…), checked there to be 64 hex digits.
    return QByteArray::fromHex(RADODA_UPDATE_PUBLIC_KEY);
#else
    // Used only when no key was given at configuration; these 32 bytes are returned as the raw
    // key.
    static const unsigned char key[32] = {0x7c, 0xcc, 0x11, 0x98, 0x02, 0x41, 0xee, 0x7a, 0x4a, 0xa1, 0x46,
                                          0x34, 0x64, 0xec, 0x8a, 0x26, 0xe1, 0x25, 0x4c, 0x1b, 0x87, 0x72,
                                          0x41, 0x3b, 0x4b, 0x2d, 0x4c, 0xde, 0xfb, 0xa8, 0x55, 0xd2};
    return QByteArray(reinterpret_cast<const char *>(key), sizeof key);
#endif
}

bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey)
{
    // Raw Ed25519 keys are 32 bytes and signatures 64, so any other length, empty included, gives
    // false before OpenSSL is called.
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest argument is null and the message goes whole
    // to EVP_DigestVerify.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // EVP_DigestVerify returns 1 only for a matching signature; both 0 (mismatch) and negative
    // values (error) become false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
        == 1;
}

} // namespace UpdateSignature
