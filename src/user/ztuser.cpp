/*
 * Holds one user's data and fills it from two sources: chat-server objects through importFromFMS
 * and directory records through importFromGAE. Both are driven by the kFields table, which ties a
 * property to its key in each source, with coded steps where a plain write will not do. The static
 * create functions take the record from PoolUsers and import into it, so existing holders see the
 * change. Presence lives in ServerState rather than in the record. Objects for pets, games and
 * legions are made by static hooks that other code assigns.
 */
#include "user/ztuser.h"
#include "user/locktype.h"

#include "core/appsettings.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "platform/clock/clock.h"
#include "core/jsonapi.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QUrl>
#include <cmath>

namespace {

// How a chat-server key is read: "always" takes the type's empty value when the key is
// missing; "when present" leaves the field alone. Steps with their own rules are coded.
enum class Fms { None, Always, WhenPresent, FullAlways, FullNonEmpty, Code };

// The property name must match the declared Qt property exactly: writeProperty skips an unknown
// name without a word.
struct Field
{
    const char* property; // field of the record
    const char* fmsKey; // key in a chat-server user object
    Fms fms;
    const char* gaeKey; // key in a directory record; none: the directory never sets it
};

// In the order the chat-server import reads them. Keys that are only in the directory come last.
const Field kFields[] = {
    {"id", "id", Fms::Code, "uid"},
    {"isFriend", nullptr, Fms::Code, nullptr},
    {"isFullInfo", nullptr, Fms::Code, nullptr}, // profile load
    {"money", "money", Fms::Always, "money"},
    {"online", "online", Fms::Code, nullptr},
    {"fame", "fame", Fms::Code, "fame"},
    {"myrecs", "myrecs", Fms::WhenPresent, "reputation"},
    {"recs", "recs", Fms::WhenPresent, "recs"},
    {"roundNum", "roundNum", Fms::WhenPresent, "round"},
    {"stars", "stars", Fms::Always, "stars"},
    {"pets", "pets", Fms::Code, nullptr},
    {"mac", "mac", Fms::WhenPresent, "mac"},
    {"legionId", "legionId", Fms::Always, "studioId"},
    {"isNoClone", "isNoClone", Fms::WhenPresent, "isNoClone"},
    {"lock", "isLock", Fms::WhenPresent, "lock"},
    {"isClone", "isClone", Fms::WhenPresent, "isClone"},
    {"et", "et", Fms::WhenPresent, "logInDate"},
    {"banTime", "banTime", Fms::Code, nullptr},
    {"appendPresents", "appendPresents", Fms::Code, nullptr},
    {"isAnonim", "isAnonim", Fms::Always, "isAnonim"},
    {"ip", "ip", Fms::Always, "ip"},
    {"cameraBanTime", "cameraBanTime", Fms::FullAlways, nullptr},
    {"descr", "descr", Fms::FullNonEmpty, "descr"},
    {"subCams", "subCams", Fms::Code, nullptr},
    {"game", "game", Fms::Code, nullptr},
    {"legion", "legion", Fms::Code, nullptr},
    {"zelvara_id", nullptr, Fms::None, "zid"},
    {"nick", nullptr, Fms::None, "nick"},
    {"sex", nullptr, Fms::None, "sex"},
    {"dob", nullptr, Fms::None, "dob"},
    {"avatar", nullptr, Fms::None, "avatar"},
    {"photo", nullptr, Fms::None, "photo"},
    {"city", nullptr, Fms::None, "city"},
    {"cityName", nullptr, Fms::None, "cityName"},
    {"country", nullptr, Fms::None, "country"},
    {"lang", nullptr, Fms::None, "lang"},
    {"fans", nullptr, Fms::None, "fans"},
    {"bonus_reputation", nullptr, Fms::None, "bonus_reputation"},
    {"studioTitle", nullptr, Fms::None, "studioTitle"},
    {"pro_expires", nullptr, Fms::None, "pro_expires"},
    {"ignore_level", nullptr, Fms::None, "ignore_level"},
};

// Finds a field by its directory key. Built on the first call; the pointers stay valid because the
// table is static. Fields without a directory key are left out, so a record carrying such a key
// cannot set them.
const QHash<QString, const Field*>& gaeIndex()
{
    static const QHash<QString, const Field*> index = [] {
        QHash<QString, const Field*> h;
        for (const Field& f : kFields) {
            if (f.gaeKey)
                h.insert(QString::fromLatin1(f.gaeKey), &f);
        }
        return h;
    }();
    return index;
}

void writeProperty(QObject* o, const char* name, const QVariant& value)
{
    const QMetaObject* mo = o->metaObject();
    const int i = mo->indexOfProperty(name);
    if (i < 0)
        return;
    const QMetaProperty p = mo->property(i);
    QVariant v = value;
    // A missing, null or inconvertible value becomes the type's empty value, so the text "12" sets
    // an int property to 12 and a missing key sets it to 0.
    if (!v.isValid() || v.isNull() || !v.convert(p.metaType()))
        v = QVariant(p.metaType());
    p.write(o, v);
}

bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    // Any non-empty text counts as true, even "0". Numbers are true unless zero or NaN, and values
    // that are not numbers at all, such as maps, are true.
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0 && !std::isnan(d);
    return true;
}

