/*
 * Relays live streams from their publishers to their players, records them as FLV files on request
 * and plays those files back on a timer. onPublish and onPlay meet in m_live under the key that
 * StreamName::parse derives, so either side may come first; netplay names are tried before that. A
 * connection gets its user in m_connUser from its first accepted publish, and the preview and
 * replay calls depend on it. A playback is a Vod record that seekVod positions and stepVod feeds
 * from its timer until dropVod removes it.
 */
#include "standin/videoserver.h"

#include "platform/amf/amf.h"
#include "standin/httpserver.h"
#include "standin/listeners.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace standin {

namespace {

constexpr qint64 kMaxRecording = 256LL << 20;
// Checked both when a preview is saved and when it is served.
constexpr qint64 kMaxPreview = 512 * 1024;
constexpr int kVodTickMs = 20;
constexpr qint64 kVodLeadMs = 2000; // a played recording is sent this far ahead of its clock

// The low four bits of the first byte name the codec, 7 for AVC, and a second byte of 0 marks the
// decoder configuration. So 17 00 in hex is a header, while 17 01 is a key frame with picture
// data.
bool isAvcHeader(const QByteArray& b) { return b.size() > 1 && (quint8(b[0]) & 0x0f) == 7 && quint8(b[1]) == 0; }
// Here the codec is in the high four bits, 10 for AAC: AF 00 in hex is the decoder configuration
// and AF 01 is sound.
bool isAacHeader(const QByteArray& b) { return b.size() > 1 && (quint8(b[0]) >> 4) == 10 && quint8(b[1]) == 0; }

// FLV numbers are big-endian: 0x012345 is appended as the bytes 01 23 45.
void put24(QByteArray& out, quint32 v)
{
    out.append(char((v >> 16) & 0xff));
    out.append(char((v >> 8) & 0xff));
    out.append(char(v & 0xff));
}
void put32(QByteArray& out, quint32 v)
{
    out.append(char((v >> 24) & 0xff));
    put24(out, v & 0xffffff);
}

// Builds an 11-byte tag header, the body and a closing size. The timestamp is split, its low 24
// bits first and its top byte after them, so 0x01020304 is stored as 02 03 04 01.
QByteArray flvTag(quint8 type, quint32 ts, const QByteArray& body)
{
    QByteArray t;
    t.append(char(type));
    put24(t, quint32(body.size()));
    put24(t, ts & 0xffffff);
    t.append(char((ts >> 24) & 0xff));
    put24(t, 0);
    t.append(body);
    // The closing size counts header and body but not its own four bytes. lastTimestamp relies on
    // it to step back from the end of a file.
    put32(t, quint32(body.size() + 11));
    return t;
}

// The timestamp of the last tag of an FLV file, -1 when there is none.
qint64 lastTimestamp(QFile& f)
{
    const qint64 size = f.size();
    // The shortest file with a tag has 28 bytes: 13 for the file header with its first size field,
    // and 15 for a tag with an empty body.
    if (size < 13 + 15 || !f.seek(size - 4))
        return -1;
    const QByteArray tail = f.read(4);
    const quint32 prev = quint32(quint8(tail[0])) << 24 | quint32(quint8(tail[1])) << 16
                         | quint32(quint8(tail[2])) << 8 | quint8(tail[3]);
    // The last four bytes tell how far back the last tag begins. With a body of 20 bytes they hold
    // 31, so the tag starts 35 bytes before the end. Values that cannot fit in the file count as
    // no tag.
    if (prev < 11 || qint64(prev) > size - 13 || !f.seek(size - 4 - prev))
        return -1;
    const QByteArray h = f.read(8);
    if (h.size() < 8)
        return -1;
    return qint64(quint32(quint8(h[4])) << 16 | quint32(quint8(h[5])) << 8 | quint8(h[6]) | quint32(quint8(h[7])) << 24);
}

// The tags of an FLV file; stops at the first damaged tag.
QList<std::pair<quint8, std::pair<quint32, QByteArray>>> readFlv(const QByteArray& d)
{
    QList<std::pair<quint8, std::pair<quint32, QByteArray>>> tags;
    if (d.size() < 13 || !d.startsWith("FLV"))
        return tags;
    const auto u8 = [&](qsizetype i) { return quint32(quint8(d[i])); };
    // Bytes 5 to 8 hold the length of the file header; the four bytes after it are the size field
    // before the first tag. With the usual length of 9, reading starts at byte 13.
    qsizetype pos = (u8(5) << 24 | u8(6) << 16 | u8(7) << 8 | u8(8)) + 4;
    while (pos + 11 <= d.size()) {
        const quint8 type = quint8(d[pos]);
        const quint32 size = u8(pos + 1) << 16 | u8(pos + 2) << 8 | u8(pos + 3);
        const quint32 ts = (u8(pos + 4) << 16 | u8(pos + 5) << 8 | u8(pos + 6)) | u8(pos + 7) << 24;
        // A recording cut off in the middle of a tag still yields all the tags before it.
        if (pos + 11 + qsizetype(size) + 4 > d.size())
            break;
        tags.append({type, {ts, d.mid(pos + 11, size)}});
        pos += 11 + size + 4;
    }
    return tags;
}

} // namespace

