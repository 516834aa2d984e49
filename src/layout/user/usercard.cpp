/*
 * Drives the card of actions one user can take on another. A static table describes the controls;
 * available() decides which of them apply to the current user, rows() lists the ones shown as
 * rows, and act() is the entry for a press, which run() then carries out by key. Other screens are
 * reached through the replaceable functions of UserCardHooks, the server through call() and
 * JSONAPI. State shared with the rest of the program, such as invites and idols, lives in the
 * logged-in user's object, whose change signals refresh the rows. Give the card its user before
 * the first showing, because the details are loaded once, at that moment.
 */
#include "layout/user/usercard.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/user/profiles.h"
#include "layout/user/sociallinks.h"
#include "payment/payment.h"
#include "payment/recutils.h"
#include "platform/clock/clock.h"
#include "translator/zttranslator.h"
#include "user/mcinfo.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

namespace {

// Fills the hooks with functions that do nothing, so callers need no check for an empty one.
// hasTarget answers false here, which hides the controls that name a target until a real function
// is installed.
UserCardHooks defaults()
{
    UserCardHooks h;
    h.open = [](const QString&, const QVariantMap&) -> QObject* { return nullptr; };
    h.hasTarget = [](const QString&) { return false; };
    h.askFriendship = [](ZTUser*) {};
    h.removeFriend = [](ZTUser*) {};
    h.play = [](const QString&) {};
    h.setToUser = [](ZTUser*) {};
    h.isModerator = [] { return false; };
    h.showTips = [](ZTUser*) {};
    h.showTVServices = [](ZTUser*) {};
    h.showIdols = [](const QString&) {};
    h.showFans = [](ZTUser*) {};
    return h;
}

ZTUserMe* me()
{
    AppContext* a = AppContext::get();
    return a ? a->me : nullptr;
}

// A missing logged-in user counts as a guest, so gated controls prompt rather than act.
bool guest()
{
    ZTUserMe* m = me();
    return !m || m->isGuest();
}

// Sends a server call with the id as its one argument. An empty done is replaced by a function
// that ignores the reply. Without an AppContext nothing is sent and done is not called, so callers
// must not rely on it for clean-up.
void call(const QString& name, const QString& id, std::function<void(const QVariant&)> done = {})
{
    if (AppContext* a = AppContext::get())
        a->call(name, done ? std::move(done) : [](const QVariant&) {}, {id});
}

void hideAll()
{
    if (AppContext* a = AppContext::get(); a && a->popuper)
        a->popuper->hideAll();
}

// Stored as a plain QObject*, whatever the object's own class, so the receiver reads the same type
// for a user and for a legion.
QVariant obj(QObject* o) { return QVariant::fromValue(o); }

} // namespace

// Built on first use and returned by reference, so assigning to a member replaces that hook for
// later callers.
UserCardHooks& UserCardHooks::get()
{
    static UserCardHooks h = defaults();
    return h;
}

void UserCardHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(UserCardHooks::reset)
ZT_REGISTER_HOOK_TABLE(UserCardHooks, UserCardHooks::get(), defaults())

