/*
 * Makes RSA keys, signs data with SHA-256 and checks such signatures, with public keys and
 * signatures passed as base64 text. Key text comes in through readPublic() or readPrivate(), and
 * both apply usable(), so signing and checking hold to the same key type and minimum size.
 * Unreadable input ends as an empty key, an empty string or false.
 */
#include "platform/signing/storesignature.h"
#include "platform/signing/sslhandles.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace StoreSignature {

namespace {

// Both the size of new keys and the least size accepted.
constexpr int kKeyBits = 2048;
// The text limits are applied before decoding. A 2048-bit key takes 392 characters and its
// signature 344, so larger keys fit too.
constexpr qsizetype kMaxKeyText = 4096;
constexpr qsizetype kMaxSignatureText = 2048;

using SslHandles::MdCtx;
using SslHandles::Pkey;

bool usable(const Pkey& key)
{
    return key && EVP_PKEY_get_id(key.get()) == EVP_PKEY_RSA && EVP_PKEY_get_bits(key.get()) >= kKeyBits;
}

Pkey readPublic(const QString& base64)
{
    if (base64.size() > kMaxKeyText)
        return {};
    // Spaces and line ends around the text are tolerated, but a bad character inside gives empty
    // bytes, which then fail to parse as a key.
    const QByteArray der = QByteArray::fromBase64(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // d2i_PUBKEY advances the pointer it is given, hence a separate variable.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    Pkey key(d2i_PUBKEY(nullptr, &p, long(der.size())));
    // A unique_ptr cannot be copied, and the conditional would not move it without being told to.
    return usable(key) ? std::move(key) : Pkey();
}

Pkey readPrivate(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return usable(key) ? std::move(key) : Pkey();
}

} // namespace

// All three pointers must be non-null. On failure the private half may already have been written,
// so its content counts only when true is returned.
bool makeKey(QByteArray* privateKeyPem, QString* publicKeyBase64, QString* error)
{
    Pkey key(EVP_RSA_gen(kKeyBits));
    BIO* bio = key ? BIO_new(BIO_s_mem()) : nullptr;
    if (!bio || PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        if (bio)
            BIO_free(bio);
        *error = QStringLiteral("cannot make an RSA key");
        return false;
    }
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    *privateKeyPem = QByteArray(data, len);
    BIO_free(bio);
    unsigned char* der = nullptr;
    // With der null, OpenSSL allocates the buffer itself, and the caller has to release it with
    // OPENSSL_free.
    const int derLen = i2d_PUBKEY(key.get(), &der);
    if (derLen <= 0) {
        *error = QStringLiteral("cannot write the RSA public key");
        return false;
    }
    *publicKeyBase64 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(der), derLen).toBase64());
    OPENSSL_free(der);
    return true;
}

QString sign(const QByteArray& privateKeyPem, const QByteArray& data)
{
    Pkey key = readPrivate(privateKeyPem);
    MdCtx ctx(EVP_MD_CTX_new());
    size_t len = 0;
    // This first EVP_DigestSign has no output buffer and only asks how much room is needed; the
    // second one signs. For a 2048-bit key that is 256 bytes.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                          size_t(data.size()))
               != 1)
        return {};
    QByteArray sig(qsizetype(len), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        != 1)
        return {};
    // The first call gives an upper bound, so the result is cut to the length really written.
    sig.resize(qsizetype(len));
    return QString::fromLatin1(sig.toBase64());
}

bool isPublicKey(const QString& publicKeyBase64) { return bool(readPublic(publicKeyBase64)); }

// data must be the exact bytes that were signed; the same JSON with other spacing fails. The
// signature text is not trimmed, unlike the key.
bool verify(const QString& publicKeyBase64, const QByteArray& data, const QString& signatureBase64)
{
    if (signatureBase64.size() > kMaxSignatureText)
        return false;
    const QByteArray sig = QByteArray::fromBase64(signatureBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    Pkey key = readPublic(publicKeyBase64);
    MdCtx ctx(EVP_MD_CTX_new());
    return key && ctx && !sig.isEmpty() && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
           && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()), size_t(sig.size()),
                               reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
                  == 1;
}

} // namespace StoreSignature
