/*
 * Sends GET and form POST requests, turns their JSON answers into QVariants for callbacks, and
 * builds multipart bodies for uploads. A request is a heap object that deletes itself: a static
 * maker creates it and calls send(), onFinished() then retries, delivers the answer or ends in
 * finalFailure(), and cancel() ends it early without a call. Requests share the manager in g_nam,
 * which is also their parent. Multipart collects parts until request() writes the body, while
 * UploadPostHelper builds its body in one call around a boundary it keeps until reset().
 */
#include "core/jsonapi.h"

#include "core/staticreset.h"
#include "core/preloaderconfig.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "platform/net/replylimits.h"
#include "platform/rtmp/endpoint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <cmath>

namespace {
// Turns null by itself when the manager is destroyed, so network() then makes a new one instead of
// returning a dangling pointer.
QPointer<QNetworkAccessManager> g_nam;
QString g_uploadBoundary;

// Decides whether an answer's "error" member counts as set. Null, false, 0, NaN and an empty text
// do not; the text "0" does, and so does a list or map, even an empty one.
bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return !v.toString().isEmpty();
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = v.toDouble();
        return d != 0 && !std::isnan(d);
    }
    default:
        return true;
    }
}

QByteArray formEncode(const QVariantMap& vars)
{
    QUrlQuery q;
    for (auto it = vars.constBegin(); it != vars.constEnd(); ++it)
        q.addQueryItem(it.key(), it.value().toString());
    // A literal "+" would read as a blank in a form body.
    return q.query(QUrl::FullyEncoded).toUtf8().replace('+', "%2B");
}

