/*
 * Turns the server's list of news records into feed cards and opens the popup that fits a clicked
 * card. The path runs from showed(), which sends the request, through fill(), which builds the
 * items and finds their authors, into the model that cardClick() and removeBroadcast() read. The
 * card class worked out from a record's type decides an item's title, preview, subtitle and popup.
 * A page with a user set asks for that user's news, so setUser() has to come before showed().
 */
#include "programme/newspage.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/display/broadcast.h"
#include "programme/showpopups.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

namespace {
AppContext* app() { return AppContext::get(); }
QString instId() { return app() && app()->config ? app()->config->instId() : QString(); }
QString sessionId() { return app() && app()->config ? app()->config->sessionId() : QString(); }

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress a(host);
    return !a.isNull() && a.isLoopback();
}
} // namespace

// Width 600 gives 600 / 292 = 2 columns. Heights 100, 50 and 70 then land at (12,12), (304,12) and
// (304,74): after two cards the columns stand at 112 and 62, so the third goes right. The columns
// end at 112 and 144, and the content height is 156.
NewsMasonry::Result NewsMasonry::layout(int width, const QList<int>& heights)
{
    Result r;
    r.columns = std::max(1, width / (COLUMN_WIDTH + GAP));
    r.columnHeights = QList<int>(r.columns, 0);
    for (int h : heights) {
        int col = 0;
        // The strict comparison keeps the leftmost column when heights are equal.
        for (int c = 1; c < r.columns; ++c)
            if (r.columnHeights[c] < r.columnHeights[col])
                col = c;
        r.positions.append(QPoint(GAP + col * (COLUMN_WIDTH + GAP), GAP + r.columnHeights[col]));
        // A negative height counts as zero, so a column never shrinks and later cards can't move
        // up over earlier ones.
        r.columnHeights[col] += std::max(0, h) + GAP;
    }
    int top = 0;
    for (int h : r.columnHeights)
        top = std::max(top, h);
    // Each column height already holds the gap below its last card; this adds the gap above the
    // first. An empty list gives 12.
    r.contentHeight = top + GAP;
    return r;
}

// ---- the items

NewsItem::NewsItem(const QVariantMap& item, QObject* parent)
    : QObject(parent)
    , m_item(item)
{
    // The show model exists only for weekly show cards and is a child of the item, so it goes away
    // with it. Elsewhere a non-null m_show therefore means a show card.
    if (card() == TVSHOW) {
        m_show = new TVShowModel(this);
        m_show->importJSON(data());
        // The item's show is that very show: its editor changes it, never makes another.
        const QString id = data().value(QStringLiteral("id")).toString();
        if (PopUpShowCreate::isShowId(id))
            m_show->setId(id);
    }
}

// The outer type picks the card, and for broadcasts the type inside "data" picks it further. An
// unknown broadcast kind still gets the general card, while an unknown outer type gives an empty
// string.
QString NewsItem::itemRendererFunction(const QVariantMap& item)
{
    const QString type = item.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("broadcast")) {
        const QString kind = item.value(QStringLiteral("data")).toMap().value(QStringLiteral("type")).toString();
        if (kind == QLatin1String("youtube"))
            return YT;
        if (kind == QLatin1String("live"))
            return LIVE;
        if (kind == QLatin1String("vk"))
            return VK;
        return BROADCAST;
    }
    if (type == QLatin1String("description"))
        return DESCRIPTION;
    if (type == QLatin1String("tvshow"))
        return TVSHOW;
    return {};
}

QString NewsItem::videoHostPreview(const QString& broadcastId)
{
    return videoHostFile(QStringLiteral("/previews/"), broadcastId, QStringLiteral(".jpg"));
}

QString NewsItem::videoHostFile(const QString& folder, const QString& broadcastId, const QString& extension)
{
    // No slash can pass, so the id stays within one path segment. \z is used because $ would also
    // accept a trailing line break.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.]{1,160}\\z"));
    if (!name.match(broadcastId).hasMatch() || !AppContext::isValidInstId(instId()))
        return {};
    // Only the host and port are taken from the setting; its scheme and path are dropped, and the
    // scheme is chosen below.
    QUrl base = QUrl::fromUserInput(PreloaderConfig::VIDEO_HOST);
    if (!base.isValid() || base.host().isEmpty())
        return {};
    QUrl url;
    url.setScheme(isLoopback(base.host()) ? QStringLiteral("http") : QStringLiteral("https"));
    url.setHost(base.host());
    if (base.port() > 0)
        url.setPort(base.port());
    url.setPath(folder + instId() + broadcastId + extension);
    return url.toString();
}

QDateTime NewsItem::date() const
{
    return QDateTime::fromMSecsSinceEpoch(m_item.value(QStringLiteral("time")).toLongLong());
}

