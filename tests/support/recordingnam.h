#pragma once

// A network access of the tests: records the address of every request and sends it nowhere
// (to a closed loopback port, so each request fails at once).

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <functional>

class RecordingNam : public QNetworkAccessManager
{
public:
    QList<QUrl> urls;
    std::function<void(const QUrl&)> onRequest;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        urls.append(request.url());
        if (onRequest)
            onRequest(request.url());
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        return QNetworkAccessManager::createRequest(op, refused, data);
    }
};