bool StreamName::parse(const QString& name, StreamName* out)
{
    // A camera name has underscores after the 32 owner characters and a studio name has none, so
    // no name fits both patterns.
    static const QRegularExpression camera(
        "^(?:mp4:)?trans/([A-Za-z0-9_]{0,64}?)([a-z0-9]{32})_([a-z_]{2,12})_([0-9]{1,16})\\.f4v(?:\\?(.*))?\\z");
    static const QRegularExpression studio("^(?:mp4:)?trans/([a-z0-9]{32})([0-9a-v]{0,6})\\.f4v(?:\\?(.*))?\\z");
    StreamName n;
    QString query;
    auto m = camera.match(name);
    if (m.hasMatch()) {
        n.ownerId = m.captured(2);
        // The key leaves out "mp4:" and the query, so that a publisher with a signature and a
        // player without one arrive at the same entry. It has the same form as the key from
        // ownedKey: instance, owner, kind and number.
        n.key = m.captured(1) + m.captured(2) + "_" + m.captured(3) + "_" + m.captured(4);
        query = m.captured(5);
    } else {
        m = studio.match(name);
        if (!m.hasMatch())
            return false;
        n.ownerId = m.captured(1);
        n.key = n.ownerId + m.captured(2);
        n.studio = true;
        // The bare 32 owner characters are a studio stream; with one to six further characters,
        // such as "1a", the name belongs to a desktop studio and needs a token instead of a
        // session.
        n.desktopStudio = !m.captured(2).isEmpty();
        query = m.captured(3);
    }
    const QUrlQuery q(query);
    // The presence of the item counts, not its value: "vod" and "vod=0" both ask for the
    // recording.
    n.vod = q.hasQueryItem("vod");
    n.sig = q.queryItemValue("sig", QUrl::FullyDecoded);
    n.token = q.queryItemValue("token", QUrl::FullyDecoded);
    *out = n;
    return true;
}

VideoServer::VideoServer(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    m_listeners = new ListenerSet(
        "video", [this](rtmp::ServerConnection* c) { handleConnect(c); }, this);
}

VideoServer::~VideoServer()
{
    // The timers are children of this server and go with it; the Vod records have no parent and
    // must be deleted here.
    for (auto* v : m_vods)
        delete v;
}

bool VideoServer::listen(const QSslConfiguration& tls, const QJsonObject& ports, QString* error)
{
    return m_listeners->listen(tls, ports, error);
}

QString VideoServer::recordingPath(const QString& key) const
{
    // The key becomes part of the file name unchanged. Callers take it from StreamName::parse or
    // ownedKey, whose patterns admit no slash or dot.
    return QDir(m_s.options().dataDir).filePath("recordings/" + key + ".flv");
}

QString VideoServer::previewPath(const QString& key) const
{
    return QDir(m_s.options().dataDir).filePath("previews/" + key + ".jpg");
}

