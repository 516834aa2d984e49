// Weekly shows and the news feed.

#include "standin/api/tvshows.h"

#include "standin/apimethods.h"
#include "standin/chatservice.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include "standin/videoserver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

namespace standin {

namespace {
QJsonObject failure(const QString& message) { return QJsonObject{{"error", true}, {"message", message}}; }

// A demo broadcast's recording and preview (made by make-live-media.sh), put where the video
// server keeps the ones it records, for the default instance: the feed's item plays and shows
// its picture as any recorded broadcast does, and its owner can delete it.
void placeRecording(Standin& s, const QString& broadcastId, const QString& media)
{
    // Without an RTMP service or a video server there is nowhere to put the files. The news item
    // is made all the same, as broadcast() has already run by the time its id is passed here.
    VideoServer* video = s.rtmp() ? s.rtmp()->video() : nullptr;
    if (!video)
        return;
    const QString key = QStringLiteral("_definst_") + broadcastId;
    const QString from = QStringLiteral(ZT_STANDIN_LIVE_MEDIA "/") + media;
    const std::pair<QString, QString> files[] = {{from + ".flv", video->recordingPath(key)},
                                                 {from + ".jpg", video->previewPath(key)}};
    for (const auto& [source, target] : files) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so without this removal a file from an earlier seeding
        // would stay. The results are not checked: if the source is missing, the target is simply
        // absent afterwards.
        QFile::remove(target);
        QFile::copy(source, target);
    }
}

// "broadcastId" carries the owner's user id while "ownerId" carries the zid, which is what
// get_tvshows looks users up by. If the owner is not in the world, the show is still sent, with
// empty strings and a fame of 0.
QJsonObject showRecord(Standin& s, const TVShow& t)
{
    const User* u = s.world().user(t.ownerId);
    return QJsonObject{{"title", t.title},
                       {"start", t.start},
                       {"duration", t.duration},
                       {"rating", t.rating},
                       {"week", t.week},
                       {"broadcastId", t.ownerId},
                       {"ownerId", u ? u->zid : QString()},
                       {"ownerFame", u ? double(u->fame) : 0.0},
                       {"ownerNick", u ? u->nick : QString()}};
}

} // namespace

TVShowStore::TVShowStore(Standin& s)
    : QObject(&s)
    , m_s(s)
{
    // The store never starts empty: the demo shows and news are there before the first caller sees
    // it.
    seed();
}

