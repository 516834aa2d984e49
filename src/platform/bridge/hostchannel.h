#pragma once

#include "platform/bridge/pagebridge.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocalSocket>
#include <QMap>

// The page bridge of the web modes: one local socket to the host process that launched the
// client, newline-separated compact JSON objects. The socket's name is a launch parameter;
// the launch token comes by environment variable (TOKEN_ENV) or a file the variable
// TOKEN_FILE_ENV names, never on the command line. Both sides prove they hold the token
// (HMAC-SHA256 over the other side's nonce) before anything else is taken; a peer that
// speaks before that, or proves wrongly, is dropped.
//
//   client -> host  {"t":"hello","nonce":N}
//   host -> client  {"t":"auth","mac":HMAC(token,"host:"+N),"nonce":M}
//   client -> host  {"t":"auth","mac":HMAC(token,"client:"+M)}
//   client -> host  {"t":"call","id":1,"fn":"APP.initApp","args":[]}   {"t":"fragment","value":F}
//   host -> client  {"t":"answer","id":1,"value":V}  {"t":"callback","name":"logIn","arg":A,"id":K}
//                   {"t":"fragment","value":F}
//   client -> host  {"t":"reply","id":K,"value":V}   (the callback's result, when it had an id)
class HostChannel : public PageBridge
{
    Q_OBJECT
public:
    static inline const char* TOKEN_ENV = "ZT_HOST_TOKEN";
    static inline const char* TOKEN_FILE_ENV = "ZT_HOST_TOKEN_FILE";
    static constexpr int MAX_LINE = 4 * 1024 * 1024;

    explicit HostChannel(QObject* parent = nullptr);
    ~HostChannel() override;

    // Reads the launch token (and removes it from the environment, so child processes do not
    // inherit it) and connects. False with a reason when the channel cannot be used.
    bool open(const QString& socketName, QString* error = nullptr);
    // The same with the token given (tests, embedders).
    bool open(const QString& socketName, const QByteArray& token, QString* error = nullptr);
    static QByteArray tokenFromEnvironment(QString* error = nullptr);
    // A socket given by path must sit in a folder only this user can open.
    static bool socketPathIsPrivate(const QString& socketName, QString* error = nullptr);

    bool isAvailable() const override { return !m_token.isEmpty(); }
    bool isAuthenticated() const { return m_authenticated; }
    bool call(const QString& function, const QVariantList& args = {}, Answer answer = {}) override;
    void reportFragment(const QString& fragment) override;

    // Messages refused from the peer (before or without a valid proof).
    int refusedCount() const { return m_refused; }
    QString errorString() const { return m_error; }

    static QByteArray mac(const QByteArray& token, const QByteArray& text);

signals:
    void authenticated();
    void refused(const QString& reason);
    void disconnected();

private:
    void onReadyRead();
    void handle(const QJsonObject& msg);
    void send(const QJsonObject& msg);
    void refuse(const QString& reason);

    QLocalSocket m_socket;
    QByteArray m_token;
    QByteArray m_nonce;
    QByteArray m_buffer;
    bool m_authenticated = false;
    int m_refused = 0;
    qint64 m_nextId = 1;
    QMap<qint64, Answer> m_answers;
    QList<QJsonObject> m_pending; // calls made before the host proved itself
    QString m_error;
};
