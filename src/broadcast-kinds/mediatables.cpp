/*
 * Turns two constant row arrays into MediaModel objects, one table for television and one for
 * radio, and fills the list popups from them. Each table is built on first access, taking its
 * stream addresses from AppSettings, and keeps its rows until a reset drops them; the next access
 * builds them anew. Choosing a row in a popup hides the popup and starts a broadcast that carries
 * the row's id as text.
 */
#include "broadcast-kinds/mediatables.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "core/appsettings.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "platform/clock/clock.h"

#include <algorithm>
#include <memory>

namespace {

// Titles and genres are read as UTF-8 but lang as Latin-1, so language codes have to stay plain
// letters.
struct Row
{
    int id;
    const char* title;
    const char* genre;
    const char* lang;
};

// The channel ids are part of the protocol: every client holds the same ones.
constexpr Row kTV[] = {
    {3, "Россия 24", "Новости", "ru"},
    {46, "LIFE NEWS", "Информационный", "ru"},
    {1, "Россия 1", "Развлекательный", "ru"},
    {2, "Россия 2", "Развлекательный", "ru"},
    {36, "Дисней", "Детский", "ru"},
    {40, "РБК", "Бизнес", "ru"},
    {5, "РТР-Планета", "Развлекательный", "ru"},
    {9, "Первый Интернет Канал", "Развлекательный ", "ru"},
    {45, "Russia Today", "Информационный", "en"},
};

constexpr Row kRadio[] = {
    {22, "Радио Европа плюс", "pop", "ru"},
    {11, "Энерджи", "pop", "ru"},
    {8, "Русское Радио", "pop", "ru"},
    {13, "Авторадио", "pop", "ru"},
    {14, "Наше Радио", "rock", "ru"},
    {28, "Ди ФМ", "Танцевальный / Клубный", "ru"},
    {25, "Маяк", "Разговорный", "ru"},
    {19, "Вести ФМ", "Разговорный", "ru"},
    {9, "Юмор ФМ", "pop", "ru"},
    {16, "Радио Рекорд", "Танцевальный / Клубный", "ru"},
    {15, "Радио Ваня", "pop", "ru"},
    {1, "РУССКИЙ ХИТ", "pop", "ru"},
    {2, "Связной Радио", "pop", "ru"},
    {3, "Радио РУССКИЕ Песни", "pop", "ru"},
    {4, "Радио Шансон онлайн", "pop", "ru"},
    {5, "Романтика", "pop", "ru"},
    {6, "Хіт FM", "pop", "ua"},
    {7, "Зайцев.FM Поп музыка", "pop", "ru"},
    {10, "Дорожное Радио", "pop", "ru"},
    {12, "Best FM", "pop", "ru"},
    {17, "Радио Мелодия", "Ретро", "ua"},
    {18, "Шансон", "Авторская песня / Шансон", "ru"},
    {20, "Релакс FM", "Релакс, Инструментальная музыка", "ru"},
    {21, "Радио Вести", "Разговорный", "ua"},
    {23, "Эхо Москвы", "Разговорный", "ru"},
    {24, "Comedy Radio", "Разговорный", "ru"},
    {26, "Гоп FM", "pop", "ru"},
    {27, "Медляк FM", "Релакс, Инструментальная музыка", "ru"},
    {29, "Бизнес ФМ", "Разговорный", "ru"},
    {30, "Кабриолет", "Авторская песня / Шансон", "ru"},
    {31, "Твое Радио", "Танцевальный / Клубный", "ru"},
};

// The rows are children of owner, and a null owner also marks a table that is not built yet. byId
// and order hold plain pointers to the same rows, so they are valid only while owner lives.
struct Table
{
    QMap<int, MediaModel*> byId;
    QList<MediaModel*> order;
    std::unique_ptr<QObject> owner;
};

template<size_t N>
void build(Table& t, const Row (&rows)[N], const QString& kind, const QHash<int, QString>& streams, const QString& fallback)
{
    t.owner = std::make_unique<QObject>();
    int rating = 1;
    for (const Row& r : rows) {
        auto* m = new MediaModel(kind, t.owner.get());
        m->setId(r.id);
        m->setTitle(QString::fromUtf8(r.title));
        m->setGenre(QString::fromUtf8(r.genre));
        m->setLang(QString::fromLatin1(r.lang));
        // The rating is the row's position counted from 1: the first TV row, id 3, gets 1 and the
        // next, id 46, gets 2. Moving a row in the array therefore moves it in the popup as well.
        m->setRating(rating++);
        // A row whose id has no address of its own in the settings shares the fallback address.
        m->setUrl(streams.value(r.id, fallback));
        // Ids must be unique within a table: a repeated id would replace the earlier row here,
        // while order would still hold both.
        t.byId.insert(r.id, m);
        t.order.append(m);
    }
}

Table& tv()
{
    static Table t;
    if (!t.owner) {
        // The addresses are copied into the rows now, so a later change of these settings shows
        // only after a reset.
        const AppSettings& s = AppSettings::get();
        build(t, kTV, Broadcast::TV, s.tvStreams, s.tvDefaultStream);
    }
    return t;
}

Table& radio()
{
    static Table t;
    if (!t.owner) {
        const AppSettings& s = AppSettings::get();
        build(t, kRadio, Broadcast::RADIO, s.radioStreams, s.radioDefaultStream);
    }
    return t;
}

// Deleting the owner deletes every row, so a MediaModel pointer kept from before the reset
// dangles. The containers are emptied first and the null owner makes the next access rebuild.
void resetTable(Table& t)
{
    t.byId.clear();
    t.order.clear();
    t.owner.reset();
}

} // namespace