TVShowStore& TVShowStore::of(Standin& s)
{
    if (auto* store = s.findChild<TVShowStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    auto* store = new TVShowStore(s);
    // seed() clears before it fills, so it can serve as the reset handler directly. The connection
    // is made once, along with the store.
    QObject::connect(&s, &Standin::worldReset, store, &TVShowStore::seed);
    return *store;
}

QList<TVShow> TVShowStore::showsOf(const QString& ownerId) const
{
    QList<TVShow> out;
    for (const TVShow& t : m_shows)
        if (t.ownerId == ownerId)
            out.append(t);
    return out;
}

QString TVShowStore::save(const QString& ownerId, const QString& showId, const TVShow& fields, QString* error,
                          const QString& clientToken)
{
    TVShow* target = nullptr;
    // The token is looked at only for a save without a show id. It is matched together with the
    // owner, so equal tokens from two users stay apart.
    if (showId.isEmpty() && !clientToken.isEmpty()) {
        for (TVShow& t : m_shows)
            if (t.ownerId == ownerId && t.clientToken == clientToken)
                target = &t;
    }
    if (target) {
        // the same save again
    } else if (!showId.isEmpty()) {
        // The search goes by id alone and the owner is compared afterwards, which is what lets an
        // unknown show and someone else's show get different errors.
        for (TVShow& t : m_shows)
            if (t.id == showId)
                target = &t;
        if (!target) {
            *error = "no such show";
            return {};
        }
        if (target->ownerId != ownerId) {
            *error = "not your show";
            return {};
        }
    } else {
        // Only a new show is held to the cap. An owner with 20 shows can still edit them, and a
        // repeated save with a known token also passes.
        if (showsOf(ownerId).size() >= kMaxShows) {
            *error = "too many shows";
            return {};
        }
        // Ids in the order made, so that a list sorted by key keeps that order too.
        m_shows.append({QString("tvsh%1").arg(m_next++, 6, 10, QChar('0')), ownerId, {}, 0, 60, {}, 0, clientToken});
        // Fetched only after the append, which may have moved the whole list.
        target = &m_shows.last();
    }
    // Only these four values are taken from fields. Its id, owner, rating and token are ignored,
    // so an edit keeps the rating and a new show starts with 0. seed() depends on this and sets
    // its ratings separately.
    target->title = fields.title;
    target->start = fields.start;
    target->duration = fields.duration;
    target->week = fields.week;
    return target->id;
}

bool TVShowStore::remove(const QString& ownerId, const QString& showId)
{
    // A wrong owner and an unknown id both remove nothing and give false.
    return m_shows.removeIf([&](const TVShow& t) { return t.id == showId && t.ownerId == ownerId; }) > 0;
}

void TVShowStore::addNews(const NewsEntry& entry)
{
    // Items stay in the order they were added, not sorted by their time. Trimming therefore drops
    // the ones added first.
    m_news.append(entry);
    while (m_news.size() > kMaxNews)
        m_news.removeFirst();
}

bool TVShowStore::removeBroadcastNews(const QString& ownerId, const QString& broadcastId)
{
    // At most one item goes per call, the first added that matches. Returning right after removeAt
    // also means that neither the index nor the reference n is used on the changed list.
    for (int i = 0; i < m_news.size(); ++i) {
        const NewsEntry& n = m_news[i];
        if (n.type == "broadcast" && n.from == ownerId && n.data.value("broadcast_id").toString() == broadcastId) {
            m_news.removeAt(i);
            return true;
        }
    }
    return false;
}

void TVShowStore::seed()
{
    // Everything is emptied and the counter set back first, so each reset gives the demo shows the
    // same ids, tvsh000001 to tvsh000005.
    m_shows.clear();
    m_news.clear();
    m_next = 1;
    const qint64 now = m_s.world().now();
    const QTime utc = QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).time();
    // Three minutes ahead, with the seconds dropped. The remainder wraps past midnight: at 23:58
    // UTC, 1438 + 3 = 1441 becomes 1, that is 00:01. Without it the start could leave the range of
    // 0 to 1439 that save_tvshow accepts.
    const int soon = (utc.hour() * 60 + utc.minute() + 3) % 1440;
    const QString alice = "162d5e39f68f894a1f322cc905506464";
    const QString boris = "f8eb60e3fda8bdd16a3f9ce46f6b6c10";
    const QString vera = "b788a5ae4c8e180a37c84b4cced4e8fd";
    const QString zhanna = "bd8aeebe56c22ecc717aa514c0519080";
    QString unused;
    const auto add = [&](const QString& owner, const QString& title, int start, int duration, const QString& week, int rating) {
        // save() ignores a rating, so the show is found again by its new id and rated there. Going
        // through save() gives the demo shows ids from the same counter as the users' own.
        const QString id = save(owner, {}, {{}, owner, title, start, duration, week, 0, {}}, &unused);
        for (TVShow& t : m_shows)
            if (t.id == id)
                t.rating = rating;
    };
    // The order of these calls matters: showNews below picks two shows by their position. This one
    // runs on all seven days, so it is about to start whatever day the world is reset.
    add(boris, "Гитара по вечерам", soon, 60, "1111111", 7);
    add(alice, "Вечерние песни", 17 * 60, 90, "0111110", 12);
    add(vera, "Morning talk", 7 * 60 + 30, 45, "1000001", 4);
    add(zhanna, "Стихи вслух", 16 * 60, 60, "0101010", 9);
    add(boris, "Уроки аккорда", 10 * 60, 30, "0010100", 2);

    const qint64 hour = 3600 * 1000;
    // Adds the item and returns its broadcast id, which placeRecording needs to name the files.
    // `ago` counts from the end of the broadcast, not from its start.
    const auto broadcast = [&](const QString& owner, const QString& type, const QString& stream, int duration,
                               const QString& title, qint64 ago, const QString& cover = {}) {
        // The duration is in seconds, the rest in milliseconds. A 30 second broadcast that ended
        // 30 hours ago has its item at now - 108000000 and its start at now - 108030000.
        const qint64 start = now - ago - qint64(duration) * 1000;
        // Owner, type and start time, joined by underscores. The leading owner id and underscore
        // are also what addFinishedBroadcastNews demands of a reported id.
        const QString id = owner + "_" + type + "_" + QString::number(start);
        QJsonObject d{{"broadcast_id", id},   {"type", type},   {"stream_name", stream},
                      {"duration", duration}, {"title", title}, {"start_ts", double(start)}};
        if (!cover.isEmpty())
            d.insert("cover", cover);
        addNews({"broadcast", owner, now - ago, d});
        return id;
    };
    // Each demo user's feed (the followed users' items and the own) holds every kind. The
    // recorded broadcasts have short recordings of their own, as long as the items say.
    placeRecording(m_s, broadcast(boris, "live", "", 30, "Гитара: разбор песен", 30 * hour), "guitar");
    // The videos the stand-in itself serves: its video hosting's clip, and its VK player page
    // with the cover of that clip.
    broadcast(alice, "youtube", "zTstandIn01", 300, "Our favourite clip", 26 * hour);
    // The cover's address contains the https port as it stands when seed() runs, and the stored
    // item keeps that text.
    broadcast(boris, "vk", "https://vk.com/video_ext.php?oid=1&id=1", 640, "Поход в горы", 20 * hour,
              QString("https://127.0.0.1:%1/content/vk/clip.jpg").arg(m_s.ports().value("https").toInt()));
    broadcast(vera, "nesgame", "smb1", 900, "Ретро-вечер", 12 * hour);
    broadcast(alice, "nesgame", "smb3", 600, "Марио на двоих", 10 * hour);
    addNews({"description", alice, now - 9 * hour, QJsonObject{}});
    addNews({"description", vera, now - 8 * hour, QJsonObject{}});
    // A show as its news item carries it, with its id, so the item opens that very show.
    const auto showNews = [&](const TVShow& show, qint64 ago) {
        QJsonObject record = showRecord(m_s, show);
        record.insert("id", show.id);
        addNews({"tvshow", show.ownerId, now - ago, record});
    };
    // Positions in the order of the add calls above: 1 is Alice's evening songs, 0 is Boris's show
    // that starts soon. Reordering those calls changes which shows are announced.
    showNews(m_shows.at(1), 3 * hour);
    showNews(m_shows.at(0), 2 * hour);
    placeRecording(m_s, broadcast(alice, "live", "", 40, "Вечерние песни", 4 * hour), "songs");
}