const QList<PopUpUserActions::Control>& PopUpUserActions::controls()
{
    // The rows in the card's order, then the other controls.
    static const QList<Control> c = {
        {"present", true, true, Over, "PopUpPresent", "card_present", "\ue81b"},
        {"cancelInvite", true, false, HidesAll, nullptr, "card_cancel_invite", "\ue807"},
        {"invite", true, false, HidesAll, nullptr, "card_invite", "\ue813"},
        {"effects", true, true, Over, "PopUpEffects", "card_effects", "\ue80c"},
        {"askFriend", true, true, ClosesAfter, nullptr, "card_ask_friend", "\ue811"},
        {"endFriend", true, true, Over, nullptr, "card_end_friend", "\ue800"},
        {"shows", true, false, Over, "PopUpTimeTable", "card_shows", "\ue80e"},
        {"legionOut", true, false, Over, nullptr, "card_legion_out", "\ue800"},
        {"legionInvite", true, false, Stays, nullptr, "card_legion_invite", "\ue82a"},
        {"letter", true, true, Over, "PopUpLetterWrite", "card_letter", "\ue81c"},
        {"punish", true, true, Over, "ZTPopUpPenalty", "card_punish", "\ue80a"},
        {"tips", true, true, Over, "PopUpSendTips", "card_tips", "\ue823"},
        {"ban", true, true, ClosesFirst, "PopupBan", "card_ban", "\ue80d"},
        {"services", true, true, Over, "PopUpTVServices", "card_services", "\ue810"},
        {"moder", true, false, Over, "PopupModerActions", "card_moder", "\ue802"},
        {"buyCoins", true, true, ClosesFirst, nullptr, "card_buy_coins", "\ue823"},
        {"news", true, false, ClosesFirst, "PopUpUserNews", "card_news", "\ue840"},
        {"info", false, false, Over, "PopUpUserInfo", nullptr, nullptr},
        {"legion", false, true, Over, nullptr, nullptr, nullptr},
        {"descr", false, false, Over, "PopUpBroadcastDescription", nullptr, nullptr},
        {"cityGame", false, false, Stays, nullptr, nullptr, nullptr},
        // The guest gate of praise and complaint is the giving's own.
        {"complain", false, false, Stays, nullptr, nullptr, nullptr},
        {"rep", false, false, Over, "PopUpUserReputationInfo", nullptr, nullptr},
        {"praise", false, false, Stays, nullptr, nullptr, nullptr},
        {"room", false, false, ClosesFirst, nullptr, "card_room", nullptr},
        {"room2", false, false, ClosesFirst, nullptr, "card_room2", nullptr},
        {"chat", false, true, ClosesFirst, nullptr, "card_chat", nullptr},
        {"fan", false, true, Stays, nullptr, nullptr, nullptr},
        {"bail", false, true, ClosesFirst, "PopUpUnban", "card_bail", nullptr},
    };
    // The list is built once and stays constant, so the pointers given out by control() remain
    // valid for the whole run. The order of its entries is also the order of the rows on the card.
    return c;
}

// Gives null for a key that is not in the table; act() and offers() take that as "not available".
const PopUpUserActions::Control* PopUpUserActions::control(const QString& key)
{
    for (const Control& c : controls())
        if (key == QLatin1String(c.key))
            return &c;
    return nullptr;
}

PopUpUserActions::PopUpUserActions(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(0, 0, 0, 0);
    // The server is asked at the first showing and not in the constructor, since the user is set
    // in between.
    connect(this, &ZTPopup::shownChanged, this, [this] {
        if (isShown() && !m_initialized)
            initialize();
    });
    // These three lists belong to the logged-in user, not to the one on the card, so they are
    // connected once here and are not part of m_watch.
    if (ZTUserMe* m = me()) {
        connect(m, &ZTUserMe::invitesChanged, this, &PopUpUserActions::rowsChanged);
        connect(m, &ZTUser::friends_uidsChanged, this, &PopUpUserActions::rowsChanged);
        connect(m, &ZTUserMe::idolsChanged, this, &PopUpUserActions::rowsChanged);
    }
}

QObject* PopUpUserActions::userObject() const { return m_user.data(); }

void PopUpUserActions::setUser(ZTUser* user) { setUserObject(user); }

// Anything that is not a ZTUser casts to null and clears the card. The connections to the previous
// user are dropped through m_watch; otherwise changes of a user no longer displayed would go on
// refreshing the card.
void PopUpUserActions::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    for (const auto& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_user = u;
    if (u) {
        for (auto sig : {&ZTUser::legionChanged, &ZTUser::legionIdChanged, &ZTUser::starsChanged,
                         &ZTUser::myrecsChanged, &ZTUser::fansChanged, &ZTUser::mcInfoChanged, &ZTUser::descrChanged})
            m_watch << connect(u, sig, this, &PopUpUserActions::userFieldsChanged);
        // The legion rows depend on the legion id, so this signal refreshes the rows as well as
        // the fields. The bail control depends on the ban id in the same way.
        m_watch << connect(u, &ZTUser::legionIdChanged, this, &PopUpUserActions::rowsChanged);
        m_watch << connect(u, &ZTUser::banUserIdChanged, this, &PopUpUserActions::rowsChanged);
    }
    emit userChanged();
    emit userFieldsChanged();
    emit rowsChanged();
}

