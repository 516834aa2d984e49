#pragma once

#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QPointer>
#include <QVariant>
#include <functional>

class QLocalSocket;

// The host's side of HostChannel: listens on a local socket in a private folder, takes the
// one client that proves the launch token, answers its page calls and calls its callbacks.
// Hosts that launch the client use it, and so do the tests.
class HostEndpoint : public QObject
{
    Q_OBJECT
public:
    struct Call
    {
        QString function;
        QVariantList args;
    };
    // The page's answer to a call; an invalid value sends no answer.
    using Handler = std::function<QVariant(const QString& function, const QVariantList& args)>;

    explicit HostEndpoint(const QByteArray& token, QObject* parent = nullptr);
    ~HostEndpoint() override;

    // Listens at `path` (its folder is made private to the user).
    bool listen(const QString& path, QString* error = nullptr);
    QString socketPath() const { return m_path; }
    bool isAuthenticated() const { return m_authenticated; }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Calls a client callback; `onReply` gets its result.
    void callback(const QString& name, const QVariant& argument = {}, std::function<void(const QVariant&)> onReply = {});
    void sendFragment(const QString& fragment);
    // Sends a raw line, as a peer without the token might (tests).
    void sendRaw(const QByteArray& line);

    QList<Call> calls;
    QStringList fragments;
    int refusedCount = 0;

    static QByteArray newToken();

signals:
    void clientAuthenticated();
    void called(const QString& function, const QVariantList& args);
    void fragmentReported(const QString& fragment);

private:
    void onConnection();
    void onReadyRead();
    void handle(const QJsonObject& msg);
    void send(const QJsonObject& msg);

    QByteArray m_token;
    QLocalServer m_server;
    QPointer<QLocalSocket> m_client;
    QByteArray m_buffer;
    QByteArray m_nonce;
    QString m_path;
    bool m_authenticated = false;
    Handler m_handler;
    qint64 m_nextId = 1;
    QMap<qint64, std::function<void(const QVariant&)>> m_replies;
};