namespace {

// {"users": {id: directory record}, "tvshows": {id: show}} of these shows.
QJsonObject showsWithUsers(Standin& s, const QList<TVShow>& shows)
{
    // Users are keyed by id, so an owner of several shows is sent once: two shows by Boris give
    // two entries in "tvshows" and one in "users". A show whose owner is not found is listed
    // without a user record.
    QJsonObject users, list;
    for (const TVShow& t : shows) {
        list.insert(t.id, showRecord(s, t));
        if (const User* u = s.world().user(t.ownerId))
            users.insert(u->id, QJsonObject::fromVariantMap(s.world().directoryRecord(*u, s.contentBase())));
    }
    return QJsonObject{{"users", users}, {"tvshows", list}};
}

// A whole number within the bounds, or -1.
int numberIn(const QString& text, int low, int high)
{
    // Five digits always fit an int, and a sign or a space fails the pattern. With bounds 0 and
    // 1439, "0930" gives 930, while "1440" and "-1" both give -1. The -1 can mean failure because
    // no caller has a lower bound below 0.
    static const QRegularExpression digits("^[0-9]{1,5}\\z");
    if (!digits.match(text).hasMatch())
        return -1;
    const int v = text.toInt();
    return v >= low && v <= high ? v : -1;
}

// The time goes out as a double, which holds millisecond times since 1970 exactly.
QJsonObject newsObject(const NewsEntry& n)
{
    return QJsonObject{{"type", n.type}, {"from", n.from}, {"time", double(n.time)}, {"data", n.data}};
}

} // namespace

