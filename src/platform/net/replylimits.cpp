/*
 * Puts a deadline and a byte cap on one running reply by hooking its signals and a timer. The
 * timer, the announced length and the running byte count all lead to the same abort, which first
 * leaves its reason as a property on the reply, where ended() reads it.
 */
#include "platform/net/replylimits.h"

#include "platform/clock/timers.h"

#include <QNetworkReply>
#include <QPointer>

namespace {
const char* const kEnded = "zt_reply_ended";

void end(QNetworkReply* reply, ReplyLimits::Ended why)
{
    if (!reply->isRunning())
        return;
    // abort() emits finished() before it returns, so the reason is stored first for handlers that
    // ask ended().
    reply->setProperty(kEnded, int(why));
    reply->abort();
}
} // namespace

namespace ReplyLimits {

void apply(QNetworkReply* reply, long long timeoutMs, long long maxBytes)
{
    if (!reply)
        return;
    QPointer<QNetworkReply> guard(reply);
    auto timer = std::make_shared<TimerId>(Timers::after(
        timeoutMs,
        [guard] {
        if (guard)
            end(guard, TimedOut);
        },
        reply));
    QObject::connect(reply, &QNetworkReply::finished, reply, [timer] { Timers::cancel(*timer); });
    // The announced length is refused as soon as the head is in, before any of the body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && length > maxBytes)
            end(reply, TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        // total is -1 while the length is unknown; then the received count alone can trip the cap.
        if (received > maxBytes || total > maxBytes)
            end(reply, TooLarge);
    });
}

Ended ended(const QNetworkReply* reply) { return reply ? Ended(reply->property(kEnded).toInt()) : Within; }

} // namespace ReplyLimits