// Returns the key of a broadcast if it belongs to the connection's user, and an empty string
// otherwise. The first 32 characters of the broadcast id must equal that user's id. A connection
// that has not yet had a publish accepted has no user here and so owns nothing.
QString VideoServer::ownedKey(const QString& connection, const QString& instance, const QString& broadcastId) const
{
    static const QRegularExpression inst("^[A-Za-z0-9_]{1,64}\\z");
    static const QRegularExpression id("^([a-z0-9]{32})_[a-z_]{2,12}_[0-9]{1,16}\\z");
    const QString user = m_connUser.value(connection);
    const auto m = id.match(broadcastId);
    if (user.isEmpty() || !inst.match(instance).hasMatch() || !m.hasMatch() || m.captured(1) != user)
        return {};
    return instance + broadcastId;
}

bool VideoServer::savePreview(const QString& connection, const QVariantList& args)
{
    const QString key = ownedKey(connection, args.value(0).toString(), args.value(1).toString());
    const QByteArray jpeg = args.value(2).toByteArray();
    // A JPEG file starts with the bytes FF D8 FF; anything else is turned down before a file is
    // touched.
    if (key.isEmpty() || jpeg.size() > kMaxPreview || !jpeg.startsWith("\xff\xd8\xff"))
        return false;
    QDir().mkpath(QDir(m_s.options().dataDir).filePath("previews"));
    QFile f(previewPath(key));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(jpeg) == jpeg.size();
}

bool VideoServer::deleteReplay(const QString& connection, const QVariantList& args)
{
    // This call sends the broadcast id first and the instance second, the reverse of savePreview.
    const QString key = ownedKey(connection, args.value(1).toString(), args.value(0).toString());
    return !key.isEmpty() && QFile::remove(recordingPath(key));
}

void VideoServer::handleConnect(rtmp::ServerConnection* c)
{
    // Recorded before the application is checked, so refused connections show up in the call log
    // too.
    m_s.calls().record("video", QString(), QString(), "connect", c->connectArgs());
    if (c->app() != "live") {
        c->reject({{"application", "unknown"}, {"description", "no such application"}});
        return;
    }
    const QString id = "v" + QString::number(++m_nextConn);
    c->setUserData(id);
    m_clients.insert(id, c);
    // Both tables are keyed by this id and must lose it together, or a closed connection would
    // keep its user.
    connect(c, &rtmp::ServerConnection::closed, this, [this, id] {
        m_clients.remove(id);
        m_connUser.remove(id);
    });
    connect(c, &rtmp::ServerConnection::publishRequested, this, &VideoServer::onPublish);
    connect(c, &rtmp::ServerConnection::playRequested, this, &VideoServer::onPlay);
    QPointer<rtmp::ServerConnection> conn = c;
    connect(c, &rtmp::ServerConnection::callReceived, this,
            [this, id, conn](const QString& name, const QVariantList& args, rtmp::Reply reply) {
        m_s.calls().record("video", id, QString(), name, args);
        // A forced reply replaces the whole call: a preview is then not saved and a replay not
        // deleted.
        if (auto forced = m_s.calls().takeReply("video", name)) {
            reply.result(*forced);
            return;
        }
        if (name == "saveBroadcastPreview") {
            reply.result(savePreview(id, args));
            return;
        }
        if (name == "deleteReplay") {
            reply.result(deleteReplay(id, args));
            return;
        }
        // Calls without a handler of their own get an empty result, so that a caller waiting for
        // an answer receives one.
        reply.result();
        if (name == "checkBandwidth" && conn) {
            // The second call waits for the client's answer to the first, and the connection may
            // be gone by then, hence the guarded pointer. The figures sent are fixed; nothing is
            // measured.
            conn->call(
                "onBWCheck",
                [conn](const QVariant&) {
                if (conn)
                    conn->call("onBWDone", {}, {10000, 1250, 10, 1});
                },
                {});
        }
    });
    c->accept();
    // A client that connects late learns here which studio streams are running, as a map from
    // owner to start time. Clients already connected hear of new ones through "onPublish".
    QVariantMap studios;
    for (auto it = m_live.begin(); it != m_live.end(); ++it) {
        if (it->studio && it->publisher)
            studios.insert(it->ownerId, it->startTS);
    }
    c->call("onInit", {}, {studios});
}

