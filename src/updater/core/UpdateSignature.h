#pragma once
// The signature of the update list: Ed25519 over the list's UTF-8 text, made with the vendor's
// private key; the public key is compiled into the program, so a list from anywhere else (a
// plain-HTTP server in between, a look-alike server) is refused with its files and their digests.

#include <QByteArray>

namespace UpdateSignature {

// The vendor's public key (32 bytes, raw Ed25519).
QByteArray vendorKey();

// Whether `signature` (64 bytes) is the signature of `message` under `publicKey` (32 bytes raw).
bool verify(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKey);

} // namespace UpdateSignature
