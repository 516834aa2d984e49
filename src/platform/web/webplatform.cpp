/*
 * Prepares the process for WebEngine, hands addresses to the system browser and checks a server's
 * certificate chain against a CA file. beforeApplication has to run before the application object
 * exists. openInBrowser consults one process-wide opener pointer on each call. The chain check
 * keeps no state between calls and answers false on every failure along the way.
 */
#include "platform/web/webplatform.h"

#include <QDesktopServices>
#include <QFile>
#include <QHostAddress>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#ifdef ZT_HAVE_WEBENGINE
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#endif

namespace {
bool (*g_opener)(const QUrl&) = nullptr;
}

namespace WebPlatform {

void beforeApplication()
{
#ifdef ZT_HAVE_WEBENGINE
    // Set before initialize() so that Chromium finds it at start-up; a non-empty value already in
    // the environment is kept.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
#endif
}

bool hasWebEngine()
{
#ifdef ZT_HAVE_WEBENGINE
    return true;
#else
    return false;
#endif
}

bool openInBrowser(const QUrl& url)
{
    if (g_opener)
        return g_opener(url);
    return QDesktopServices::openUrl(url);
}

void setBrowserOpener(bool (*opener)(const QUrl&)) { g_opener = opener; }

} // namespace WebPlatform

namespace WebPlatform {

bool chainTrusted(const QList<QSslCertificate>& chain, const QString& host, const QString& caFile)
{
    if (chain.isEmpty() || caFile.isEmpty())
        return false;
    QFile f(caFile);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return false;
    const QList<QSslCertificate> cas = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    if (cas.isEmpty())
        return false;
    auto toX509 = [](const QSslCertificate& c) -> X509* {
        const QByteArray der = c.toDer();
        const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
        return d2i_X509(nullptr, &p, long(der.size()));
    };
    X509_STORE* store = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509* leaf = toX509(chain.first());
    bool ok = store && untrusted && ctx && leaf;
    for (const QSslCertificate& ca : cas) {
        X509* x = ok ? toX509(ca) : nullptr;
        // The store takes a reference of its own, so x is freed on success and failure alike. One
        // CA that cannot be converted or added fails the whole check.
        ok = ok && x && X509_STORE_add_cert(store, x) == 1;
        X509_free(x);
    }
    for (qsizetype i = 1; ok && i < chain.size(); ++i) {
        X509* x = toX509(chain.at(i));
        // A successful push hands x to the stack, so only a failed one is freed here. These
        // certificates help to build a path but are no trust anchors.
        ok = x && sk_X509_push(untrusted, x) > 0;
        if (!ok)
            X509_free(x);
    }
    if (ok && X509_STORE_CTX_init(ctx, store, leaf, untrusted) == 1) {
        X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
        const QByteArray name = host.toUtf8();
        const bool isIp = !QHostAddress(host).isNull();
        ok = (isIp ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData())
                   : X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size())))
                 == 1
             && X509_verify_cert(ctx) == 1;
    } else {
        ok = false;
    }
    // The context goes first because it still points to the store, the leaf and the stack.
    X509_STORE_CTX_free(ctx);
    sk_X509_pop_free(untrusted, X509_free);
    X509_free(leaf);
    X509_STORE_free(store);
    return ok;
}

} // namespace WebPlatform