void VideoServer::onPublish(rtmp::ServerStream* st)
{
    StreamName n;
    const QString cid = st->connection() ? st->connection()->userData().toString() : QString();
    // Sessions and tokens are blanked before the name enters the call log: "sig=abc&x=1" is
    // recorded as "sig=<sid>&x=1".
    QString recordedName = st->name();
    recordedName.replace(QRegularExpression("sig=[^&]*"), "sig=<sid>");
    recordedName.replace(QRegularExpression("token=[^&]*"), "token=<token>");
    m_s.calls().record("video", cid, QString(), "publish", {recordedName, st->publishType()});
    if (netplayPublish(st))
        return;
    if (!StreamName::parse(st->name(), &n) || n.vod) {
        st->reject("NetStream.Publish.BadName", "bad stream name");
        return;
    }
    // The signature is the publisher's session, and the session's user owns the stream; a
    // desktop studio's stream takes the token of its owner's running broadcast instead.
    const User* u = n.desktopStudio ? studioOwner(n) : m_s.world().userBySession(n.sig);
    if (!u || u->id != n.ownerId) {
        st->reject("NetStream.Publish.BadName", "the stream is not yours");
        return;
    }
    Live& live = m_live[n.key];
    // One publisher at a time for each key; a second one would mix its packets into the same
    // players and recording.
    if (live.publisher && live.publisher != st) {
        st->reject("NetStream.Publish.BadName", "already publishing");
        return;
    }
    // The connection keeps the user of its first accepted publish, even if it later publishes with
    // another user's session.
    if (!m_connUser.contains(cid))
        m_connUser.insert(cid, u->id);
    live.publisher = st;
    live.ownerId = n.ownerId;
    live.studio = n.studio && !n.desktopStudio;
    live.startTS = m_s.world().now();
    // What the previous publisher left must go: its codec headers would not match the new pictures
    // and sound, and its offset and counts belong to another recording.
    live.metadata.clear();
    live.avcHeader.clear();
    live.aacHeader.clear();
    live.recording.reset();
    live.lastRecordedTs = -1;
    live.recordOffset = -1;
    live.recordedVideo = 0;
    live.recordedAudio = 0;
    if (st->publishType() == "record" || st->publishType() == "append") {
        QDir().mkpath(QDir(m_s.options().dataDir).filePath("recordings"));
        auto f = std::make_shared<QFile>(recordingPath(n.key));
        const bool append = st->publishType() == "append" && f->exists();
        if (append && f->open(QIODevice::ReadOnly)) {
            // The old end time is read before the file is opened for appending; writeTag needs it
            // to continue the clock.
            live.lastRecordedTs = lastTimestamp(*f);
            f->close();
        }
        if (f->open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The signature, version 1, flags for sound and video, the header length 9 and an
            // empty first size field. The length 13 is given because the text contains zero bytes,
            // at which it would otherwise end.
            if (!append)
                f->write(QByteArray("FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00", 13));
            // If the file cannot be opened, this stays empty and the stream is relayed without
            // being recorded.
            live.recording = f;
        }
    }
    st->accept();
    const QString key = n.key;
    connect(st, &rtmp::ServerStream::video, this, [this, key](quint32 ts, const QByteArray& body) {
        Live& l = m_live[key];
        // The configuration is usually sent once at the start, so it is kept for players who join
        // later.
        if (isAvcHeader(body))
            l.avcHeader = body;
        writeTag(l, 9, ts, body);
        for (const auto& p : l.players) {
            if (p)
                p->sendVideo(ts, body);
        }
    });
    connect(st, &rtmp::ServerStream::audio, this, [this, key](quint32 ts, const QByteArray& body) {
        Live& l = m_live[key];
        if (isAacHeader(body))
            l.aacHeader = body;
        writeTag(l, 8, ts, body);
        for (const auto& p : l.players) {
            if (p)
                p->sendAudio(ts, body);
        }
    });
    connect(st, &rtmp::ServerStream::data, this, [this, key](const QString& handler, const QVariantList& args) {
        Live& l = m_live[key];
        QString h = handler;
        QVariantList a = args;
        // "@setDataFrame" wraps the real message: with the arguments "onMetaData" and a map,
        // players receive "onMetaData" with that map.
        if (h == "@setDataFrame" && !a.isEmpty()) {
            h = a.takeFirst().toString();
        }
        if (h == "onMetaData")
            l.metadata = QVariantList{h} + a;
        writeTag(l, 18, 0, amf::encode(QVariantList{h} + a, amf::Version::Amf0));
        for (const auto& p : l.players) {
            if (p)
                p->send(h, a);
        }
    });
    QPointer<rtmp::ServerStream> guard = st;
    connect(st, &rtmp::ServerStream::finished, this, [this, key, guard] { onPublisherGone(key, guard); });
    // Covers a stream that is destroyed without finishing. After an ordinary finish this second
    // call finds nothing left to do.
    connect(st, &QObject::destroyed, this, [this, key] { onPublisherGone(key, nullptr); });

    for (const auto& p : live.players) {
        if (p) {
            p->sendStatus(rtmp::Status::make("status", "NetStream.Play.PublishNotify", key));
            startPlayer(live, p);
        }
    }
    // Each connected client is told of a studio stream, whether or not it plays it. Desktop studio
    // streams are not announced this way.
    if (n.studio && !n.desktopStudio) {
        for (const auto& c : m_clients) {
            if (c)
                c->call("onPublish", {}, {n.ownerId, live.startTS});
        }
    }
}