void PopUpUserActions::initialize()
{
    // Set before the check for a user, so the loading is tried at one showing only.
    m_initialized = true;
    if (!m_user)
        return;
    ZTUserMe* m = me();
    setIsIdol(m && m->idols().contains(m_user->id()));
    // Both answers can arrive after the user object is gone, so the callbacks hold a guarded
    // pointer and check it. They do not touch the card itself: the values go into the user, whose
    // signals update the view.
    const QPointer<ZTUser> u(m_user);
    call(QStringLiteral("getUser"), u->id(), [u](const QVariant& result) {
        const QVariantMap user = result.toMap().value(QStringLiteral("user")).toMap();
        if (u && !user.isEmpty())
            u->importFromFMS(user, true);
    });
    UserLoaderGAE::load(u->id(), [u](ZTUser* record) {
        // When the loader hands back the very object on the card, there is nothing to copy.
        if (!u || !record || record == u)
            return;
        u->setFans(record->fans());
        u->setDescr(record->descr());
    });
}

void PopUpUserActions::setIsIdol(bool on)
{
    if (m_isIdol == on)
        return;
    m_isIdol = on;
    emit isIdolChanged();
}

// Tells whether a control applies to the current user, without looking at guest status, which
// act() handles with a prompt. Without a user nothing is available, and run() relies on that when
// it uses m_user unchecked.
bool PopUpUserActions::available(const Control& c) const
{
    if (!m_user)
        return false;
    const UserCardHooks& h = UserCardHooks::get();
    if (c.target && !h.hasTarget(QString::fromLatin1(c.target)))
        return false;
    ZTUserMe* m = me();
    const QString id = m_user->id();
    const QString key = QString::fromLatin1(c.key);
    // Without a logged-in user these flags are all false, so invite and askFriend can still be
    // offered while their opposites cannot.
    const bool invited = m && m->invites().contains(id);
    const bool friends = m && m->friends_uids().contains(id);
    const bool legionOwner = m && m->isLegionOwner();
    if (key == QLatin1String("cancelInvite"))
        return invited;
    if (key == QLatin1String("invite"))
        return !invited;
    if (key == QLatin1String("askFriend"))
        return !friends;
    if (key == QLatin1String("endFriend"))
        return friends;
    // A legion's id is compared with the owner's own user id here, so an owner can remove members
    // of that legion only.
    if (key == QLatin1String("legionOut"))
        return legionOwner && m_user->legionId() == m->id();
    // Only a user who is in no legion can be invited, so this row and legionOut exclude each other
    // unless the owner's own id is empty.
    if (key == QLatin1String("legionInvite"))
        return legionOwner && m_user->legionId().isEmpty();
    if (key == QLatin1String("ban") || key == QLatin1String("moder"))
        return h.isModerator();
    if (key == QLatin1String("buyCoins")) {
        AppContext* a = AppContext::get();
        return a && a->config && a->config->isBillingSupported() && Payment::canBuyForOthers();
    }
    if (key == QLatin1String("bail"))
        return !m_user->banUserId().isEmpty();
    return true;
}

// Built anew at each call, so the titles follow the current translation and the list the current
// state. Entries that are not rows are skipped even when they are available.
QVariantList PopUpUserActions::rows() const
{
    QVariantList out;
    for (const Control& c : controls()) {
        if (!c.row || !available(c))
            continue;
        // The icons are non-ASCII characters and must be read as UTF-8; Latin-1 would turn one
        // icon into several characters.
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(c.key)},
                               {QStringLiteral("title"), Str::getBase(QString::fromLatin1(c.titleKey))},
                               {QStringLiteral("icon"), QString::fromUtf8(c.icon)}});
    }
    return out;
}

bool PopUpUserActions::offers(const QString& key) const
{
    const Control* c = control(key);
    return c && available(*c);
}