QString ownId()
{
    AppContext* app = AppContext::get();
    // Empty when there is no own user yet, so callers must rule out an empty id before comparing.
    return app && app->me ? app->me->id() : QString();
}

bool allowedNickChar(char16_t c)
{
    // Works on single UTF-16 units. Surrogates are in none of the ranges, so characters beyond the
    // basic plane, such as most emoji, are dropped.
    if ((c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0x3200 && c <= 0x32FF))
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The two extra codes are the Cyrillic letter io in both cases, which lies outside the main
    // alphabet range.
    if ((c >= 0x0410 && c <= 0x044F) || c == 0x0451 || c == 0x0401)
        return true;
    static const char16_t extra[] = u"@-/&!?.,\";:()[]{}$#%=+<>*| ";
    for (const char16_t* p = extra; *p; ++p) {
        if (*p == c)
            return true;
    }
    return false;
}

} // namespace

// The hooks start out empty, and calling an empty std::function throws, so each use below tests
// its hook first.
std::function<double(const QVariantMap&)> ZTUser::presentRepBonus;
std::function<QObject*(const QString&)> ZTUser::legionFromGAE;
std::function<QObject*(const QVariantMap&)> ZTUser::legionFromFMS;
std::function<QObject*(const QVariantMap&)> ZTUser::gameFromFMS;
std::function<QObject*(const QVariantMap&, QObject*)> ZTUser::petFromFMS;
std::function<void(const QString&, const QVariantMap&)> ZTUser::socialLinksReceived;

ZTUser::ZTUser(const QString& id, QObject* parent)
    : QObject(parent)
{
    m_id = id;
}

// The ticker calls into this object every second and must not outlive it.
ZTUser::~ZTUser() { Timers::cancel(m_banTicker); }

bool ZTUser::isGuestUser(const QString& id)
{
    return id.isEmpty() || id.startsWith(QLatin1Char('g')) || id.size() != 32;
}

bool ZTUser::isOnline(const QString& id) { return PoolUsers::getUserById(id)->online(); }

ZTUser* ZTUser::createFromFMS(const QVariant& value)
{
    // A bare string is just an id, with no data to import.
    if (value.typeId() == QMetaType::QString)
        return PoolUsers::getUserById(value.toString());
    const QVariantMap o = value.toMap();
    const QVariant id = o.value(QStringLiteral("id"));
    // Objects without a text id all share the guest record "g0", and their data is not imported.
    if (id.typeId() != QMetaType::QString)
        return PoolUsers::getUserById(QStringLiteral("g0"));
    const QString uid = id.toString();
    // The own record is returned untouched, so a copy of the user inside some list does not
    // overwrite it.
    if (!uid.isEmpty() && uid == ownId())
        return PoolUsers::getUserById(uid);
    ZTUser* u = PoolUsers::getUserById(uid);
    u->importFromFMS(o, true);
    return u;
}