// The reply's key order restricted to the keys it has, each once; a key the scan missed
// (it never should) follows in sorted order rather than being lost.
QStringList keysOf(const QVariant& reply, const QByteArray& body)
{
    // QVariantMap sorts its keys, so the order has to come from the raw body: for {"b":1,"a":2}
    // the map gives a, b and this gives b, a. Lists and bare values have no keys.
    if (reply.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = reply.toMap();
    QStringList keys;
    QSet<QString> seen;
    for (const QString& k : JSONAPI::keyOrder(body)) {
        if (map.contains(k) && !seen.contains(k)) {
            seen.insert(k);
            keys.append(k);
        }
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        if (!seen.contains(it.key()))
            keys.append(it.key());
    return keys;
}
} // namespace

QNetworkAccessManager* JSONAPI::network()
{
    if (!g_nam)
        g_nam = new QNetworkAccessManager;
    return g_nam;
}

// Requests made earlier stay children of the manager they were created under, but their retries go
// out through the new one.
void JSONAPI::setNetwork(QNetworkAccessManager* nam) { g_nam = nam; }

// Being a child of the manager, a request still under way is deleted with it, and its handlers are
// then not called.
JSONAPI::JSONAPI(const QUrl& url, const QString& method, const QVariantMap& vars, Callback cb, bool json, Failure onFail)
    : QObject(network())
    , m_url(url)
    , m_method(method)
    , m_vars(vars)
    , m_callback(std::move(cb))
    , m_onFail(std::move(onFail))
    , m_json(json)
{}

// The base address is joined as it is, so it has to end in "/".
JSONAPI* JSONAPI::GET(const QString& method, Callback callback, const QVariantMap& variables, bool json, Failure onFail)
{
    return load(PreloaderConfig::GAE_URL + QStringLiteral("api/") + method, std::move(callback),
                QStringLiteral("GET"), variables, json, std::move(onFail));
}

JSONAPI* JSONAPI::POST(const QString& method, Callback callback, const QVariantMap& variables, bool json, Failure onFail)
{
    return load(PreloaderConfig::GAE_URL + QStringLiteral("api/") + method, std::move(callback),
                QStringLiteral("POST"), variables, json, std::move(onFail));
}

JSONAPI* JSONAPI::GETOrdered(const QString& method, OrderedCallback callback, const QVariantMap& variables, Failure onFail)
{
    auto* r = new JSONAPI(QUrl(PreloaderConfig::GAE_URL + QStringLiteral("api/") + method), QStringLiteral("GET"),
                          variables, {}, true, std::move(onFail));
    // Has to be set before send(), which takes a request without handlers for one whose outcome
    // nobody wants. That is why this does not go through load().
    r->m_ordered = std::move(callback);
    r->send();
    return r;
}

JSONAPI* JSONAPI::load(const QString& address, Callback callback, const QString& method, const QVariantMap& variables,
                       bool json, Failure onFail, const QString& sessionHeader)
{
    // Upper case lets send() recognise "post" as well; a method other than POST is sent as a GET.
    auto* r = new JSONAPI(QUrl(address), method.toUpper(), variables, std::move(callback), json, std::move(onFail));
    r->m_sessionHeader = sessionHeader;
    r->send();
    return r;
}

// A session id may travel over https, to a loopback host, or anywhere once the settings allow
// plain transport.
bool JSONAPI::maySendSession(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           || rtmp::Endpoint::isLoopbackHost(url.host()) || AppSettings::get().allowPlainTransport;
}

void JSONAPI::send()
{
    // Works on a copy because a retry calls send() again and needs m_vars complete, with its
    // "sid".
    QVariantMap vars = m_vars;
    // Taken out so that a GET carries it in a header and not in the address. Presence is tested on
    // m_vars, so an empty "sid" still counts as one.
    const QString sid = vars.take(QStringLiteral("sid")).toString();
    const bool hasSid = m_vars.contains(QStringLiteral("sid"));
    if ((hasSid || !m_sessionHeader.isEmpty()) && !maySendSession(m_url)) {
        // The caller hears of it after this call returns, as of any failure.
        QMetaObject::invokeMethod(
            this,
            [this] {
            finalFailure(QStringLiteral("a session id goes to ") + m_url.host() + QStringLiteral(" only over https"));
            },
            Qt::QueuedConnection);
        return;
    }
    QUrl url = m_url;
    QNetworkRequest req;
    if (!m_sessionHeader.isEmpty())
        req.setRawHeader(SESSION_HEADER, m_sessionHeader.toUtf8());
    QNetworkReply* reply = nullptr;
    if (m_method == QLatin1String("POST")) {
        // A POST carries the session id in its form body, so it goes back among the variables.
        if (hasSid)
            vars.insert(QStringLiteral("sid"), sid);
        req.setUrl(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = network()->post(req, formEncode(vars));
    } else {
        if (!vars.isEmpty()) {
            // Starts from the address's own query, so parameters already in it are kept and the
            // variables follow them.
            QUrlQuery q(url);
            for (auto it = vars.constBegin(); it != vars.constEnd(); ++it)
                q.addQueryItem(it.key(), it.value().toString());
            url.setQuery(q);
        }
        req.setUrl(url);
        // Replaces the header set above if the caller gave both a session header and a "sid".
        if (hasSid)
            req.setRawHeader(SESSION_HEADER, sid.toUtf8());
        reply = network()->get(req);
    }
    ReplyLimits::apply(reply, TRANSFER_TIMEOUT, MAX_REPLY_BYTES);
    // m_reply stays unset on this path and onFinished() is not connected, so there is no retry and
    // cancel() cannot abort the reply.
    if (!m_callback && !m_ordered && !m_onFail) {
        // Nobody waits: sent once, its outcome ignored.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
        return;
    }
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, &JSONAPI::onFinished);
}

void JSONAPI::cancel()
{
    m_callback = {};
    m_ordered = {};
    m_onFail = {};
    Timers::cancel(m_retry);
    if (m_reply) {
        // abort() emits finished at once; still connected, it would run onFinished(), which would
        // take the abort for a failure and schedule a retry.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    deleteLater();
}

// Cuts from a "?" to the next blank or quote, so that request parameters stay out of the stored
// error text: "host/a?x=1&y=2 failed" becomes "host/a failed".
QString JSONAPI::stripQuery(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("\\?[^\\s\"']*"));
    QString t = text;
    return t.replace(re, QString());
}

QVariant JSONAPI::parseAnswer(const QByteArray& body, bool* dropped)
{
    *dropped = false;
    QJsonParseError err{};
    // Bare values (numbers, texts) are answers too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &err);
    // The body was wrapped in brackets, so 5 is read as [5] and gives 5. The size check turns away
    // an empty body, which becomes [], and a body such as 1,2, which becomes two elements.
    if (err.error != QJsonParseError::NoError || doc.array().size() != 1) {
        AppContext::setLastError(QStringLiteral("JSONAPI.load.onLoad: ") + err.errorString());
        return {};
    }
    const QVariant v = doc.array().at(0).toVariant();
    if (v.typeId() == QMetaType::QVariantMap && truthy(v.toMap().value(QStringLiteral("error")))) {
        *dropped = true;
        return {};
    }
    return v;
}

void JSONAPI::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // Cleared before any handler runs, so a cancel() from inside one does not touch the finished
    // reply.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // Not retried, unlike the other errors.
        if (ReplyLimits::ended(reply) == ReplyLimits::TooLarge) {
            finalFailure(QStringLiteral("the reply is larger than ") + QString::number(MAX_REPLY_BYTES)
                         + QStringLiteral(" bytes"));
            return;
        }
        // The wait grows by a second each time: 1 s after the first failure, 2 s after the second,
        // until MAX_RETRIES is used up. The handlers stay in place meanwhile.
        if (m_attempt < MAX_RETRIES) {
            ++m_attempt;
            m_retry = Timers::after(
                qint64(m_attempt) * 1000,
                [this] {
                // The timer has fired, so its id must not be left for cancel() to use.
                m_retry = 0;
                send();
                },
                this);
            return;
        }
        finalFailure(ReplyLimits::ended(reply) == ReplyLimits::TimedOut ? QStringLiteral("no answer in time")
                                                                        : reply->errorString());
        return;
    }
    const QByteArray body = reply->readAll();
    // Moved into locals so that a handler may call cancel(), which clears the members, without
    // destroying the function that is running.
    Callback cb = std::move(m_callback);
    OrderedCallback ordered = std::move(m_ordered);
    Failure fail = std::move(m_onFail);
    deleteLater();
    // Raw text goes out undecoded, so an error reported inside it is for the callback to notice.
    if (!m_json) {
        if (cb)
            cb(QString::fromUtf8(body));
        return;
    }
    bool dropped = false;
    // A body that cannot be parsed leaves dropped false: the callback gets an invalid QVariant and
    // the failure handler is not called.
    const QVariant v = parseAnswer(body, &dropped);
    // An answer that reports an error never reaches the callback, but a caller that waits
    // for the outcome must still hear of it, or its loading state would never end.
    if (dropped) {
        if (fail)
            fail();
    } else if (ordered) {
        ordered(v, keysOf(v, body));
    } else if (cb) {
        cb(v);
    }
}

