#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// One form-encoded POST of the shell's services: HTTPS, or plain HTTP to a loopback host only,
// with a time-out and a cap on the answer. It answers exactly once, never within the call;
// the error names the address without its query, so no argument reaches a log.
namespace FormPost {

constexpr int kTimeoutMs = 20000;
constexpr qint64 kMaxAnswerBytes = 256 * 1024;

using Fields = QList<QPair<QString, QString>>; // in order
using Done = std::function<void(bool ok, const QByteArray& body, const QString& error)>;

bool isSecureOrLoopback(const QUrl& url);
// The path below a base address ("site/" + "apize/add_payment").
QUrl below(const QUrl& base, const QString& path);

// context: the answer is dropped once it is gone. caFile: trusted beside the system's CAs.
void post(QNetworkAccessManager* net, const QUrl& url, const Fields& fields, const QString& caFile, QObject* context,
          Done done);

// The answer of a finished reply: an error when it passed the cap (tooLarge) or failed, naming
// the address without its query; else its body.
void answerFinished(QNetworkReply* reply, bool tooLarge, qint64 cap, const Done& done);

} // namespace FormPost
