#pragma once

// The limits of one HTTP reply: a time for the whole transfer (the virtual clock of Timers
// drives it, so tests need no real waits) and a cap on the bytes it may bring. Either limit
// aborts the reply; its finished() then reports an error like any network failure, and
// ended() says which limit it was.
//
//   QNetworkReply* r = nam->get(request);
//   ReplyLimits::apply(r, 30000, 4 * 1024 * 1024);
//   ... on finished: if (ReplyLimits::ended(r) == ReplyLimits::TooLarge) ... // not worth a retry

class QNetworkReply;

namespace ReplyLimits {
enum Ended {
    Within, // the reply ended by itself (well or badly)
    TimedOut, // the transfer took longer than its time
    TooLarge, // the reply was, or announced to be, above its cap
};

void apply(QNetworkReply* reply, long long timeoutMs, long long maxBytes);
Ended ended(const QNetworkReply* reply);
} // namespace ReplyLimits