// Ends the request for good: records the reason, discards the success callbacks and tells only the
// failure handler, which is moved out first so that it can safely outlive a cancel() made from
// within it.
void JSONAPI::finalFailure(const QString& why)
{
    AppContext::setLastError(QStringLiteral("JSONAPI.load: ") + stripQuery(why));
    Failure f = std::move(m_onFail);
    m_callback = {};
    m_ordered = {};
    deleteLater();
    if (f)
        f();
}

// Scans the text by hand to list an object's keys in written order: {"b":[1,{"x":2}],"a":3} gives
// b, a, since x lies deeper. With a member name it lists the keys of that member's object instead.
// Text that breaks off, or does not start with an object, gives an empty list.
QStringList JSONAPI::keyOrder(const QByteArray& body, const QString& member)
{
    const char* p = body.constData();
    const char* const end = p + body.size();
    const auto skipBlanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    };
    // From an opening quote to just past its closing one; false when the text ends first.
    const auto skipString = [&] {
        for (++p; p < end; ++p) {
            // Steps over the escaped character too, so \" does not end the string.
            if (*p == '\\')
                ++p;
            else if (*p == '"') {
                ++p;
                return true;
            }
        }
        return false;
    };
    skipBlanks();
    if (p >= end || *p != '{')
        return {};
    ++p;
    QStringList keys;
    QSet<QString> seen;
    for (;;) {
        skipBlanks();
        if (p < end && *p == '}' && keys.isEmpty())
            return {};
        if (p >= end || *p != '"')
            return {};
        const char* start = p;
        if (!skipString())
            return {};
        QJsonParseError err{};
        const QJsonDocument name = QJsonDocument::fromJson("[" + QByteArray(start, p - start) + "]", &err);
        if (err.error != QJsonParseError::NoError)
            return {};
        const QString key = name.array().at(0).toString();
        // A repeated key keeps the place of its first appearance.
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
        skipBlanks();
        if (p >= end || *p != ':')
            return {};
        ++p;
        const char* value = p;
        // The value, whatever it holds, up to the comma or brace that ends it at this level.
        int depth = 0;
        for (;;) {
            if (p >= end)
                return {};
            const char c = *p;
            if (c == '"') {
                // Strings are skipped whole, as braces and commas inside them must not count. p is
                // then already past the closing quote, hence the continue.
                if (!skipString())
                    return {};
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closing brace at depth 0 belongs to the object being listed, not to the value,
                // so the value ends before it.
                if (depth == 0)
                    break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
            ++p;
        }
        // The slice holds just the member's value; when that is not an object, the nested call
        // returns an empty list.
        if (!member.isEmpty() && key == member)
            return keyOrder(QByteArray(value, p - value));
        // Reaching the end with a member name given means that it was not found.
        if (*p == '}')
            return member.isEmpty() ? keys : QStringList();
        ++p; // the comma
    }
}

