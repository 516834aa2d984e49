#pragma once

// A network access manager whose replies the test gives: each request is recorded and stays
// open until the test answers it (a body, or a network failure), so replies come exactly
// when and in the order a test wants, with virtual time.
//
//   ScriptedNam nam;
//   JSONAPI::setNetwork(&nam);
//   ... the client sends "get_tvservices" ...
//   QCOMPARE(nam.pending("get_tvservices").vars.queryItemValue("sellerId"), seller);
//   QVERIFY(nam.answer("get_tvservices", R"({"b":{"title":"Song","price":100}})"));
//   QVERIFY(nam.fail("get_orders"));     // the client retries after 1, 2 and 3 s (Timers)
//
// Like the network it stands for, it answers a request only once, and an aborted request
// ends with OperationCanceledError.

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

// A picture as a photo host serves it.
inline QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class ScriptedReply : public QNetworkReply
{
public:
    ScriptedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setOperation(op);
        setUrl(request.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool answer(const QByteArray& body, int status = 200)
    {
        if (isFinished())
            return false;
        m_body = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        setFinished(true);
        emit metaDataChanged();
        emit readyRead();
        emit finished();
        return true;
    }
    bool fail(NetworkError error = ConnectionRefusedError)
    {
        if (isFinished())
            return false;
        setError(error, QStringLiteral("scripted failure"));
        setFinished(true);
        emit errorOccurred(error);
        emit finished();
        return true;
    }

    void abort() override { fail(OperationCanceledError); }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, m_body.size() - m_read);
        if (n <= 0)
            return isFinished() ? -1 : 0;
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

class ScriptedNam : public QNetworkAccessManager
{
public:
    struct Request
    {
        QString method; // "GET", "POST"
        QUrl url;
        QByteArray body;
        QNetworkRequest request;
        QPointer<ScriptedReply> reply;
        // The API method: the last path segment.
        QString name() const { return url.path().section(QLatin1Char('/'), -1); }
        // The query of a GET, the form of a POST.
        QUrlQuery vars() const
        {
            return method == QLatin1String("POST") ? QUrlQuery(QString::fromUtf8(body)) : QUrlQuery(url);
        }
        QString var(const QString& key) const { return vars().queryItemValue(key, QUrl::FullyDecoded); }
        bool open() const { return reply && !reply->isFinished(); }
    };
    QList<Request> requests;

    // Every request of that API method, answered or not.
    QList<Request> named(const QString& name) const
    {
        QList<Request> out;
        for (const Request& r : requests)
            if (r.name() == name)
                out.append(r);
        return out;
    }
    // The oldest open request of that method; an empty one when there is none.
    Request pending(const QString& name) const
    {
        for (const Request& r : requests)
            if (r.name() == name && r.open())
                return r;
        return {};
    }
    int openCount(const QString& name = {}) const
    {
        int n = 0;
        for (const Request& r : requests)
            n += r.open() && (name.isEmpty() || r.name() == name);
        return n;
    }
    bool answer(const QString& name, const QByteArray& body, int status = 200)
    {
        const Request r = pending(name);
        return r.reply && r.reply->answer(body, status);
    }
    // Answers every open request whose API method ends in `suffix` (".png") with the body.
    void answerOpen(const QString& suffix, const QByteArray& body)
    {
        for (const Request& r : requests)
            if (r.open() && r.name().endsWith(suffix))
                r.reply->answer(body);
    }
    bool fail(const QString& name)
    {
        const Request r = pending(name);
        return r.reply && r.reply->fail();
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        auto* reply = new ScriptedReply(op, request, this);
        const QString method = op == PostOperation ? QStringLiteral("POST") : QStringLiteral("GET");
        requests.append({method, request.url(), data ? data->readAll() : QByteArray(), request, reply});
        return reply;
    }
};