// Gives the rank alone when the user has no legion object, otherwise the rank together with the
// legion's title, read by property name because the legion is held as a plain QObject.
QString PopUpUserActions::legionDescrOf(const ZTUser* user)
{
    if (!user)
        return {};
    const QString rank = ZTUser::getStarTitle(user->stars(), user->id(), user->legionId());
    if (QObject* legion = user->legion())
        return Str::getBase(QStringLiteral("of_studio_p"), {rank, legion->property("title").toString()});
    return rank;
}

QString PopUpUserActions::cityLvlOf(const ZTUser* user)
{
    if (!user || !user->mcInfo())
        return {};
    // A level below 1 is shown as 1.
    return Str::getBase(QStringLiteral("city_lvl"), {qMax(1, user->mcInfo()->level)});
}

bool PopUpUserActions::isKingOrQueen(const ZTUser* user)
{
    // An empty id must be ruled out first, or it would equal a king or queen id that is itself
    // empty.
    if (!user || user->id().isEmpty())
        return false;
    const ServerState* s = ServerState::instance();
    return s && (user->id() == s->kingId() || user->id() == s->queenId());
}

QUrl PopUpUserActions::cityGameUrl(const ZTUser* user)
{
    if (!user || !user->mcInfo())
        return {};
    QUrl url(AppSettings::get().cityGameSite);
    url.setPath(url.path() + QStringLiteral("game"));
    url.setQuery(QStringLiteral("utm_source=kostip&utm_medium=promo&utm_campaign=brindlecourt"));
    // The ids are percent-encoded so that a slash or ampersand in them cannot be taken for a
    // separator. Instance "3" and user "a/b" give "servers/3/&user=a%2Fb". StrictMode takes the
    // text as already encoded.
    url.setFragment(QStringLiteral("servers/") + QString::fromLatin1(QUrl::toPercentEncoding(user->mcInfo()->instanceId))
                        + QStringLiteral("/&user=") + QString::fromLatin1(QUrl::toPercentEncoding(user->id())),
                    QUrl::StrictMode);
    return url;
}

QString PopUpUserActions::legionDescr() const { return legionDescrOf(m_user); }
QString PopUpUserActions::cityLvl() const { return cityLvlOf(m_user); }
bool PopUpUserActions::isKing() const { return isKingOrQueen(m_user); }

QString PopUpUserActions::recText() const
{
    return m_user ? Str::getBase(QStringLiteral("card_reputation"), {m_user->myrecs()}) : QString();
}

QString PopUpUserActions::fansText() const
{
    return m_user ? Str::getBase(QStringLiteral("card_fans"), {m_user->fans()}) : QString();
}

bool PopUpUserActions::canBail() const { return offers(QStringLiteral("bail")); }

// Returns true when the press was dealt with, which includes showing the guest prompt, and false
// for an unknown or unavailable control. Availability is checked again here because the state may
// have changed since the rows were built.
bool PopUpUserActions::act(const QString& key)
{
    const Control* c = control(key);
    if (!c || !available(*c))
        return false;
    // Comes before any hiding, so the card stays open when a guest is prompted.
    if (c->guestPrompt && guest()) {
        SharedPopups::guest();
        return true;
    }
    // An action may lead to this popup being destroyed, so the closing steps after run() are
    // reached only while it still exists. The control itself is in the static table and outlives
    // the card.
    const QPointer<PopUpUserActions> self(this);
    if (c->card == ClosesFirst)
        hide();
    run(*c);
    if (!self)
        return true;
    if (c->card == ClosesAfter)
        hide();
    else if (c->card == HidesAll)
        hideAll();
    return true;
}

void PopUpUserActions::openOver(const QString& className, const QVariantMap& fields)
{
    QVariantMap f = fields;
    // A caller's own "user" field takes precedence over the user on the card.
    if (!f.contains(QStringLiteral("user")))
        f.insert(QStringLiteral("user"), obj(m_user));
    UserCardHooks::get().open(className, f);
}

