/*
 * Turns the server's session calls into changes of the shared application state and into signals
 * for the features. init() brings settings, clock, roles and tables; logIn() fills the own record
 * and the session id, then fetches the idols and friends from the cloud. The other callbacks
 * mostly end the session, switch the application's state or ask for a page. Code that needs the
 * application context fetches it anew, also inside the delayed replies, and does nothing when
 * there is none.
 */
#include "translator/zttranslatorclient.h"

#include "app/lang/langtable.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "core/roomnavigator.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "platform/storage/localstore.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/smallutils.h"

// Static, so the mark outlives a single client object and holds for every later init until reset()
// clears it.
bool ZTTranslatorClient::broadcastIdUsed = false;

void ZTTranslatorClient::reset() { broadcastIdUsed = false; }

ZT_STATIC_RESET(ZTTranslatorClient::reset)

namespace {
AppContext* app() { return AppContext::get(); }

// Works on its own copy of the map. logIn() uses it to keep the user's own id out of the user's
// idols and friends.
QVariantMap withoutKey(QVariantMap m, const QString& key)
{
    m.remove(key);
    return m;
}

// Brings both reply forms to one map keyed by id: the list ["7", "9"] becomes {"7": true, "9":
// true}, and a repeated id folds into one entry. A reply that is neither a list nor a map gives an
// empty map.
QVariantMap idsOf(const QVariant& v)
{
    // The cloud lists ids as the keys of an object; a list of ids is taken as well.
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantMap m;
        for (const QVariant& id : v.toList())
            m.insert(id.toString(), true);
        return m;
    }
    return v.toMap();
}

// The own city and country from the geo-location service, then told to the cloud.
void locateOwnUser()
{
    JSONAPI::load(
        AppSettings::get().geoService,
        [](const QVariant& reply) {
        AppContext* a = app();
        if (!a)
            return;
        const QVariantMap r = reply.toMap();
        const QString iso = r.value(QStringLiteral("country")).toMap().value(QStringLiteral("iso_code")).toString();
        // An unknown or missing country code leaves the country as it was.
        if (CountryTable::country2iso().contains(iso))
            a->me->setCountry(CountryTable::country2iso().value(iso));
        const QVariantMap city = r.value(QStringLiteral("city")).toMap();
        if (!city.isEmpty()) {
            const QVariantMap names = city.value(QStringLiteral("names")).toMap();
            const QString lang = PreloaderConfig::LANG();
            // The name in the client's language is preferred, with the English one as the
            // fallback.
            a->me->setCityName(names.contains(lang) ? names.value(lang).toString()
                                                    : names.value(QStringLiteral("en")).toString());
            // A missing geoname_id turns into 0, the value logIn() takes as "no city yet".
            a->me->setCity(city.value(QStringLiteral("geoname_id")).toInt());
        }
        // Sent even when the reply held no city or country; the user's current values go out then.
        JSONAPI::GET(QStringLiteral("save_geoinfo"), {},
                     {{QStringLiteral("city"), a->me->city()},
                      {QStringLiteral("country"), a->me->country()},
                      {QStringLiteral("inst"), a->config->instId()},
                      {QStringLiteral("sid"), a->config->sessionId()}});
        },
        QStringLiteral("GET"));
}
} // namespace

ZTTranslatorClient::ZTTranslatorClient(QObject* parent)
    : QObject(parent)
{}

