#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class QNetworkReply;

// A POST to the platform site whose answer nobody reads (the broadcast's start notice, the
// preview upload): sent once with a time-out, its answer read up to a limit and dropped,
// failures ignored. These bodies and headers carry the session id, so they go only to an
// https address, or to loopback; anything else is refused and noted in lastError.
//
//   SitePost::post(SitePost::address("api/stream/write"), "application/x-www-form-urlencoded",
//                  SitePost::form({{"app", "kite7"}, ...}));
class SitePost
{
public:
    static constexpr int TIMEOUT_MS = 30000;
    static constexpr qint64 MAX_ANSWER_BYTES = 64 * 1024;

    // The site's base address (ZELVARA_SITE_URL) with a path below it.
    static QUrl address(const QString& path);
    static bool isSafe(const QUrl& url);
    // A form-encoded body, fields in key order.
    static QByteArray form(const QVariantMap& fields);
    // None when refused; the reply deletes itself when done.
    static QNetworkReply* post(const QUrl& url, const QByteArray& contentType, const QByteArray& body,
                               const QList<QPair<QByteArray, QByteArray>>& headers = {});
};
