#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// The embedded web view's platform side: the start-up step WebEngine needs before the
// application object exists, and opening an address in the user's browser.
namespace WebPlatform {
// Before the QGuiApplication is made. Chromium's sandbox stays on for users; only a run as
// root (CI containers, where it cannot start) turns it off.
void beforeApplication();
bool hasWebEngine();
// Opens the address in the system browser (a new window); false when none takes it.
bool openInBrowser(const QUrl& url);
// Whether a server's chain (leaf first) verifies against the CA certificates of a PEM file,
// for that host name or IP address. False for an empty chain or a file without a certificate.
bool chainTrusted(const QList<QSslCertificate>& chain, const QString& host, const QString& caFile);
// Tests see the addresses instead of a browser opening.
void setBrowserOpener(bool (*opener)(const QUrl&));
} // namespace WebPlatform