ZTUser* ZTUser::createFromGAE(const QVariantMap& record, const QString& id)
{
    ZTUser* u = PoolUsers::getUserById(id);
    u->importFromGAE(record);
    return u;
}

QString ZTUser::getStarTitle(int stars, const QString& userId, const QString& legionId)
{
    // Ownership comes before rank. After it the thresholds run downwards: 5 and up is legend, 4
    // star, 3 celebrity, 2 professional and anything lower trainee.
    if (!userId.isEmpty() && !legionId.isEmpty() && userId == legionId)
        return Str::getBase(QStringLiteral("owner"));
    if (stars > 4)
        return Str::getBase(QStringLiteral("legend"));
    if (stars > 3)
        return Str::getBase(QStringLiteral("star"));
    if (stars > 2)
        return Str::getBase(QStringLiteral("celebrity"));
    if (stars > 1)
        return Str::getBase(QStringLiteral("professional"));
    return Str::getBase(QStringLiteral("trainee"));
}

int ZTUser::getStarPrice(int stars) { return stars * 120; }

int ZTUser::getUnbanPrice(double seconds)
{
    // Whole seconds times 1.5, halves up; a count past 32 bits stays at the largest.
    if (!(seconds >= 1))
        return 0;
    // For 61.8 seconds: truncated to 61, times 1.5 is 91.5, plus 0.5 and floored is 92. The cap on
    // the input keeps the product finite, and the test below keeps it within int range before the
    // conversion.
    const double price = std::floor(std::trunc(qMin(seconds, 2.0e9)) * 1.5 + 0.5);
    return price >= 2147483647.0 ? 2147483647 : int(price);
}

int ZTUser::getAge(const QDateTime& dob)
{
    if (!dob.isValid())
        return 0;
    // The time lived is read as a date counted from 1970: about twenty and a half years land in
    // 1990, giving 20. A birth date in the future gives a negative age.
    const qint64 span = Clock::now() - dob.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(span, Qt::UTC).date().year() - 1970;
}

QString ZTUser::getSexAgeStr(bool sex, const QDateTime& dob)
{
    QString s = Str::getBase(sex ? QStringLiteral("Woman") : QStringLiteral("Man"));
    const int age = getAge(dob);
    // Leaves out ages that say nothing, including the 0 that results when importFromGAE found no
    // birth date and used the current time.
    if (age > 0 && age < 110)
        s += QStringLiteral(", ") + QString::number(age) + QLatin1Char(' ') + Str::getBase(QStringLiteral("years"));
    return s;
}

QString ZTUser::filterNick(const QString& nick)
{
    QString out;
    out.reserve(nick.size());
    for (QChar c : nick) {
        if (allowedNickChar(c.unicode()))
            out.append(c);
    }
    // A nick made up only of refused characters would be blank, so it gets the placeholder.
    return out.isEmpty() ? UNKNOWN_NICK : out;
}

bool ZTUser::isDefaultAvatar(const QString& url)
{
    if (url.isEmpty())
        return true;
    const QUrl u(url);
    const QUrl site(AppSettings::get().platformSite);
    // Host and path are compared separately, so a different scheme or query still matches.
    if (u.host() == site.host()
        && (u.path().endsWith(QLatin1String("/templates/skin/maxone/images/avatar_female_100x100.png"))
            || u.path().endsWith(QLatin1String("/templates/skin/maxone/images/avatar_male_100x100.png"))))
        return true;
    if (url == QLatin1String("https://lh3.googleusercontent.com/-XdUIqdMkCWA/AAAAAAAAAAI/AAAAAAAAAAA/4252rscbv5M/photo.jpg"))
        return true;
    return u.host() == QLatin1String("graph.facebook.com");
}

QString ZTUser::nick() const
{
    if (isGuest()) {
        // A guest's name is built from its id and ignores the stored nick: "g12" gives the number
        // 12, and an empty id gives 0.
        const QString num = m_id.isEmpty() ? QStringLiteral("0") : m_id.mid(1);
        return Str::getBase(QStringLiteral("guest")) + QLatin1Char(' ') + num;
    }
    // The placeholder is stored on first read, without a change signal.
    if (m_nick.isEmpty())
        const_cast<ZTUser*>(this)->m_nick = UNKNOWN_NICK;
    return m_nick;
}