void addTVShowsMethods(ApiMethods& api)
{
    api.add("get_tvshows", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        // "ownerId" is a zid here, while the store is keyed by user id, hence the lookup. An
        // unknown zid gives an empty object, the same as an owner without shows.
        const User* owner = s.world().userByZid(r.var("ownerId"));
        QJsonObject list;
        if (owner)
            for (const TVShow& t : TVShowStore::of(s).showsOf(owner->id))
                list.insert(t.id, showRecord(s, t));
        return list;
    });
    // The shows of the users the session's user follows.
    api.add("get_tvshows_idols", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        QList<TVShow> shows;
        // Friends count as followed, as in get_news. Unlike there, the user's own shows are not
        // added.
        for (const TVShow& t : TVShowStore::of(s).shows())
            if (me->idols.contains(t.ownerId) || me->friends.contains(t.ownerId))
                shows.append(t);
        return showsWithUsers(s, shows);
    });
    api.add("get_tvshows_top", [](const HttpRequest&, Standin& s) -> QJsonValue {
        QList<TVShow> shows;
        // A show has to have a rating to appear, and a newly saved one starts at 0. The shows are
        // picked in stored order and not sorted by rating, so a client that wants a ranking has to
        // use the "rating" field.
        for (const TVShow& t : TVShowStore::of(s).shows())
            if (t.rating > 0)
                shows.append(t);
        return showsWithUsers(s, shows);
    });
    // The owner is the session's user, whatever "broadcastId" says; every field is checked.
    api.add("save_tvshow", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me || r.method != "POST")
            return ApiMethods::refused();
        // A request without "broadcastId" is accepted. One that names another user is refused
        // outright, so the show does not end up under the session's user by mistake.
        if (r.hasVar("broadcastId") && r.var("broadcastId") != me->id)
            return failure("not your show");
        TVShow fields;
        fields.title = ChatService::cleanText(r.var("title"), TVShowStore::kMaxTitle);
        // A bad start or duration comes back as -1 and is turned into "bad time" below, after the
        // title check. 1439 is 23:59; a duration may be a whole day of 1440 minutes but not 0.
        fields.start = numberIn(r.var("start"), 0, 1439);
        fields.duration = numberIn(r.var("duration"), 1, 1440);
        fields.week = r.var("week");
        static const QRegularExpression week("^[01]{7}\\z");
        if (fields.title.trimmed().isEmpty())
            return failure("no title");
        if (fields.start < 0 || fields.duration < 0)
            return failure("bad time");
        // Seven zeros fit the pattern but would make a show that runs on no day, so they are
        // refused separately.
        if (!week.match(fields.week).hasMatch() || fields.week == "0000000")
            return failure("bad week");
        QString error;
        // The store decides about ownership, the cap and repeated saves. Its empty id means a
        // refusal, explained in error.
        const QString id = TVShowStore::of(s).save(me->id, r.var("showId"), fields, &error, r.var("clientToken").left(64));
        return id.isEmpty() ? QJsonValue(failure(error)) : QJsonValue(id);
    });
    api.add("remove_tvshow", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        return TVShowStore::of(s).remove(me->id, r.var("id")) ? QJsonValue("ok") : QJsonValue(failure("no such show"));
    });
    // The own feed: the followed users' items and the own.
    api.add("get_news", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        QJsonArray list;
        // Sent in the order the items were added; each carries its "time" for a client that sorts.
        for (const NewsEntry& n : TVShowStore::of(s).news())
            if (n.from == me->id || me->idols.contains(n.from) || me->friends.contains(n.from))
                list.append(newsObject(n));
        return list;
    });
    api.add("get_news_personal", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        QJsonArray list;
        for (const NewsEntry& n : TVShowStore::of(s).news())
            if (n.from == r.var("uid"))
                list.append(newsObject(n));
        return list;
    });
    // Only the broadcast's owner may delete its item.
    api.add("delete_news_item_broadcast", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        return TVShowStore::of(s).removeBroadcastNews(me->id, r.var("broadcast_id"))
                   ? QJsonValue("ok")
                   : QJsonValue(failure("no such item"));
    });
}

// The item of a finished broadcast, from what its owner's client reports.
void addFinishedBroadcastNews(Standin& s, const User& owner, const HttpRequest& r)
{
    static const QRegularExpression kinds("^[a-z]{1,16}\\z");
    const QString id = r.var("broadcast_id");
    // The id must begin with the owner's id and an underscore, which ties the item to the user who
    // reports it. A report that fails a check is dropped without a word: the function returns
    // nothing, so the caller cannot tell.
    if (!id.startsWith(owner.id + "_") || id.size() > 160 || !kinds.match(r.var("type")).hasMatch())
        return;
    // Client values are brought into shape, not refused: long texts are cut, and a duration that
    // is negative or not a number becomes 0.
    QJsonObject d{{"broadcast_id", id},
                  {"type", r.var("type")},
                  {"stream_name", r.var("stream_name").left(500)},
                  {"duration", qMax(0, r.var("duration").toInt())},
                  {"title", ChatService::cleanText(r.var("title"), 200)},
                  {"start_ts", r.var("start_ts").toDouble()}};
    // The key exists only if the client sent a cover, as with the demo items, so readers must
    // expect it to be absent.
    if (r.hasVar("cover"))
        d.insert("cover", r.var("cover").left(500));
    // The item is dated by the world's clock when the report arrives, while "start_ts" is the
    // client's own figure.
    TVShowStore::of(s).addNews({"broadcast", owner.id, s.world().now(), d});
}

} // namespace standin
