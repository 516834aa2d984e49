#pragma once

#include <QByteArray>
#include <QString>

// Purchase signatures of the app store: the store signs each purchase's data (a JSON text)
// with its RSA key (RSASSA-PKCS1-v1_5 over SHA-256); the device checks them with the store's
// public key, the base64 text of its DER SubjectPublicKeyInfo (one line of 392 characters for
// a 2048-bit key), which is a setting of the shell. Keys of under 2048 bits are refused.
namespace StoreSignature {

// A new 2048-bit key: the private half in PEM and the public half as the setting takes it.
bool makeKey(QByteArray* privateKeyPem, QString* publicKeyBase64, QString* error);

// The base64 signature of `data`; empty when the key is not a usable RSA private key.
QString sign(const QByteArray& privateKeyPem, const QByteArray& data);

// Whether the public key text parses as a usable RSA key.
bool isPublicKey(const QString& publicKeyBase64);

bool verify(const QString& publicKeyBase64, const QByteArray& data, const QString& signatureBase64);

} // namespace StoreSignature