const User* VideoServer::studioOwner(const StreamName& n)
{
    // A broadcast without a token is skipped below as well, so an empty token can never match one.
    if (n.token.isEmpty())
        return nullptr;
    const QByteArray given = n.token.toUtf8();
    for (const auto& b : m_s.world().broadcasts()) {
        // The token counts only for the broadcast with this very stream name and owner; another
        // broadcast's token does not open it.
        if (b.type != "gdeck" || b.streamName != n.key || b.ownerId != n.ownerId || b.publishToken.isEmpty())
            continue;
        if (constantTimeEquals(b.publishToken.toUtf8(), given))
            return m_s.world().user(b.ownerId);
    }
    return nullptr;
}

void VideoServer::writeTag(Live& live, quint8 type, quint32 ts, const QByteArray& body)
{
    if (!live.recording)
        return;
    // Past the limit only the recording ends; the players go on receiving the stream.
    if (live.recording->size() > kMaxRecording) {
        live.recording.reset();
        return;
    }
    // A publisher that starts its clock again on "append" would go back in time.
    // Metadata belongs at the head of a recording: later updates reach the players only (an
    // onMetaData in the middle of a file trips up readers).
    if (type == 18 && (live.recordedVideo + live.recordedAudio > 0 || live.lastRecordedTs >= 0))
        return;
    // The first sound or picture fixes the offset for the whole publish. If the file ends at 5000
    // and the new clock starts at 0, the offset is 5001, and a tag at 40 is written at 5041. A
    // clock that already starts after 5000 is kept as it is.
    if (type != 18 && live.recordOffset < 0)
        live.recordOffset = live.lastRecordedTs >= 0 && qint64(ts) <= live.lastRecordedTs ? live.lastRecordedTs + 1 - ts : 0;
    // The offset is still -1 while metadata is written ahead of the first sound or picture, and
    // counts as 0 then.
    const qint64 offset = qMax<qint64>(0, live.recordOffset);
    live.recording->write(flvTag(type, quint32(ts + offset), body));
    // Codec headers are left out of the counts, which tell how many pictures and pieces of sound
    // were written.
    if (type == 9 && !isAvcHeader(body))
        ++live.recordedVideo;
    else if (type == 8 && !isAacHeader(body))
        ++live.recordedAudio;
}