// Carries out one control; act() has already checked that it is available. The named branches come
// first, and the last one opens the target of whatever remains, so a control that needs extra
// fields or a hook of its own must be matched before it.
void PopUpUserActions::run(const Control& c)
{
    ZTUser* u = m_user;
    const QString key = QString::fromLatin1(c.key);
    // A copy, since the server callbacks below use the id after this method has returned.
    const QString id = u->id();
    const UserCardHooks& h = UserCardHooks::get();
    if (key == QLatin1String("cancelInvite")) {
        call(QStringLiteral("removeInvite"), id);
        // The invite disappears locally at once, without waiting for the reply. The map is a copy,
        // so it has to be set back for the change to count and be signalled.
        if (ZTUserMe* m = me()) {
            QVariantMap inv = m->invites();
            inv.remove(id);
            m->setInvites(inv);
        }
    } else if (key == QLatin1String("invite")) {
        // The invite is recorded only when the reply comes, unlike its cancelling. Reply 8 brings
        // up the guest prompt and records nothing.
        call(QStringLiteral("addInvite"), id, [id](const QVariant& result) {
            if (result.toInt() == 8) {
                SharedPopups::guest();
                return;
            }
            if (ZTUserMe* m = me()) {
                QVariantMap inv = m->invites();
                inv.insert(id, true);
                m->setInvites(inv);
            }
        });
    } else if (key == QLatin1String("askFriend")) {
        const qint64 now = Clock::elapsed();
        // A request sooner than FRIEND_REQUEST_GAP_MS after the last one is dropped silently, and
        // the card still closes, as act() does not know of it.
        if (m_addFriendLastTime > 0 && now - m_addFriendLastTime < FRIEND_REQUEST_GAP_MS)
            return;
        // Zero means that no request has been made yet, so one made at elapsed time 0 is stored as
        // 1.
        m_addFriendLastTime = qMax<qint64>(1, now);
        h.askFriendship(u);
    } else if (key == QLatin1String("endFriend")) {
        // The question may be answered after the user object is gone, hence the guarded pointer;
        // the hook is also looked up only at that time.
        const QPointer<ZTUser> target(u);
        SharedPopups::systemText(Str::getBase(QStringLiteral("remove_from_friends")), [target] {
            if (target)
                UserCardHooks::get().removeFriend(target);
        });
    } else if (key == QLatin1String("legionOut")) {
        SharedPopups::systemText(
            Str::getBase(QStringLiteral("are_you_really_want_to_kick_out"), {u->nick()}),
            [id] {
            // Sent only after the question is confirmed. Replies 1 and 2 show a message; other
            // replies pass without one.
            call(QStringLiteral("outLegionUser"), id, [](const QVariant& result) {
                switch (result.toInt()) {
                case 1:
                    SharedPopups::system(QStringLiteral("tax_gang_is_not_exist"));
                    break;
                case 2:
                    SharedPopups::system(QStringLiteral("you_arent_owner_of_studio"));
                    break;
                default:
                    break;
                }
            });
            },
            {}, Str::getBase(QStringLiteral("yes")));
    } else if (key == QLatin1String("legionInvite")) {
        call(QStringLiteral("inviteLegion"), id, [](const QVariant& result) {
            switch (result.toInt()) {
            case 1:
                SharedPopups::system(QStringLiteral("you_have_no_studio"));
                break;
            case 2:
                SharedPopups::system(QStringLiteral("you_are_not_a_studio_owner"));
                break;
            case 3:
                SharedPopups::system(QStringLiteral("user_has_already_entered_in_another_studio"));
                break;
            case 8:
                SharedPopups::guest();
                break;
            default:
                break;
            }
        });
    } else if (key == QLatin1String("punish")) {
        // Opened here and not by the last branch, because the penalty popup also gets a title with
        // the user's nick.
        openOver(QString::fromLatin1(c.target),
                 {{QStringLiteral("title"), Str::getBase(QStringLiteral("choose_a_punishment_for"), {u->nick()})}});
    } else if (key == QLatin1String("tips")) {
        // Tips and services go through hooks of their own; their target in the table serves only
        // the check in available().
        h.showTips(u);
    } else if (key == QLatin1String("services")) {
        h.showTVServices(u);
    } else if (key == QLatin1String("buyCoins")) {
        SharedPopups::openShop(u);
    } else if (key == QLatin1String("legion")) {
        if (u->legionId().isEmpty())
            return;
        ZTUserMe* m = me();
        // For the legion of the logged-in user, the page is chosen before the own info popup is
        // opened. Another legion opens only if its object is present; otherwise nothing happens.
        if (m && u->legionId() == m->legionId()) {
            PopUpMeUserInfo::setCurrentPage(QStringLiteral("legion"));
            h.open(QStringLiteral("PopUpMeUserInfo"), {});
        } else if (u->legion()) {
            h.open(QStringLiteral("PopUpLegionInfo"), {{QStringLiteral("legion"), obj(u->legion())}});
        }
    } else if (key == QLatin1String("descr")) {
        openOver(QString::fromLatin1(c.target), {{QStringLiteral("description"), u->descr()}});
    } else if (key == QLatin1String("cityGame")) {
        WebPages::open(cityGameUrl(u));
    } else if (key == QLatin1String("complain") || key == QLatin1String("praise")) {
        RecUtils::appendRec(key == QLatin1String("praise"), u);
    } else if (key == QLatin1String("room") || key == QLatin1String("room2")) {
        h.play(id);
    } else if (key == QLatin1String("chat")) {
        h.setToUser(u);
    } else if (key == QLatin1String("fan")) {
        toggleFan();
    } else if (c.target) {
        openOver(QString::fromLatin1(c.target));
    }
}

