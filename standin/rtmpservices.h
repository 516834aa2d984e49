#pragma once

// The RTMP side of the stand-in: chat server, user directory and video server, each with
// its listeners, and what the control channel asks of them.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QVariantList>

namespace rtmp {
class ServerConnection;
}

#include <memory>

namespace standin {

class Standin;
class ChatServer;
class DirectoryServer;
class VideoServer;
class Rendezvous;
class MuxListener;
class ListenerSet;

class RtmpServices : public QObject
{
    Q_OBJECT

public:
    explicit RtmpServices(Standin& s);
    ~RtmpServices() override;

    // ports: as ports() gives them, the ones to listen on (none: the system chooses).
    bool start(const QSslConfiguration& tls, const QJsonObject& ports, QString* error);
    QJsonObject ports() const;

    // Connections of a service ("chat", "directory", "video"; empty: all).
    QJsonArray connections(const QString& service) const;
    // Makes the service call `name` on the client(s) chosen by user id or connection id;
    // each call's seq is returned, and the client's reply is recorded under it.
    QList<qint64> callClient(const QString& service, const QString& user, const QString& connection,
                             const QString& name, const QVariantList& args, QString* error);
    void setDirectoryFaults(int delayMs, int dropCount);
    // Listener names: "<service>.<transport>" ("chat.tcp", "chat.tls", "chat.tunnel",
    // "chat.tunnel_tls", "directory.tcp", ...): that port; a service name: all of its ports,
    // its connections and its application on every port (the shared one too); "mux": the
    // shared port; "rendezvous": the direct links' meeting point. Actions: "close" (connections dropped, port
    // closed), "refuse" (connects rejected), "open"; with ms > 0 it opens again after that long.
    bool controlListener(const QString& name, const QString& action, int ms, QString* error);
    void reset();

    // Every listener hands its connects here; the application name picks the service.
    void dispatch(rtmp::ServerConnection* c);

    ChatServer* chat() { return m_chat.get(); }
    DirectoryServer* directory() { return m_directory.get(); }
    VideoServer* video() { return m_video.get(); }

private:
    Standin& m_s;
    std::unique_ptr<ChatServer> m_chat;
    std::unique_ptr<DirectoryServer> m_directory;
    std::unique_ptr<VideoServer> m_video;
    std::unique_ptr<Rendezvous> m_rendezvous;
    ListenerSet* m_shared = nullptr;
    MuxListener* m_mux = nullptr;
    QMap<QString, int> m_refusing; // service -> generation of the refusal in force; absent: open
    int m_generation = 0;
};

} // namespace standin
