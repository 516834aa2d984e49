#pragma once

// The video server: RTMP application "live/_definst_". Publishers are relayed to the
// players of the same stream; "record" publishes are written to the data folder and can
// be played back as VOD ("...f4v?vod"); "append" goes on after the last tag of the recording. A connection carries no
// session of its own: it is known as the user whose session signed the first stream it published, and only that
// user's broadcasts take its "saveBroadcastPreview" and "deleteReplay".

#include "platform/rtmp/server.h"
#include "standin/connections.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <memory>

namespace standin {

class Standin;
struct User;
class ListenerSet;

// A parsed stream name. Only names of this form are served; every part is checked, so a
// key can name a file.
struct StreamName
{
    QString key; // "<instance><owner>_<type>_<start>", "<owner>" (studio) or "<owner><key>" (desktop studio)
    QString ownerId;
    QString sig; // the session id of a publish
    QString token; // the publish token of a desktop-studio publish
    bool vod = false;
    bool studio = false;
    bool desktopStudio = false; // "<owner><key>": published on its broadcast's token only

    static bool parse(const QString& name, StreamName* out);
};

class VideoServer : public QObject
{
    Q_OBJECT

public:
    explicit VideoServer(Standin& s, QObject* parent = nullptr);
    ~VideoServer() override;

    bool listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error);
    ListenerSet* listeners() { return m_listeners; }
    QString recordingPath(const QString& key) const;
    QString previewPath(const QString& key) const;

    QJsonArray connectionsJson() const;
    QList<qint64> callClient(const QString& connection, const QString& name, const QVariantList& args, QString* error);
    void reset();
    // A connect request routed here by its application name.
    void handleConnect(rtmp::ServerConnection* c);
    void dropConnections();

private:
    struct Live
    {
        QPointer<rtmp::ServerStream> publisher;
        QList<QPointer<rtmp::ServerStream>> players;
        QVariantList metadata; // handler and arguments of the newest metadata
        QByteArray avcHeader;
        QByteArray aacHeader;
        std::shared_ptr<QFile> recording;
        // An appended recording goes on after the last tag already in the file.
        qint64 lastRecordedTs = -1;
        qint64 recordOffset = -1;
        int recordedVideo = 0; // pictures written (configuration records not counted)
        int recordedAudio = 0;
        qint64 startTS = 0;
        bool studio = false;
        QString ownerId;
    };
    // A recording played on demand: sent ahead of its clock by a lead, from the key frame at or
    // before the position asked for; pause and seek move the clock. It lives as long as its
    // player, so a finished play can be sought back into.
    struct Vod
    {
        QPointer<rtmp::ServerStream> player;
        QList<std::pair<quint8, std::pair<quint32, QByteArray>>> tags;
        QList<int> headers; // the sequence headers and the metadata
        int next = 0;
        qint64 clockStart = 0; // world time at which the clock stood at position
        qint64 position = 0; // ms of media time
        qint64 durationMs = 0;
        bool paused = false;
        bool done = false;
        bool full = false;
        bool seeking = false;
        QTimer* timer = nullptr;
    };

    void onPublish(rtmp::ServerStream* st);
    void onPlay(rtmp::ServerStream* st);
    // The console games' streams (standin/videonetplay.cpp): a room id, or it with "_second",
    // published only by the player in that seat and relayed at once. False for other names.
    bool netplayPublish(rtmp::ServerStream* st);
    bool netplayPlay(rtmp::ServerStream* st);
    void onPublisherGone(const QString& key, rtmp::ServerStream* st);
    void startPlayer(Live& live, rtmp::ServerStream* player);
    void startVod(rtmp::ServerStream* st, const QString& file);
    // Moves the play to a position: the headers again, then the key frame at or before it.
    void seekVod(Vod* v, qint64 positionMs);
    void stepVod(Vod* v);
    void dropVod(Vod* v);
    void writeTag(Live& live, quint8 type, quint32 ts, const QByteArray& body);
    // The broadcast key "<instance><broadcast id>" when the connection's user owns the
    // broadcast; empty otherwise.
    QString ownedKey(const QString& connection, const QString& instance, const QString& broadcastId) const;
    bool savePreview(const QString& connection, const QVariantList& args);
    // The owner of the running studio broadcast whose stream and publish token the name gives.
    const User* studioOwner(const StreamName& n);
    bool deleteReplay(const QString& connection, const QVariantList& args);

    Standin& m_s;
    ListenerSet* m_listeners = nullptr;
    ConnectionMap m_clients;
    QMap<QString, Live> m_live; // by key
    QMap<QString, Live> m_netplay; // by stream name
    QHash<QString, QString> m_connUser; // connection id -> the user whose session it published with
    QList<Vod*> m_vods;
    int m_nextConn = 0;
};

} // namespace standin
