/*
 * Packs a module into a signed bundle and unpacks it again, with helpers that make and read the
 * Ed25519 keys. make() puts the payload's size and hash into a header and signs only the bytes up
 * to the end of that header. open() goes the other way in a fixed order: lengths first, then the
 * signature, and only then the header's JSON, whose size and hash are held against the payload.
 * Each step relies on the one before it, so the order must stay.
 */
#include "platform/signing/modulebundle.h"
#include "platform/signing/sslhandles.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace ModuleBundle {

namespace {

// Ten bytes, so with the four length bytes the header starts at offset 14, and no bundle can be
// shorter than 78 bytes with its signature.
const QByteArray kMagic = QByteArrayLiteral("ZTMODULE1\n");
constexpr qsizetype kSignatureBytes = 64;
constexpr qsizetype kKeyBytes = 32;

using SslHandles::MdCtx;
using SslHandles::Pkey;

// Returns false so that a caller can report and leave in one statement; error may be null.
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The BIO reads pem in place without copying it. A key of another type gives an empty handle, just
// like unreadable text.
Pkey readPrivate(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

QByteArray rawPublic(EVP_PKEY* key)
{
    QByteArray raw(kKeyBytes, Qt::Uninitialized);
    // Goes in as the room available and comes back as the bytes written, which must be exactly 32.
    size_t len = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &len) != 1 || len != kKeyBytes)
        return {};
    return raw;
}

} // namespace

QByteArray make(const QByteArray& payload, const QString& revision, const QByteArray& privateKeyPem, QString* error)
{
    Pkey key = readPrivate(privateKeyPem);
    if (!key) {
        fail(error, QStringLiteral("the signing key is not an Ed25519 private key in PEM"));
        return {};
    }
    // A JSON number is a double, which holds sizes exactly up to 2^53. The signature covers these
    // very bytes, and open() checks them as they stand instead of writing the JSON anew.
    const QByteArray header = QJsonDocument(
                                  QJsonObject{{"revision", revision},
                                              {"size", double(payload.size())},
                                              {"sha256",
                                               QString::fromLatin1(
                                                   QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex())}})
                                  .toJson(QJsonDocument::Compact);
    QByteArray signedPart = kMagic;
    char len[4];
    // A header of 130 bytes gives 00 00 00 82.
    qToBigEndian<quint32>(quint32(header.size()), len);
    signedPart.append(len, 4).append(header);

    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray sig(kSignatureBytes, Qt::Uninitialized);
    size_t sigLen = size_t(sig.size());
    // Ed25519 does its own hashing, so the digest stays null, and the whole message has to go in
    // through one EVP_DigestSign call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &sigLen,
                          reinterpret_cast<const unsigned char*>(signedPart.constData()), size_t(signedPart.size()))
               != 1
        || sigLen != kSignatureBytes) {
        fail(error, QStringLiteral("signing failed"));
        return {};
    }
    QByteArray out;
    out.reserve(signedPart.size() + payload.size() + sig.size());
    out.append(signedPart).append(payload).append(sig);
    return out;
}

bool open(const QByteArray& bundle, const QByteArray& publicKey, Contents* out, QString* error)
{
    if (publicKey.size() != kKeyBytes)
        return fail(error, QStringLiteral("no module-signing public key is set"));
    const qsizetype fixed = kMagic.size() + 4;
    if (!bundle.startsWith(kMagic))
        return fail(error, QStringLiteral("not a module bundle"));
    // Must come before the length is read, as it ensures that those four bytes are there.
    if (bundle.size() < fixed + kSignatureBytes)
        return fail(error, QStringLiteral("the bundle is truncated"));
    const qsizetype headerLen = qFromBigEndian<quint32>(bundle.constData() + kMagic.size());
    // The length is not yet covered by a checked signature, so it is bounded before it serves as
    // an offset. In a bundle of 200 bytes a header of 130 is refused, as 14 + 130 + 64 is 208.
    if (headerLen <= 0 || headerLen > kMaxHeaderBytes || fixed + headerLen + kSignatureBytes > bundle.size())
        return fail(error, QStringLiteral("the bundle is truncated"));
    const QByteArray signedPart = bundle.left(fixed + headerLen);
    // Found from the end, since the payload's length is not known yet. Bytes added after the
    // signature shift this window, and the check below fails.
    const QByteArray sig = bundle.right(kSignatureBytes);

    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(publicKey.constData()), kKeyBytes));
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return fail(error, QStringLiteral("the module-signing public key is not usable"));
    if (EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                         reinterpret_cast<const unsigned char*>(signedPart.constData()), size_t(signedPart.size()))
        != 1)
        return fail(error, QStringLiteral("the signature does not match the module-signing key"));

    QJsonParseError pe;
    const QJsonObject header = QJsonDocument::fromJson(signedPart.mid(fixed), &pe).object();
    // A missing size, or one that is no number, becomes -1 and is refused below. Unreadable JSON
    // gives an empty object and ends the same way.
    const qint64 size = qint64(header.value("size").toDouble(-1));
    const qsizetype payloadLen = bundle.size() - fixed - headerLen - kSignatureBytes;
    if (pe.error != QJsonParseError::NoError || size < 0)
        return fail(error, QStringLiteral("the bundle's header is not readable"));
    // Catches bytes lost or added between header and signature, which leave the signature itself
    // valid.
    if (size != payloadLen)
        return fail(error,
                    QStringLiteral("the bundle is truncated or padded: %1 bytes where %2 were signed").arg(payloadLen).arg(size));
    const QByteArray payload = bundle.mid(fixed + headerLen, payloadLen);
    const QByteArray hash = QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
    // The signature does not cover the payload directly; this comparison ties the two together. It
    // is exact text, so the header must hold lower-case hex.
    if (hash != header.value("sha256").toString().toLatin1())
        return fail(error, QStringLiteral("the module's SHA-256 does not match its signed hash"));
    // Filled only after every check has passed; a null out just checks the bundle.
    if (out) {
        out->revision = header.value("revision").toString();
        out->payload = payload;
    }
    return true;
}

QByteArray publicKeyOf(const QByteArray& privateKeyPem, QString* error)
{
    Pkey key = readPrivate(privateKeyPem);
    if (!key) {
        fail(error, QStringLiteral("not an Ed25519 private key in PEM"));
        return {};
    }
    return rawPublic(key.get());
}

bool generateKeyPair(QByteArray* privateKeyPem, QByteArray* publicKey, QString* error)
{
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return fail(error, QStringLiteral("key generation failed"));
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the PEM text holds the private key unencrypted.
    if (!bio || PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        BIO_free(bio);
        return fail(error, QStringLiteral("the key could not be written"));
    }
    char* data = nullptr;
    // data points into the BIO's own memory, so it is copied before the BIO is freed.
    const long n = BIO_get_mem_data(bio, &data);
    *privateKeyPem = QByteArray(data, int(n));
    BIO_free(bio);
    *publicKey = rawPublic(key.get());
    // fail() returns false, so this yields false with a reason when the public half is empty; the
    // private key has been written out by then.
    return !publicKey->isEmpty() || fail(error, QStringLiteral("the public key could not be read"));
}

} // namespace ModuleBundle