QString NewsItem::title() const
{
    // A description card shows the author's present description, not text from the record, so it
    // is empty while no author is set.
    if (card() == DESCRIPTION)
        return m_fromUser ? m_fromUser->descr() : QString();
    if (m_show)
        return m_show->title();
    return data().value(QStringLiteral("title")).toString();
}

QString NewsItem::previewUrl() const
{
    const QVariantMap d = data();
    const QString c = card();
    const QString kind = d.value(QStringLiteral("type")).toString();
    const QString stream = d.value(QStringLiteral("stream_name")).toString();
    // "nesgame" has no card class of its own and arrives as a general broadcast, but its picture
    // comes from the video host by broadcast id, as for live ones.
    if (c == LIVE || (c == BROADCAST && kind == QLatin1String("nesgame")))
        return videoHostPreview(broadcastId());
    if (c == VK) {
        // The cover is what the broadcast's owner reported: only a VK media address is fetched.
        return Broadcast::acceptedCover(Broadcast::VK, d.value(QStringLiteral("cover")).toString());
    }
    if (c == YT || c == BROADCAST)
        return Broadcast::getPreviewURL(kind, stream);
    return {};
}

QString NewsItem::dateString() const { return QLocale().toString(date().toLocalTime(), QLocale::ShortFormat); }

QString NewsItem::subtitle() const
{
    const QString c = card();
    if (c == TVSHOW)
        return m_show ? m_show->durationString() : QString();
    if (c == DESCRIPTION)
        return Str::getBase(QStringLiteral("news_description_changed"));
    if (c.isEmpty())
        return {};
    if (c == LIVE)
        return Str::getBase(QStringLiteral("news_kind_live"));
    if (c == YT)
        return Str::getBase(QStringLiteral("news_kind_youtube"));
    if (c == VK)
        return Str::getBase(QStringLiteral("news_kind_vk"));
    return Str::getBase(QStringLiteral("news_kind_other"));
}

QString NewsItem::durationString() const
{
    // A missing or negative length becomes 0 and shows as "0:00"; the upper bound shows as
    // "277:46:39". In between, 125 gives "2:05" and 3725 gives "1:02:05".
    const qint64 s = qBound(qint64(0), qint64(data().value(QStringLiteral("duration")).toLongLong()), qint64(999999));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void NewsItem::setFromUser(ZTUser* user)
{
    if (m_fromUser == user)
        return;
    m_fromUser = user;
    // The show keeps its own owner, which has to follow the item's author.
    if (m_show)
        m_show->setOwner(user);
    emit fromUserChanged();
}

// ---- the page

PageUserNews::PageUserNews(QObject* parent)
    : QObject(parent)
    , m_news(new ObjectListModel<NewsItem>(ObjectListModelBase::OwnsItems, this))
{}

void PageUserNews::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void PageUserNews::setViewState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit viewStateChanged();
}

void PageUserNews::showed()
{
    QPointer<PageUserNews> self(this);
    // The number rises on each call, before any early return. If two visits send requests 1 and 2,
    // reply 1 finds the counter at 2 and is dropped, so a late answer can't replace a newer one.
    const quint64 generation = ++m_generation;
    const auto onReply = [self, generation](const QVariant& reply) {
        if (self && self->m_generation == generation)
            self->fill(reply);
    };
    const auto onFail = [self, generation] {
        if (self && self->m_generation == generation)
            self->setViewState(QStringLiteral("error"));
    };
    if (m_user) {
        // One user's feed asks only while still in its initial state. Once it shows cards, an
        // empty notice or an error, further calls send nothing.
        if (m_state != QLatin1String("loading"))
            return;
        JSONAPI::GET(QStringLiteral("get_news_personal"), onReply,
                     {{QStringLiteral("inst"), instId()}, {QStringLiteral("uid"), m_user->id()}}, true, onFail);
        return;
    }
    setViewState(QStringLiteral("loading"));
    // Without a session nothing is sent, and the page stays in "loading" until a later call.
    if (sessionId().isEmpty())
        return;
    JSONAPI::GET(QStringLiteral("get_news"), onReply,
                 {{QStringLiteral("sid"), sessionId()}, {QStringLiteral("inst"), instId()}}, true, onFail);
}

void PageUserNews::hidden()
{
    // One user's feed keeps its cards and state here, which is what lets showed() skip a second
    // request.
    if (m_user)
        return;
    m_news->clear();
    setViewState(QStringLiteral("loading"));
}

