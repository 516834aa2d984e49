#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// The platform site as the shell sees it: the module address request and the module download.
// Each call answers exactly once, through its own callbacks, and never within the call.
class ModuleSite
{
public:
    virtual ~ModuleSite() = default;
    // ok false: a transport failure (error says which); else the answer's body as it came.
    using AddressDone = std::function<void(bool ok, const QByteArray& body, const QString& error)>;
    using Progress = std::function<void(qint64 loaded, qint64 total)>;
    using DownloadDone = std::function<void(bool ok, const QByteArray& bytes, const QString& error)>;

    // The JSON-RPC call "getAppParamsLocate" with these params.
    virtual void requestAddress(const QJsonObject& params, AddressDone done) = 0;
    virtual void download(const QUrl& url, Progress progress, DownloadDone done) = 0;
};

// Over HTTP(S): the address request goes to the site's "api" over HTTPS, or plain HTTP to a
// loopback host only; the download over HTTPS only. Both have a time-out and a size cap.
class NetworkModuleSite : public QObject, public ModuleSite
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000; // without progress
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;

    NetworkModuleSite(QUrl site, QString caFile, qint64 maxModuleBytes, QObject* parent = nullptr);

    void requestAddress(const QJsonObject& params, AddressDone done) override;
    void download(const QUrl& url, Progress progress, DownloadDone done) override;

    // https, or http to a loopback host.
    static bool isSecureOrLoopback(const QUrl& url);

private:
    void get(const QUrl& url, const QByteArray* postBody, qint64 cap, Progress progress, DownloadDone done);

    QNetworkAccessManager* m_net;
    QUrl m_site;
    QString m_caFile;
    qint64 m_maxModuleBytes;
};
