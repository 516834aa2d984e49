#pragma once

#include <QByteArray>
#include <QString>

// A signed module bundle: a module file with its revision, signed with the service's
// module-signing key (Ed25519).
//
//   "ZTMODULE1\n" | header length (4 bytes, big endian) | header | payload | signature (64 bytes)
//
// The header is JSON: {"revision": text, "size": payload bytes, "sha256": payload hash in hex}.
// The signature covers the magic, the length and the header; the header's hash covers the
// payload. open() takes a bundle only when all of it holds, so a truncated, padded or altered
// bundle, or one signed with another key, is refused with a reason. Nothing here keeps a key:
// the private key comes from a file of its maker, the public key from the caller's settings.
namespace ModuleBundle {

constexpr qsizetype kMaxHeaderBytes = 4096;

struct Contents
{
    QString revision;
    QByteArray payload;
};

// privateKeyPem: an Ed25519 private key in PEM (PKCS#8), as `openssl genpkey -algorithm ed25519` writes.
QByteArray make(const QByteArray& payload, const QString& revision, const QByteArray& privateKeyPem, QString* error);

// publicKey: the raw 32-byte Ed25519 public key.
bool open(const QByteArray& bundle, const QByteArray& publicKey, Contents* out, QString* error);

// The raw public key of a private key in PEM; empty with a reason when it is not Ed25519.
QByteArray publicKeyOf(const QByteArray& privateKeyPem, QString* error);

// A new key pair: the private key in PEM and the raw public key.
bool generateKeyPair(QByteArray* privateKeyPem, QByteArray* publicKey, QString* error);

} // namespace ModuleBundle