void ZTUser::setNick(const QString& nick)
{
    // Filtered before comparing, so a nick that differs only in refused characters changes nothing
    // and sends no signal.
    const QString v = filterNick(nick);
    if (v == m_nick)
        return;
    m_nick = v;
    emit nickChanged();
}

bool ZTUser::online() const
{
    // Invisibility wins over everything, even for the own user, who otherwise counts as online
    // whatever the server state says.
    if (m_pro_invisibility)
        return false;
    return ServerState::instance()->isOnline(m_id) || (!m_id.isEmpty() && m_id == ownId());
}

void ZTUser::setOnline(bool on)
{
    // Compares what online() reports before and after, not the flag. Setting an invisible user
    // online therefore stores the state but sends no signal.
    const bool was = online();
    ServerState::instance()->setUserOnline(m_id, on);
    if (was != online())
        emit onlineChanged();
}

void ZTUser::setCity(int city)
{
    if (m_city == city)
        return;
    m_city = city;
    emit cityChanged();
}

void ZTUser::setFame(int fame)
{
    if (m_fame == fame)
        return;
    m_fame = fame;
    // The icon follows the fame and is set before the signal, so listeners see the two in step.
    if (AppContext* app = AppContext::get(); app && app->fameTable)
        setIcon(app->fameTable->getIconByFame(fame));
    emit fameChanged();
}

double ZTUser::bonus_reputation() const
{
    if (m_appendPresents.isEmpty() || !presentRepBonus)
        return m_bonusReputation;
    double sum = 0;
    for (const QVariant& p : m_appendPresents)
        sum += presentRepBonus(p.toMap());
    // The larger of the stored bonus and the presents' sum counts: with 5 stored and presents
    // worth 2 and 4, the result is 6.
    return qMax(m_bonusReputation, sum);
}

void ZTUser::setBonus_reputation(double value)
{
    if (m_bonusReputation == value)
        return;
    m_bonusReputation = value;
    emit bonus_reputationChanged();
}

void ZTUser::setBanTime(double seconds)
{
    // NaN would fail every comparison below, so it is turned into no ban along with negative
    // values.
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    // The ticker starts only when a ban begins; a new length for a running ban keeps the same
    // ticker.
    if (m_banTime <= 0 && seconds > 0 && !m_banTicker)
        m_banTicker = Timers::every(1000, this, &ZTUser::banTick);
    if (seconds <= 0)
        Timers::cancel(m_banTicker);
    if (m_banTime == seconds)
        return;
    m_banTime = seconds;
    emit banTimeChanged();
}

void ZTUser::banTick()
{
    double v = m_banTime - 1;
    // The own countdown stops at 10 and stays there: 10 becomes 9 and is set back, with no signal.
    // The ticker goes on until setBanTime gets 0. For another user 1 becomes 0 and the ticker
    // ends.
    if (isOwnRecord() && v < 10) {
        v = 10;
    } else if (v <= 0) {
        v = 0;
        Timers::cancel(m_banTicker);
    }
    if (v != m_banTime) {
        m_banTime = v;
        emit banTimeChanged();
    }
}

bool ZTUser::superadmin() const { return !m_id.isEmpty() && AppSettings::get().superAdminIds.contains(m_id); }

bool ZTUser::admin() const
{
    if (superadmin())
        return true;
    AppContext* app = AppContext::get();
    // The user whose id the configuration names as the instance also counts as an admin.
    return app && !m_id.isEmpty() && m_id == app->config->instId();
}