void PageUserNews::fill(const QVariant& reply)
{
    // An empty list is a valid answer with its own state; a reply that is no list at all is an
    // error.
    if (reply.typeId() != QMetaType::QVariantList) {
        setViewState(QStringLiteral("error"));
        return;
    }
    QVariantList list = reply.toList();
    if (list.isEmpty()) {
        m_news->clear();
        setViewState(m_user ? QStringLiteral("emptyPersonal") : QStringLiteral("empty"));
        return;
    }
    // Reversing comes before the cut so that the cap keeps the end of the server's list: of 600
    // records, the last 500 stay.
    std::reverse(list.begin(), list.end());
    if (list.size() > MAX_ITEMS)
        list = list.mid(0, MAX_ITEMS);
    QList<NewsItem*> items;
    QStringList ids;
    for (const QVariant& v : std::as_const(list)) {
        auto* item = new NewsItem(v.toMap());
        // The author is written into each record, so the lookup by from() below finds the page's
        // user.
        if (m_user)
            item->setFrom(m_user->id());
        if (!ids.contains(item->from()))
            ids.append(item->from());
        items.append(item);
    }
    // The items have no parent yet, so this callback must either hand them to the model or delete
    // them if the page is gone by the time the authors arrive.
    const auto show = [self = QPointer<PageUserNews>(this), items](const QMap<QString, ZTUser*>& users) {
        if (!self) {
            qDeleteAll(items);
            return;
        }
        // An author who wasn't found gives null, and the item is still shown. Authors are set
        // before the items enter the model, so the view starts with them in place.
        for (NewsItem* item : items)
            item->setFromUser(users.value(item->from()));
        self->m_news->assign(items);
        self->setViewState(QStringLiteral("normal"));
    };
    if (m_user) {
        // The user is already at hand, so the callback runs at once without a load.
        show({{m_user->id(), m_user.data()}});
        return;
    }
    UserLoaderGAE::loadUsers(ids, show);
}

void PageUserNews::removeBroadcast(const QString& broadcastId)
{
    for (int i = 0; i < m_news->count(); ++i) {
        if (m_news->at(i)->broadcastId() == broadcastId) {
            m_news->removeAt(i);
            // Removal shifts the later rows, so the loop must not go on with the same index.
            return;
        }
    }
}

void PageUserNews::cardClick(int index)
{
    NewsItem* item = m_news->at(index);
    if (!item)
        return;
    const QString c = item->card();
    // Shows go through TVShows and don't need the popup service, so they are handled before the
    // check for it.
    if (c == NewsItem::TVSHOW) {
        TVShows::showAbout(item->tvshow());
        return;
    }
    const auto& open = ChatRoom::services().openPopup;
    if (!open)
        return;
    const QVariant author = QVariant::fromValue<QObject*>(item->fromUser());
    const QVariantMap d = item->data();
    // A description without an author matches no branch below and opens nothing, as do general and
    // empty cards.
    if (c == NewsItem::DESCRIPTION && item->fromUser()) {
        open(QStringLiteral("PopUpBroadcastDescription"),
             {{QStringLiteral("user"), author}, {QStringLiteral("description"), item->fromUser()->descr()}});
    } else if (c == NewsItem::YT) {
        open(QStringLiteral("PopUpYouTubePlayer"), {{QStringLiteral("videoID"), d.value(QStringLiteral("stream_name"))},
                                                    {QStringLiteral("creationTime"), item->date()},
                                                    {QStringLiteral("user"), author}});
    } else if (c == NewsItem::VK) {
        open(QStringLiteral("PopUpVKPlayer"), {{QStringLiteral("user"), author},
                                               {QStringLiteral("type"), d.value(QStringLiteral("type"))},
                                               {QStringLiteral("streamName"), d.value(QStringLiteral("stream_name"))},
                                               {QStringLiteral("duration"), d.value(QStringLiteral("duration"))},
                                               {QStringLiteral("creationTime"), item->date()}});
    } else if (c == NewsItem::LIVE) {
        // The user's own replay opens in the editor, which takes the date under a different key
        // than the player does.
        const bool own = app() && app()->me && item->from() == app()->me->id();
        open(own ? QStringLiteral("PopUpReplayEdit") : QStringLiteral("PopUpVideoPlayer"),
             {{own ? QStringLiteral("replayDate") : QStringLiteral("creationTime"), item->date()},
              {QStringLiteral("user"), author},
              {QStringLiteral("broadcastId"), item->broadcastId()}});
    }
}

// Splits the points into two lists in the order of the heights, so entry i of both belongs to card
// i. A height that is no number counts as 0.
QVariantMap PageUserNews::masonry(int width, const QVariantList& heights) const
{
    QList<int> hs;
    for (const QVariant& h : heights)
        hs.append(h.toInt());
    const NewsMasonry::Result r = NewsMasonry::layout(width, hs);
    QVariantList xs, ys;
    for (const QPoint& p : r.positions) {
        xs.append(p.x());
        ys.append(p.y());
    }
    return {{QStringLiteral("x"), xs}, {QStringLiteral("y"), ys}, {QStringLiteral("height"), r.contentHeight}};
}