// Called with the stream when it finishes and with null when it is destroyed. Whichever comes
// first ends the publish and notifies the clients.
void VideoServer::onPublisherGone(const QString& key, rtmp::ServerStream* st)
{
    auto it = m_live.find(key);
    if (it == m_live.end())
        return;
    // A finished stream that is no longer the entry's publisher must not end its successor's
    // publish.
    if (st && it->publisher && it->publisher != st)
        return;
    if (!st && it->publisher)
        return; // the destroyed signal of an older stream
    // Worked out before the fields are cleared. On the second call all three are empty, so the
    // notices below go out once.
    const bool wasPublishing = it->recording || it->publisher || st;
    it->publisher = nullptr;
    if (it->recording) {
        it->recording->close();
        it->recording.reset();
        // What this publish added to the recording, for tests that read the file back.
        m_s.calls().record("video", QString(), it->ownerId, "recorded", {key, it->recordedVideo, it->recordedAudio});
    }
    if (!wasPublishing)
        return;
    for (const auto& p : it->players) {
        if (p)
            p->sendStatus(rtmp::Status::make("status", "NetStream.Play.UnpublishNotify", key));
    }
    if (it->studio) {
        // Clients get the stream as owner, "_broadcast_" and start time, the same start time that
        // "onInit" and "onPublish" gave them.
        const QString id = it->ownerId + "_broadcast_" + QString::number(it->startTS);
        for (const auto& c : m_clients) {
            if (c)
                c->call("onUnpublish", {}, {id});
        }
    }
}

// Brings a player that joins a running stream up to date. Without the codec headers its decoder
// could not use the frames that follow, so they are sent ahead of them.
void VideoServer::startPlayer(Live& live, rtmp::ServerStream* player)
{
    if (!live.metadata.isEmpty())
        player->send(live.metadata.first().toString(), live.metadata.mid(1));
    if (!live.avcHeader.isEmpty())
        player->sendVideo(0, live.avcHeader);
    if (!live.aacHeader.isEmpty())
        player->sendAudio(0, live.aacHeader);
}

void VideoServer::onPlay(rtmp::ServerStream* st)
{
    StreamName n;
    const QString cid = st->connection() ? st->connection()->userData().toString() : QString();
    QString recordedName = st->name();
    recordedName.replace(QRegularExpression("sig=[^&]*"), "sig=<sid>"); // a play name may carry a session
    m_s.calls().record("video", cid, QString(), "play", {recordedName});
    if (netplayPlay(st))
        return;
    // Playing needs no session, and a name that carries one is refused.
    if (!StreamName::parse(st->name(), &n) || !n.sig.isEmpty()) {
        st->reject("NetStream.Play.StreamNotFound", "no such stream");
        return;
    }
    if (n.vod) {
        const QString file = recordingPath(n.key);
        if (!QFile::exists(file)) {
            st->reject("NetStream.Play.StreamNotFound", "no such recording");
            return;
        }
        st->accept();
        startVod(st, file);
        return;
    }
    // The entry is made even when nobody publishes yet; the player waits in it until onPublish
    // sends the PublishNotify.
    Live& live = m_live[n.key];
    live.players.removeAll(nullptr);
    live.players.append(st);
    st->accept();
    if (live.publisher)
        startPlayer(live, st);
    const QString key = n.key;
    QPointer<rtmp::ServerStream> guard = st;
    connect(st, &rtmp::ServerStream::finished, this, [this, key, guard] {
        auto it = m_live.find(key);
        if (it != m_live.end())
            it->players.removeAll(guard);
    });
}