void ZTUser::importFromFMS(const QVariantMap& o, bool full)
{
    // The table's order matters: the id comes first because the friend, presence and profile steps
    // use it, and legionId is written before the legion step reads it. Steps marked as full-only
    // are skipped for a partial object.
    for (const Field& f : kFields) {
        if (f.fms == Fms::None)
            continue;
        const QString key = f.fmsKey ? QString::fromLatin1(f.fmsKey) : QString();
        const bool has = !key.isEmpty() && o.contains(key);
        const QVariant v = has ? o.value(key) : QVariant();
        const QByteArray prop(f.property);
        switch (f.fms) {
        case Fms::Always:
            // Written even without the key, so an object that lacks "money" resets the coins to 0.
            writeProperty(this, f.property, v);
            break;
        case Fms::WhenPresent:
            if (has)
                writeProperty(this, f.property, v);
            break;
        case Fms::FullAlways:
            if (full)
                writeProperty(this, f.property, v);
            break;
        case Fms::FullNonEmpty:
            // An empty description does not erase the one already held.
            if (full && has && !v.toString().isEmpty())
                writeProperty(this, f.property, v);
            break;
        case Fms::Code:
            if (prop == "id") {
                // A record's id never changes once it is set (the pool files records by id),
                // except the own one: the chat server's log-in says who the user is now.
                if (m_id.isEmpty() || (isOwnRecord() && has && v.typeId() == QMetaType::QString))
                    setId(v.toString());
            } else if (prop == "isFriend") {
                AppContext* app = AppContext::get();
                // Taken from the own user's friend list, not from the message.
                setIsFriend(app && app->me && app->me->friends_uids().contains(m_id));
            } else if (prop == "isFullInfo") {
                // Chat-server objects bring no nick or other profile data, so a record not yet
                // full asks the directory for them.
                if (!m_isFullInfo)
                    loadProfile();
            } else if (prop == "online") {
                // Anything but a real boolean true, including a missing key, counts as offline.
                setOnline(v.typeId() == QMetaType::Bool && v.toBool());
            } else if (prop == "fame") {
                setFame(v.toInt());
            } else if (prop == "pets") {
                if (has) {
                    QVariantMap pets;
                    // The server may send the pets as a map or as a list; either way each pet's
                    // own "id" becomes the key.
                    const QVariantList list = v.typeId() == QMetaType::QVariantMap ? v.toMap().values() : v.toList();
                    for (const QVariant& p : list) {
                        const QVariantMap pm = p.toMap();
                        const QString petId = pm.value(QStringLiteral("id")).toString();
                        if (!petFromFMS || petId.isEmpty())
                            continue;
                        if (QObject* record = petFromFMS(pm, this))
                            pets.insert(petId, QVariant::fromValue(record));
                    }
                    // An empty set is applied too and clears the pets, while a message without the
                    // key leaves them.
                    replacePets(pets);
                }
            } else if (prop == "banTime") {
                bool ok = false;
                const double d = v.toDouble(&ok);
                // A missing or non-numeric time leaves a running countdown alone.
                if (has && ok && std::isfinite(d))
                    setBanTime(d);
            } else if (prop == "appendPresents") {
                if (has) {
                    // Cleared because the presents now supply the bonus; an old stored value could
                    // otherwise win in bonus_reputation(), which takes the larger.
                    setBonus_reputation(0);
                    setAppendPresents(v.toMap());
                } else if (o.contains(QStringLiteral("bonus_reputation"))) {
                    setBonus_reputation(o.value(QStringLiteral("bonus_reputation")).toDouble());
                }
            } else if (prop == "subCams") {
                // Guest cameras: only their owners' records are made; nothing keeps them.
                if (full && has) {
                    const QVariant c = v;
                    const QVariantList items = c.typeId() == QMetaType::QVariantMap ? c.toMap().values() : c.toList();
                    for (const QVariant& b : items) {
                        const QString owner = b.toMap().value(QStringLiteral("ownerId")).toString();
                        if (!owner.isEmpty())
                            PoolUsers::getUserById(owner);
                    }
                }
            } else if (prop == "game") {
                // Without a game in a full object, this clears the current one.
                if (full)
                    addGameFromFMS(v);
            } else if (prop == "legion") {
                // No legion id means no legion, whatever the message holds. Otherwise the
                // message's legion serves only as a sign to look it up by id; when it is absent,
                // the current legion stays.
                if (m_legionId.isEmpty())
                    setLegion(nullptr);
                else if (has && isTrue(v))
                    setLegion(legionFromGAE ? legionFromGAE(m_legionId) : nullptr);
            }
            break;
        case Fms::None:
            break;
        }
    }
}