// Settings, clock, roles and tables are applied before the version is compared, so they take
// effect even for a client that then ends in the version error. The launch room is entered last,
// when these are in place.
void ZTTranslatorClient::init(const QVariant& fameTable, const QVariant& version, const QVariant& presentPrices,
                              const QVariant& pageUrl, const QVariant& queenId, const QVariant& kingId,
                              const QVariant& moderators, const QVariant& effects, const QVariant& serverTime,
                              const QVariant& settings)
{
    AppContext* a = app();
    if (!a)
        return;
    ServerState* state = ServerState::instance();
    if (settings.isValid() && !settings.isNull()) {
        const QVariantMap s = settings.toMap();
        // Only what the server sent: a missing delay keeps its value.
        if (s.contains(QStringLiteral("delayGeneral")))
            state->setDelayGeneral(s.value(QStringLiteral("delayGeneral")).toInt());
        if (s.contains(QStringLiteral("delayPrivate")))
            state->setDelayPrivate(s.value(QStringLiteral("delayPrivate")).toInt());
        if (s.contains(QStringLiteral("totalOnlineUsers")))
            state->setTotalOnlineUsers(s.value(QStringLiteral("totalOnlineUsers")).toInt());
        if (s.contains(QStringLiteral("rsa")))
            a->config->setRSA_ANDROID_KEY(s.value(QStringLiteral("rsa")).toString());
        if (s.contains(QStringLiteral("onlineUsers")))
            state->setOnlineUsers(s.value(QStringLiteral("onlineUsers")).toMap());
        // Only a true flag acts here: a false or missing one does not switch a running event off.
        if (s.value(QStringLiteral("doubleCoinsEvent")).toBool())
            state->setDoubleCoins(true);
        if (s.value(QStringLiteral("doubleFameEvent")).toBool())
            state->setDoubleFame(true);
        emit settingsReceived(s);
    }
    // A time no clock can hold (2^63, an infinity) leaves the clock as it was.
    const double serverMs = serverTime.toDouble();
    // The range is checked before the cast, because converting a double that does not fit into
    // qint64 is undefined. NaN fails both comparisons and is skipped too.
    if (serverMs >= 0 && serverMs <= NumberUtils::MAX_EXACT)
        state->setServerTime(qint64(serverMs));
    updateInitData(queenId, kingId, moderators);
    a->fameTable->importFromFMS(fameTable.toList());
    emit tablesReceived(fameTable.toList(), presentPrices.toMap(), effects.toMap());
    // Called by name through Qt's meta-object system, so the concrete class of the api need not be
    // known here.
    if (a->api)
        QMetaObject::invokeMethod(a->api, "init");
    // The versions must be equal: a newer server version leads to the error state just like an
    // older one. A version that is missing counts as 0.
    if (version.toInt() == a->config->version) {
        a->config->pageURL = pageUrl.toString();
        const LaunchParams& params = a->config->launchParams();
        if (!broadcastIdUsed && params.has(QStringLiteral("broadcast_id"))) {
            broadcastIdUsed = true; // later inits do not enter it again
            const QString room = params.value(QStringLiteral("broadcast_id"));
            // The own room is not entered this way, but the parameter still counts as used.
            if (room != a->me->id())
                RoomNavigator::play(room);
        }
    } else {
        a->setErrorVersionState();
    }
}

// The two unnamed arguments are not used, but they hold the places the server fills. The signals
// mark fixed points on the way, and their order matters: each listener may rely on what was set
// before its signal.
void ZTTranslatorClient::logIn(const QVariant& user, const QVariant&, const QVariant&, const QVariant& compUid)
{
    AppContext* a = app();
    if (!a)
        return;
    if (a->currentState() != QLatin1String("normal"))
        a->setCurrentState(QStringLiteral("normal"));
    const QVariantMap u = user.toMap();
    ZTUserMe* me = a->me;
    // Comes first because the rest depends on the filled record: isGuest() chooses the branch
    // below, and id() goes into the cloud requests.
    me->importFromFMS(u);
    emit ownRecordFilled();
    // Set before sessionStarted, so that listeners find the new id. The connect arguments also
    // read it from the config, so the next reconnect carries it.
    a->config->setSessionId(u.value(QStringLiteral("sessionId")).toString());
    emit sessionStarted();

    const QString comp = compUid.toString();
    // Written to storage only when it differs. The value in memory changes first, so a failed
    // write costs only the stored copy: it is noted as the last error and the log-in goes on.
    if (comp != a->config->compUID) {
        a->config->compUID = comp;
        QString error;
        if (!LocalStore::get(QStringLiteral("zt/") + a->config->instId())->setValue(QStringLiteral("k"), comp, &error))
            AppContext::setLastError(QStringLiteral("ZTTranslatorClient.logIn: ") + error);
    }

    // A guest asks the cloud for nothing; the empty lists also clear what an earlier user may have
    // left.
    if (me->isGuest()) {
        me->setIdols({});
        me->setFriends_uids({});
    } else {
        const QString ownId = me->id();
        const QString inst = a->config->instId();
        // The place is looked up only after the own record has been loaded and still shows city 0,
        // so a known city is not overwritten.
        UserLoaderGAE::load(ownId, [](ZTUser*) {
            AppContext* a = app();
            if (a && a->me->city() == 0)
                locateOwnUser();
        });
        emit registeredLoggedIn();
        // The replies may come after this object is deleted. The lists are still stored as long as
        // the application context exists; only the friendsLoaded signal is dropped.
        QPointer<ZTTranslatorClient> self(this);
        JSONAPI::GET(
            QStringLiteral("get_idols"),
            [self, ownId, inst](const QVariant& reply) {
            AppContext* a = app();
            if (!a)
                return;
            a->me->setIdols(withoutKey(idsOf(reply), ownId));
            // Friends are requested from within the idols' reply, so friendsLoaded means that both
            // lists are in. Both requests use the id and instance captured at log-in, even if the
            // user has changed since.
            JSONAPI::POST(
                QStringLiteral("get_friends"),
                [self, ownId](const QVariant& reply) {
                if (AppContext* a = app()) {
                    a->me->setFriends_uids(withoutKey(idsOf(reply), ownId));
                    if (self)
                        emit self->friendsLoaded();
                }
                },
                {{QStringLiteral("uid"), ownId}, {QStringLiteral("inst"), inst}});
            },
            {{QStringLiteral("uid"), ownId}, {QStringLiteral("inst"), inst}});
        emit idolsRequested();
    }
    emit loggedIn();
}