void PopUpUserActions::toggleFan()
{
    // A failed request reports back later, when the card may be gone, so the callback checks for
    // it.
    const QPointer<PopUpUserActions> self(this);
    toggleFanOf(m_user, [self](bool on) {
        if (self)
            self->setIsIdol(on);
    });
}

// Switches following on or off and works without a card. The change is made locally first and
// taken back if the request fails, so isIdol can be called twice: at once with the new state, then
// with the old one. When the user, the logged-in user or the config is missing, it is not called
// at all.
void PopUpUserActions::toggleFanOf(ZTUser* user, std::function<void(bool)> isIdol)
{
    ZTUserMe* m = me();
    AppContext* a = AppContext::get();
    if (!user || !m || !a || !a->config)
        return;
    if (!isIdol)
        isIdol = [](bool) {};
    const QPointer<ZTUser> u(user);
    const QString id = u->id();
    const QVariantMap vars{{QStringLiteral("sid"), a->config->sessionId()},
                           {QStringLiteral("idol"), id},
                           {QStringLiteral("inst"), a->config->instId()}};
    QVariantMap idols = m->idols();
    if (idols.contains(id)) {
        // The stored value is kept, so that a failed unfollow restores the original follow time
        // and not a new one.
        const QVariant since = idols.take(id);
        m->setIdols(idols);
        isIdol(false);
        u->setFans(u->fans() - 1);
        // The server never took the unfollow: the follow stands again.
        JSONAPI::GET(
            QStringLiteral("delete_fan"), [](const QVariant&) {}, vars, true,
            [u, isIdol, id, since] {
            if (ZTUserMe* m = me()) {
                // The list is read afresh, not restored from the earlier copy, so other follows
                // changed in the meantime are kept.
                QVariantMap i = m->idols();
                i.insert(id, since);
                m->setIdols(i);
            }
            if (u)
                u->setFans(u->fans() + 1);
            isIdol(true);
            SharedPopups::system(QStringLiteral("error"));
            });
        return;
    }
    idols.insert(id, TimeUtils::serverTime());
    m->setIdols(idols);
    // The count moves with the list: 10 fans become 11 at once, and go back to 10 if the request
    // fails.
    u->setFans(u->fans() + 1);
    isIdol(true);
    JSONAPI::GET(
        QStringLiteral("add_fan"), [](const QVariant&) {}, vars, true,
        [u, isIdol, id] {
        if (ZTUserMe* m = me()) {
            QVariantMap i = m->idols();
            // Removes this one entry from the current list, the reverse of the insert above.
            i.remove(id);
            m->setIdols(i);
        }
        if (u)
            u->setFans(u->fans() - 1);
        isIdol(false);
        SharedPopups::system(QStringLiteral("error"));
        });
    // A new follow is also announced through call(), without waiting for the add_fan request and
    // with the reply ignored.
    call(QStringLiteral("addFan"), id);
}