void ZTUser::importFromGAE(const QVariantMap& record)
{
    // An empty record must not mark the user as full, or the directory would not be asked again.
    if (record.isEmpty())
        return;
    // Stands in for a missing birth date and gives an age of 0; a date in the record replaces it
    // in the loop.
    setDob(QDateTime::fromMSecsSinceEpoch(Clock::now(), Qt::UTC));
    const auto& index = gaeIndex();
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        const Field* f = index.value(it.key());
        // Keys outside the table are passed over, so the directory can send more than is known
        // here.
        if (!f)
            continue;
        const QByteArray prop(f->property);
        if (prop == "id")
            continue; // the pool's id of the record stays
        // Goes through its setter so that the icon is updated as well.
        if (prop == "fame")
            setFame(it.value().toInt());
        else if (prop == "dob")
            setDob(QDateTime::fromMSecsSinceEpoch(qint64(it.value().toDouble()), Qt::UTC));
        else
            writeProperty(this, f->property, it.value());
    }
    // Only the presence of these two keys counts, not their values.
    setTimeTableExist(record.contains(QStringLiteral("tt")));
    setPaidServicesExist(record.contains(QStringLiteral("ps")));
    if (record.contains(QStringLiteral("socialLinks"))) {
        QJsonParseError err{};
        // The links arrive as JSON text inside a string. Text that does not parse to an object is
        // ignored, and the rest of the import goes on.
        const QJsonDocument doc = QJsonDocument::fromJson(record.value(QStringLiteral("socialLinks")).toString().toUtf8(),
                                                          &err);
        if (err.error == QJsonParseError::NoError && doc.isObject())
            if (socialLinksReceived)
                socialLinksReceived(m_id, doc.object().toVariantMap());
    }
    if (record.contains(QStringLiteral("mc"))) {
        const QVariantList mc = record.value(QStringLiteral("mc")).toList();
        if (mc.size() >= 3) {
            // The new object is set before the old one is released, and the release waits for the
            // event loop, so views have time to let go.
            auto* info = new MCInfo(mc.at(0).toInt(), mc.at(1).toString(),
                                    QDateTime::fromMSecsSinceEpoch(qint64(mc.at(2).toDouble()), Qt::UTC), this);
            MCInfo* old = m_mcInfo;
            setMcInfo(info);
            if (old)
                old->deleteLater();
        }
    }
    // Must follow the loop, which reads the expiry date. Invisibility then depends on the result:
    // without PRO it is switched off whatever the record says.
    setIsPro(m_pro_expires > double(TimeUtils::serverTime()));
    if (m_isPro)
        setPro_invisibility(record.value(QStringLiteral("pro_invisibility")).toBool());
    else
        setPro_invisibility(false);
    // Needs the nick from the loop. After this the avatar may hold a nick instead of an address.
    if (isDefaultAvatar(m_avatar))
        setAvatar(nick());
    // Runs once invisibility is settled: online() is false for an invisible user, and that is what
    // gets stored.
    setOnline(online());
    // Set last, because from here on the loader answers requests for this user at once from the
    // pool.
    setIsFullInfo(true);
}

void ZTUser::loadProfile()
{
    // The answer may come after this record is gone, hence the guarded pointer.
    QPointer<ZTUser> self(this);
    UserLoaderGAE::load(m_id, [self](ZTUser* u) {
        // When this is the pool's own record, the import has already filled it. Only a separate
        // object needs the nick and sex copied over.
        if (!self || !u || u == self)
            return;
        self->setNick(u->nick());
        self->setSex(u->sex());
    });
}

void ZTUser::loadAchievements(std::function<void()> onLoaded)
{
    QPointer<ZTUser> self(this);
    QVariantMap vars{{QStringLiteral("uid"), m_id}};
    if (AppContext* app = AppContext::get())
        vars.insert(QStringLiteral("inst"), app->config->instId());
    JSONAPI::POST(
        QStringLiteral("get_user_actions"),
        [self, onLoaded](const QVariant& reply) {
        // The callback is not run when the record is gone or the reply is invalid, so callers
        // cannot count on hearing back.
        if (!self || !reply.isValid())
            return;
        AchievementModel* old = self->m_achievements;
        self->setAchievements(new AchievementModel(reply.toMap(), self));
        if (old)
            old->deleteLater();
        if (onLoaded)
            onLoaded();
        },
        vars);
}