// ---- Multipart

void Multipart::addField(const QString& name, const QString& value) { m_fields.append({name, value}); }

void Multipart::addFields(const QVariantMap& fields)
{
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        addField(it.key(), it.value().toString());
}

void Multipart::addFile(const QString& fieldName, const QByteArray& bytes, const QString& mimeType, const QString& fileName)
{
    m_files.append({fieldName, bytes, mimeType, fileName});
}

// request() appends to m_body, so this has to run before the object is used for another request.
void Multipart::clear()
{
    m_fields.clear();
    m_files.clear();
    m_body.clear();
}

// Writes the fields first, then the files, each part opened by "--" and the boundary; the last
// line adds a closing "--". With no parts only that closing line is left.
QByteArray Multipart::build(const QString& boundary, const QList<QPair<QString, QString>>& fields,
                            const QList<std::tuple<QString, QByteArray, QString, QString>>& files)
{
    const QByteArray b = boundary.toUtf8();
    QByteArray out;
    for (const auto& f : fields) {
        out += "--" + b + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + f.first.toUtf8() + "\"\r\n\r\n";
        out += f.second.toUtf8() + "\r\n";
    }
    for (const auto& [name, bytes, mime, fileName] : files) {
        out += "--" + b + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" + fileName.toUtf8() + "\"\r\n";
        out += "Content-Type: " + mime.toUtf8() + "\r\n\r\n";
        out += bytes + "\r\n";
    }
    out += "--" + b + "--\r\n";
    return out;
}

QNetworkRequest Multipart::request()
{
    // A new boundary for each call, a whole number from 0 to 100000001. The body and the content
    // type must carry the same one, so both are made here.
    m_boundary = QString::number(qRound64(QRandomGenerator::global()->bounded(100000001.0)));
    m_body += build(m_boundary, m_fields, m_files);
    QNetworkRequest req{QUrl(m_url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + m_boundary);
    return req;
}

// ---- UploadPostHelper

QString UploadPostHelper::getBoundary()
{
    // Made once and reused, so the body and a content type built from a later call agree. Each
    // letter is 97 plus 0 to 24, that is "a" to "y".
    if (g_uploadBoundary.isEmpty()) {
        for (int i = 0; i < 32; ++i)
            g_uploadBoundary.append(QChar(char16_t(97 + QRandomGenerator::global()->bounded(25))));
    }
    return g_uploadBoundary;
}

void UploadPostHelper::reset() { g_uploadBoundary.clear(); }

QByteArray UploadPostHelper::getPostData(const QString& fileName, const QByteArray& bytes,
                                         const QString& fileFieldName, QVariantMap* parameters)
{
    QVariantMap local;
    // A map passed in is changed: it gains "Filename" or has it overwritten. Without one, a local
    // map takes its place.
    QVariantMap& params = parameters ? *parameters : local;
    params.insert(QStringLiteral("Filename"), fileName);
    const QByteArray b = getBoundary().toLatin1();
    QByteArray out;
    // Parameters come out in key order, with names in Latin-1 and values in UTF-8; the file part
    // and a fixed "Upload" field follow them.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        out += "--" + b + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + it.key().toLatin1() + "\"\r\n\r\n";
        out += it.value().toString().toUtf8() + "\r\n";
    }
    out += "--" + b + "\r\n";
    out += "Content-Disposition: form-data; name=\"" + fileFieldName.toLatin1() + "\"; filename=\"";
    out += fileName.toUtf8() + "\"\r\n";
    out += "Content-Type: application/octet-stream\r\n\r\n";
    out += bytes + "\r\n\r\n";
    out += "--" + b + "\r\n";
    out += "Content-Disposition: form-data; name=\"Upload\"\r\n\r\n";
    out += "Submit Query\r\n";
    // The closing boundary has no line break after it, unlike the one Multipart::build() writes.
    out += "--" + b + "--";
    return out;
}

ZT_STATIC_RESET(UploadPostHelper::reset)