void VideoServer::startVod(rtmp::ServerStream* st, const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxRecording) {
        // The play has already been accepted, so it is stopped here instead of rejected.
        st->stopPlaying("recording cannot be read");
        return;
    }
    auto* v = new Vod;
    v->player = st;
    v->tags = readFlv(f.readAll());
    // Times are shifted so that the first tag is at 0: a recording whose tags run from 3000 to
    // 8000 plays from 0 to 5000.
    const quint32 base = v->tags.isEmpty() ? 0 : v->tags.first().second.first;
    for (int i = 0; i < v->tags.size(); ++i) {
        auto& t = v->tags[i];
        t.second.first -= base;
        v->durationMs = std::max<qint64>(v->durationMs, t.second.first);
        const QByteArray& body = t.second.second;
        // The positions of metadata and codec headers are noted, because seekVod sends these ahead
        // of the frames each time and stepVod then passes over them.
        if (t.first == 18 || (t.first == 9 && isAvcHeader(body)) || (t.first == 8 && isAacHeader(body)))
            v->headers.append(i);
    }
    v->timer = new QTimer(this);
    m_vods.append(v);
    connect(v->timer, &QTimer::timeout, this, [this, v] { stepVod(v); });
    connect(st, &rtmp::ServerStream::paused, this, [this, v](bool paused, double) {
        // The record may have been dropped already, so the pointer is looked up in m_vods before
        // it is used.
        if (!m_vods.contains(v) || paused == v->paused || !v->player)
            return;
        const qint64 now = m_s.world().now();
        // Pausing adds the time played so far to the position. With position 1000 and a clock
        // started at 50000, a pause at 52000 gives 3000, and after the pause the clock counts on
        // from there.
        if (paused)
            v->position += now - v->clockStart;
        v->clockStart = now;
        v->paused = paused;
        v->player->sendStatus(rtmp::Status::make("status", paused ? "NetStream.Pause.Notify" : "NetStream.Unpause.Notify",
                                                 paused ? "Paused." : "Unpaused."));
    });
    connect(st, &rtmp::ServerStream::seeked, this, [this, v](double ms) {
        if (m_vods.contains(v) && v->player)
            seekVod(v, qint64(std::max(0.0, ms)));
    });
    connect(st, &rtmp::ServerStream::finished, this, [this, v] { dropVod(v); });
    // A negative start is taken as the beginning. This call also sends the first stretch, before
    // the timer runs.
    seekVod(v, qint64(std::max(0.0, st->playStart())));
    v->timer->start(kVodTickMs);
}

void VideoServer::seekVod(Vod* v, qint64 positionMs)
{
    // The play goes on from the last key frame at or before the position (sound alone: the
    // first tag there).
    int from = 0;
    // Tags are taken to be in order of time. With key frames at 0, 2000 and 4000, a seek to 3500
    // goes on from 2000, since the frames after it build on that picture.
    for (int i = 0; i < v->tags.size(); ++i) {
        const auto& t = v->tags.at(i);
        if (qint64(t.second.first) > positionMs)
            break;
        // A frame type of 1 in the high four bits means a key frame. The AVC header carries it too
        // but holds no picture, so it is excluded.
        const bool key = t.first == 9 && !t.second.second.isEmpty() && (quint8(t.second.second[0]) >> 4) == 1
                         && !isAvcHeader(t.second.second);
        if (key)
            from = i;
    }
    // The first call, from startVod, has sent nothing yet and is no seek; the player then gets no
    // seek messages.
    const bool seek = v->seeking || v->next > 0 || v->done;
    v->next = from;
    // The clock restarts at the key frame's own time, not at the time asked for.
    v->position = v->tags.isEmpty() ? 0 : v->tags.at(from).second.first;
    v->clockStart = m_s.world().now();
    v->done = false;
    v->full = false;
    v->seeking = seek;
    if (seek)
        v->player->sendStatus(rtmp::Status::make("status", "NetStream.Seek.Notify", "Seeking."));
    for (int i : std::as_const(v->headers)) {
        const auto& t = v->tags.at(i);
        if (t.first == 18) {
            QVariantList vals = amf::decodeAll(t.second.second, amf::Version::Amf0);
            if (vals.isEmpty())
                continue;
            const QString h = vals.takeFirst().toString();
            // The length of the recording, as a server tells it of a file it plays.
            if (h == "onMetaData" && !vals.isEmpty()) {
                QVariantMap meta = vals.first().toMap();
                // Milliseconds become seconds, 12500 turning into 12.5, and replace any duration
                // the publisher sent.
                meta.insert("duration", double(v->durationMs) / 1000.0);
                vals[0] = meta;
            }
            v->player->send(h, vals);
        } else if (t.first == 9) {
            v->player->sendVideo(0, t.second.second);
        } else {
            v->player->sendAudio(0, t.second.second);
        }
    }
    stepVod(v);
}