void ZTUser::replacePets(const QVariantMap& pets)
{
    const QVariantMap old = m_pets;
    // Emptied first, so that views bound to the map let go of the old records.
    m_pets.clear();
    emit petsChanged();
    m_pets = pets;
    emit petsChanged();
    for (const QVariant& v : old) {
        QObject* record = v.value<QObject*>();
        bool kept = false;
        // A record present in both maps survives. Going from pets A and B to B and C releases only
        // A.
        for (const QVariant& n : pets)
            kept = kept || n.value<QObject*>() == record;
        if (record && !kept)
            record->deleteLater();
    }
}

void ZTUser::updatePet(const QVariantMap& pet)
{
    const QString id = pet.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return;
    if (QObject* record = m_pets.value(id).value<QObject*>()) {
        // A known pet is updated in place by method name, as the record is held as a plain
        // QObject. Views keep the same object, and petsChanged is not sent.
        QMetaObject::invokeMethod(record, "importFromFMS", Q_ARG(QVariantMap, pet));
        return;
    }
    if (!petFromFMS)
        return;
    QObject* record = petFromFMS(pet, this);
    if (!record)
        return;
    QVariantMap pets = m_pets;
    // The new map still holds the old records, so replacePets releases none of them.
    pets.insert(id, QVariant::fromValue(record));
    replacePets(pets);
}

void ZTUser::removePet(const QString& petId)
{
    if (!m_pets.contains(petId))
        return;
    QVariantMap pets = m_pets;
    pets.remove(petId);
    // replacePets also releases the removed record, so nothing more has to be deleted here.
    replacePets(pets);
}

void ZTUser::setStatePet(const QString& petId, int state)
{
    if (QObject* record = m_pets.value(petId).value<QObject*>())
        QMetaObject::invokeMethod(record, "setState", Q_ARG(int, state));
}

void ZTUser::appendPresent(const QVariantMap& present)
{
    // Keyed by id, so sending the same present again replaces it and its bonus is not counted
    // twice.
    m_appendPresents.insert(present.value(QStringLiteral("id")).toString(), present);
    emit appendPresentsChanged();
    // The bonus is computed from the presents, so it changes with them although its own field was
    // not written.
    emit bonus_reputationChanged();
}

void ZTUser::unAppendPresent(const QString& presentId)
{
    // An unknown id changes nothing and sends no signals.
    if (m_appendPresents.remove(presentId)) {
        emit appendPresentsChanged();
        emit bonus_reputationChanged();
    }
}

void ZTUser::addGameFromFMS(const QVariant& game)
{
    QObject* old = m_game;
    QObject* record = nullptr;
    if (game.isValid() && !game.isNull() && gameFromFMS) {
        record = gameFromFMS(game.toMap());
        // The user becomes the owner, so the game is deleted along with the record.
        if (record)
            record->setParent(this);
    }
    setGame(record);
    // Views bound to the old record let go of it at the change; it goes after this turn.
    if (old && old != record)
        old->deleteLater();
}

quint32 LockTypes::getColor(int lockType)
{
    if (lockType == LockType::INVITES)
        return 0xDB524B;
    if (lockType == LockType::FRIENDS)
        return 0x3E8ACC;
    // Any other lock type is shown as public, matching stateOf().
    return 0x444444;
}

QString LockTypes::stateOf(int lockType)
{
    if (lockType == LockType::INVITES)
        return QStringLiteral("invites");
    if (lockType == LockType::FRIENDS)
        return QStringLiteral("friends");
    return QStringLiteral("public");
}

bool refusesWriter(const ZTUser* addressee, int writerFameLevel)
{
    // Only a PRO user can refuse writers. The limit is inclusive: an ignore level of 5 refuses a
    // writer at level 5 and admits one at 6. Without an addressee nothing is refused.
    return addressee && addressee->isPro() && addressee->ignore_level() >= writerFameLevel;
}