void ZTTranslatorClient::onLogIn(const QVariant& code)
{
    if (AppContext* a = app())
        a->onLogIn(code.toInt());
}

// Also used by init(). The map is built from scratch on each call, so a moderator missing from the
// new list is not carried over in it; a value that is not a number becomes 0.
void ZTTranslatorClient::updateInitData(const QVariant& queenId, const QVariant& kingId, const QVariant& moderators)
{
    QMap<QString, int> mods;
    const QVariantMap m = moderators.toMap();
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        mods.insert(it.key(), it.value().toInt());
    ServerState::instance()->setRoles(queenId.toString(), kingId.toString(), mods);
}

// Does nothing, yet stays invokable so that the server's call finds a method.
void ZTTranslatorClient::close() {}

void ZTTranslatorClient::noSeats()
{
    if (AppContext* a = app()) {
        a->stopSession();
        a->setSelectState();
    }
}

// Does not stop the session, unlike blockClient() and setPenalty(). ZTTranslator also calls it
// directly when a connect is rejected with "ban".
void ZTTranslatorClient::banClient()
{
    if (AppContext* a = app())
        a->setBanClient();
}

void ZTTranslatorClient::blockClient()
{
    if (AppContext* a = app()) {
        a->stopSession();
        a->setBlockClient();
    }
}

// The argument is ignored: any penalty stops the session, shows the ban state and then asks for
// the penalty page.
void ZTTranslatorClient::setPenalty(const QVariant&)
{
    if (AppContext* a = app()) {
        a->stopSession();
        a->setBanClient();
        emit penaltyPageRequested();
    }
}

void ZTTranslatorClient::onRedirectURL(const QVariant& url) { emit urlPageRequested(url.toString()); }

void ZTTranslatorClient::closePWWindow(const QVariant&)
{
    AppContext* a = app();
    // Only the service's own page has a payment window of its own, and only its English one.
    if (a && a->api && Str::isEN() && a->api->inherits("ZTApiProxyAP"))
        QMetaObject::invokeMethod(a->api, "closePaymentDialog");
}

QVariant ZTTranslatorClient::onBWCheck(const QVariantList&) { return 0; }

// Can only switch HD on: a first argument of 701 does, while 700, a lower value or an empty list
// leaves the setting as it is.
void ZTTranslatorClient::onBWDone(const QVariantList& args)
{
    AppContext* a = app();
    if (a && !args.isEmpty() && args.first().toDouble() > 700)
        a->config->setIsHD(true);
}

void ZTTranslatorClient::onMetaData(const QVariant&) {}

void ZTTranslatorClient::onCuePoint(const QVariant&) {}