MediaModel::MediaModel(const QString& kind, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
{}

// For example, "old/5/playlist.m3u8" with from "old", to "new" and nowMs 1000000 gives
// "new/5/index-940-now.m3u8", as 1000000 / 1000 - 60 is 940. An address that has `from` but no
// playlist name gets only the first replacement.
QString MediaModel::rewrite(const QString& address, const QString& from, const QString& to, qint64 nowMs)
{
    if (address.isEmpty() || from.isEmpty())
        return address;
    const int at = address.indexOf(from);
    if (at < 0)
        return address;
    QString out = address;
    out.replace(at, from.size(), to);
    const qint32 t = qint32(nowMs / 1000 - 60);
    const QString playlist = QStringLiteral("playlist.m3u8");
    const int p = out.indexOf(playlist);
    if (p >= 0)
        out.replace(p, playlist.size(), QStringLiteral("index-") + QString::number(t) + QStringLiteral("-now.m3u8"));
    return out;
}

// Worked out on each read from the clock and the rewrite settings, so two reads can differ
// although urlChanged was not emitted.
QString MediaModel::url() const
{
    const AppSettings& s = AppSettings::get();
    return rewrite(m_url, s.tvRewriteFrom, s.tvRewriteTo, Clock::now());
}

void MediaModel::setUrl(const QString& url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

QString MediaModel::broadcastType() const
{
    // The HTML flag counts for TV rows only; a radio row keeps its kind whatever the flag says.
    if (m_kind == Broadcast::TV && m_isHTML)
        return Broadcast::TV_HTML;
    return m_kind;
}

QString MediaModel::previewURL() const { return Broadcast::getPreviewURL(broadcastType(), QString::number(m_id)); }

MediaModel* TVTable::getTV(int id) { return tv().byId.value(id); }
QList<MediaModel*> TVTable::channels() { return tv().order; }
const QMap<int, MediaModel*>& TVTable::tvchannels() { return tv().byId; }
void TVTable::reset() { resetTable(tv()); }

MediaModel* RadioTable::getRadio(int id) { return radio().byId.value(id); }
QList<MediaModel*> RadioTable::stations() { return radio().order; }
const QMap<int, MediaModel*>& RadioTable::radios() { return radio().byId; }
void RadioTable::reset() { resetTable(radio()); }

// The rows carry addresses from the settings, which tests change between runs.
ZT_STATIC_RESET(TVTable::reset)
ZT_STATIC_RESET(RadioTable::reset)

// --- the lists ---------------------------------------------------------------------------

PopUpMediaList::PopUpMediaList(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

void PopUpMediaList::setParentBroadcast(Broadcast* b)
{
    if (m_parent == b)
        return;
    m_parent = b;
    emit parentBroadcastChanged();
}

void PopUpMediaList::fill(QList<MediaModel*> rows)
{
    // The popups pass the values of a map, which come in id order; sorting by rating brings back
    // the table order.
    std::stable_sort(rows.begin(), rows.end(), [](MediaModel* a, MediaModel* b) { return a->rating() < b->rating(); });
    m_list.assign(rows);
}

void PopUpMediaList::select(int index)
{
    if (MediaModel* record = m_list.at(index))
        start(record);
}

PopUpTVList::PopUpTVList(QObject* parent)
    : PopUpMediaList(parent)
{
    fill(TVTable::tvchannels().values());
}

void PopUpTVList::startMedia(MediaModel* record)
{
    if (!record)
        return;
    // Read before the popup hides and held weakly, so a parent broadcast destroyed in between is
    // passed on as null instead of a dangling pointer. The record belongs to the table, not to the
    // popup, so it can still be read after hide().
    QPointer<Broadcast> parent = parentBroadcast();
    hide();
    BroadcastKinds::start(
        BroadcastKinds::newBroadcast(record->broadcastType(), QString::number(record->id()), record->title()), parent);
}

PopUpRadioList::PopUpRadioList(QObject* parent)
    : PopUpMediaList(parent)
{
    fill(RadioTable::radios().values());
}

void PopUpRadioList::startRadio(MediaModel* record)
{
    if (!record)
        return;
    QPointer<Broadcast> parent = parentBroadcast();
    hide();
    BroadcastKinds::start(BroadcastKinds::newBroadcast(Broadcast::RADIO, QString::number(record->id()), record->title()),
                          parent);
}
