#pragma once

#include "platform/clock/timers.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One request of the cloud JSON API (or another JSON service): GET or POST with form
// variables, retried after failures while somebody waits, parsed JSON to the callback.
// Session ids never go into a URL: "sid" travels in the POST body, or for GET in the
// request header SESSION_HEADER (a caller may also give the session for that header).
// A request that carries a session goes to a host other than loopback only over https
// (unless the setting allow_plain_transport is on); otherwise it is not sent and fails.
// Each send has TRANSFER_TIMEOUT for the whole transfer, which counts as a failure for the
// retries, and a reply above MAX_REPLY_BYTES fails at once.
//
// Lists that the server sends as one object keyed by id come in the order of its keys, which
// a QVariantMap loses; GETOrdered hands the keys over in the reply's own order:
//
//   JSONAPI::GETOrdered("get_tvservices", [](const QVariant& reply, const QStringList& keys) {
//       const QVariantMap byId = reply.toMap();
//       for (const QString& id : keys)
//           addRow(id, byId.value(id).toMap());
//   }, {{"sellerId", sellerId}, {"inst", instId}}, [] { showLoadError(); });
class JSONAPI : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QVariant&)>;
    using Failure = std::function<void()>;
    // A reply object's keys in the order the reply wrote them: QVariantMap (and QJsonObject)
    // sort their keys, so a caller that shows an object's entries in the server's order reads
    // the reply through this callback. `keys` holds every key of an object reply exactly once
    // (a key written twice keeps its first place); it is empty for any other reply.
    using OrderedCallback = std::function<void(const QVariant& reply, const QStringList& keys)>;
    static inline const QByteArray SESSION_HEADER = QByteArrayLiteral("X-Session-Id");
    static constexpr int MAX_RETRIES = 3;
    static constexpr qint64 TRANSFER_TIMEOUT = 30000;
    static constexpr qint64 MAX_REPLY_BYTES = 8 * 1024 * 1024;

    static JSONAPI* GET(const QString& method, Callback callback = {}, const QVariantMap& variables = {},
                        bool json = true, Failure onFail = {});
    static JSONAPI* POST(const QString& method, Callback callback = {}, const QVariantMap& variables = {},
                         bool json = true, Failure onFail = {});
    // GET whose callback also gets the reply object's key order (always JSON).
    static JSONAPI* GETOrdered(const QString& method, OrderedCallback callback, const QVariantMap& variables = {},
                               Failure onFail = {});
    // onFail runs when the last retry has failed too, so no caller is left waiting.
    static JSONAPI* load(const QString& address, Callback callback, const QString& method,
                         const QVariantMap& variables = {}, bool json = true, Failure onFail = {},
                         const QString& sessionHeader = {});
    // Whether a request that carries a session may go to this address.
    static bool maySendSession(const QUrl& url);

    // Abandons the request: no callback will run.
    void cancel();

    // The parsed answer handed to callbacks: none when it does not parse (lastError is set),
    // and `dropped` true for an object whose "error" member is true.
    static QVariant parseAnswer(const QByteArray& body, bool* dropped);
    // The member names of the JSON object in `body`, in the order written, each once; empty
    // when the body is not an object. With `member`, those of the object that is the value of
    // that member of the top level. Reads only the levels it needs, so it stays linear in the
    // body's size however deep the values nest.
    static QStringList keyOrder(const QByteArray& body, const QString& member = {});
    // Error texts without query strings (they may carry ids).
    static QString stripQuery(const QString& text);
    static QNetworkAccessManager* network();
    static void setNetwork(QNetworkAccessManager* nam); // tests

    QString address() const { return m_url.toString(); }
    int attempts() const { return m_attempt; }

private:
    JSONAPI(const QUrl& url, const QString& method, const QVariantMap& vars, Callback cb, bool json, Failure onFail);
    void send();
    void onFinished();
    void finalFailure(const QString& why);

    QUrl m_url;
    QString m_method;
    QVariantMap m_vars;
    QString m_sessionHeader;
    Callback m_callback;
    OrderedCallback m_ordered;
    Failure m_onFail;
    bool m_json = true;
    int m_attempt = 0;
    QPointer<QNetworkReply> m_reply;
    TimerId m_retry = 0;
};

// A multipart/form-data body: text fields, then files, each in the order added.
class Multipart
{
public:
    explicit Multipart(const QString& url = {})
        : m_url(url)
    {}
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    void addField(const QString& name, const QString& value);
    void addFields(const QVariantMap& fields);
    void addFile(const QString& fieldName, const QByteArray& bytes, const QString& mimeType, const QString& fileName);
    void clear();
    // Builds the body (appended to the buffer) and the request to send it with.
    QNetworkRequest request();
    QByteArray body() const { return m_body; }
    QString boundary() const { return m_boundary; }

    static QByteArray build(const QString& boundary, const QList<QPair<QString, QString>>& fields,
                            const QList<std::tuple<QString, QByteArray, QString, QString>>& files);

private:
    QString m_url;
    QList<QPair<QString, QString>> m_fields;
    QList<std::tuple<QString, QByteArray, QString, QString>> m_files;
    QByteArray m_body;
    QString m_boundary;
};

// The single-file upload body of the broadcast preview.
class UploadPostHelper
{
public:
    static QString getBoundary();
    static QByteArray getPostData(const QString& fileName, const QByteArray& bytes,
                                  const QString& fileFieldName = QStringLiteral("filedata"),
                                  QVariantMap* parameters = nullptr);
    static void reset(); // tests: a new boundary
};