void VideoServer::stepVod(Vod* v)
{
    if (!v->player) {
        dropVod(v);
        return;
    }
    if (v->paused || v->done)
        return;
    // With position 2000 and 500 ms gone by, the clock is at 2500 and tags up to 4500 are sent, so
    // the player has two seconds in hand.
    const qint64 clock = v->position + m_s.world().now() - v->clockStart;
    while (v->next < v->tags.size() && qint64(v->tags[v->next].second.first) <= clock + kVodLeadMs) {
        const auto& t = v->tags[v->next++];
        if (v->headers.contains(v->next - 1))
            continue;
        if (t.first == 8)
            v->player->sendAudio(t.second.first, t.second.second);
        else if (t.first == 9)
            v->player->sendVideo(t.second.first, t.second.second);
    }
    // Sent once after each start or seek, when the first stretch is out; a seek is reported
    // complete only then.
    if (!v->full) {
        v->full = true;
        v->player->sendStatus(rtmp::Status::make("status", "NetStream.Buffer.Full", "Buffer full."));
        if (v->seeking) {
            v->player->sendStatus(rtmp::Status::make("status", "NetStream.Seek.Complete", "Seek complete."));
            v->seeking = false;
        }
    }
    // The last tags leave up to two seconds early, so the end is announced only when the clock has
    // reached the duration too. The record stays, and a later seek clears done and plays on.
    if (v->next >= v->tags.size() && clock >= v->durationMs) {
        v->done = true;
        v->player->send("onPlayStatus", {QVariantMap{{"code", "NetStream.Play.Complete"}, {"level", "status"}}});
        v->player->sendStatus(rtmp::Status::make("status", "NetStream.Buffer.Empty", "Buffer empty."));
        v->player->sendStatus(rtmp::Status::make("status", "NetStream.Play.Stop", "End of recording."));
    }
}

void VideoServer::dropVod(Vod* v)
{
    // Both the finished signal and stepVod may ask for this; whichever comes second finds the
    // record gone from the list and must not touch it.
    if (!m_vods.removeAll(v))
        return;
    v->timer->stop();
    // This can run inside the timer's own timeout, where deleting the timer at once would pull it
    // away from under its signal.
    v->timer->deleteLater();
    delete v;
}

// The namespace is spelled out because the member function hides the free function of the same
// name.
QJsonArray VideoServer::connectionsJson() const { return standin::connectionsJson(m_clients, "video"); }

QList<qint64> VideoServer::callClient(const QString& connection, const QString& name, const QVariantList& args, QString* error)
{
    return callClients(m_s, m_clients, "video", connection, name, args, error);
}

void VideoServer::reset()
{
    // Connections are closed first, while the entries their closing handlers may look up still
    // exist.
    dropConnections();
    m_live.clear();
    m_netplay.clear();
    for (auto* v : m_vods) {
        // The timer's handler holds the bare record pointer, so it must be stopped before the
        // record is deleted.
        v->timer->stop();
        v->timer->deleteLater();
        delete v;
    }
    m_vods.clear();
}

void VideoServer::dropConnections()
{
    closeConnections(m_clients);
    m_connUser.clear();
}

void registerVideoHostService(HttpServer& http, Standin& s)
{
    http.route("/previews/", [&s](const HttpRequest& r) {
        static const QRegularExpression name("^[A-Za-z0-9_]{1,240}\\.jpg\\z");
        VideoServer* video = s.rtmp() ? s.rtmp()->video() : nullptr;
        if (!video || !name.match(r.rest).hasMatch())
            return HttpReply::error(404, "not found");
        // previewPath adds ".jpg" itself, so the four characters are taken off the requested name
        // first.
        QFile f(video->previewPath(r.rest.chopped(4)));
        // A missing picture and one over the size limit get the same answer.
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPreview)
            return HttpReply::error(404, "not found");
        return HttpReply::text(f.readAll(), "image/jpeg");
    });
}

} // namespace standin
