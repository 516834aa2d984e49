/*
 * Backs the popups about one user with texts, links and actions, and runs the paid reveal of an
 * anonymous user. The base keeps the user in a weak pointer, so each getter and action copes with
 * a user that is gone. The details and reputation popups also watch the user's fields and announce
 * their texts anew when one changes. The reveal hides its popup, asks the server, and on success
 * shows a second popup with both identities.
 */
#include "layout/user/userpopups.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/sharedpopups.h"
#include "layout/user/sociallinks.h"
#include "layout/user/usercard.h"
#include "payment/recutils.h"
#include "programme/newspage.h"
#include "social/socialhooks.h"
#include "user/ztuser.h"
#include "utils/str.h"

// --- Base -----------------------------------------------------------------------------------

QObject* UserPopup::userObject() const { return m_user.data(); }

void UserPopup::setUserObject(QObject* user)
{
    // An object that is not a ZTUser becomes null here and so clears the user.
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    m_user = u;
    emit userChanged();
}

// --- Details --------------------------------------------------------------------------------

PopUpUserInfo::PopUpUserInfo(QObject* parent)
    : UserPopup(parent)
{
    setPadding(20, 20, 24, 20);
    setBackgroundColor(0xFFFFFF);
}

void PopUpUserInfo::setUserObject(QObject* user)
{
    // The old links go first, so a former user no longer triggers updates and setting the same
    // user twice does not double the signals.
    for (const auto& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    UserPopup::setUserObject(user);
    if (m_user) {
        // The braced list deduces a single element type, so a signal added here must have the same
        // signature as the others.
        for (auto sig : {&ZTUser::cityChanged, &ZTUser::cityNameChanged, &ZTUser::countryChanged, &ZTUser::sexChanged,
                         &ZTUser::dobChanged, &ZTUser::fansChanged})
            m_watch << connect(m_user, sig, this, &PopUpUserInfo::placeChanged);
    }
    // Sent without a user too, so that the view clears the texts of the former one.
    emit placeChanged();
}

QString PopUpUserInfo::placeText() const
{
    if (!m_user)
        return {};
    const QString country = Str::getBase(QStringLiteral("co") + QString::number(m_user->country()));
    // A city counts only with both an id and a name. With city 0, or a name not yet known, the
    // country stands alone, its text found under a key such as "co7" for country 7.
    if (m_user->city() != 0 && !m_user->cityName().isEmpty())
        return m_user->cityName() + QStringLiteral(", ") + country;
    return country;
}

QString PopUpUserInfo::aboutText() const
{
    return m_user ? ZTUser::getSexAgeStr(m_user->sex(), m_user->dob()) : QString();
}

QUrl PopUpUserInfo::placeUrl(const ZTUser* user)
{
    if (!user)
        return {};
    const AppSettings& s = AppSettings::get();
    if (user->city() != 0) {
        // City 42, for example, gives the geo site's address followed by "map?id=42".
        QUrl url(s.geoMapSite + QStringLiteral("map"));
        url.setQuery(QStringLiteral("id=") + QString::number(user->city()));
        return url;
    }
    const QString name = Str::getBase(QStringLiteral("co") + QString::number(user->country()));
    // The name is encoded beforehand, so a space becomes %20 and a slash cannot start a new path
    // segment. Strict mode parses that text as it stands, without trying to correct it.
    return QUrl(s.mapsSite + QStringLiteral("maps/place/") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
}

QUrl PopUpUserInfo::platformProfileUrl(const ZTUser* user)
{
    // A user without a platform id has no profile page, which the empty URL expresses.
    if (!user || user->zelvara_id().isEmpty())
        return {};
    return QUrl(AppSettings::get().platformSite + QStringLiteral("profile/")
                    + QString::fromLatin1(QUrl::toPercentEncoding(user->zelvara_id())),
                QUrl::StrictMode);
}

void PopUpUserInfo::placeClick() { WebPages::open(placeUrl(m_user)); }

void PopUpUserInfo::copyId()
{
    if (m_user)
        SocialHooks::get().copyText(m_user->id());
}

void PopUpUserInfo::showIdols()
{
    // The installed hook decides how the list is shown; this popup only names the user.
    if (m_user)
        UserCardHooks::get().showIdols(m_user->id());
}

void PopUpUserInfo::showFans()
{
    if (m_user)
        UserCardHooks::get().showFans(m_user);
}

void PopUpUserInfo::platformProfile()
{
    if (!m_user)
        return;
    // Inside the host page its own profile view shows it.
    if (AppContext::callBridge("showUserProfile", m_user->zelvara_id()))
        return;
    WebPages::open(platformProfileUrl(m_user));
}

// --- Reputation -----------------------------------------------------------------------------

PopUpUserReputationInfo::PopUpUserReputationInfo(QObject* parent)
    : UserPopup(parent)
{
    setPadding(20, 20, 24, 20);
}

void PopUpUserReputationInfo::setUserObject(QObject* user)
{
    for (const auto& c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    UserPopup::setUserObject(user);
    if (m_user) {
        // The first and last of these signals feed repText(), fameChanged feeds maxText(); one
        // shared signal refreshes both.
        for (auto sig : {&ZTUser::myrecsChanged, &ZTUser::fameChanged, &ZTUser::bonus_reputationChanged})
            m_watch << connect(m_user, sig, this, &PopUpUserReputationInfo::textsChanged);
    }
    emit textsChanged();
}

QString PopUpUserReputationInfo::repText() const
{
    if (!m_user)
        return {};
    return Str::getBase(QStringLiteral("rep_info_value"), {m_user->myrecs(), qint64(m_user->bonus_reputation())});
}

QString PopUpUserReputationInfo::maxText() const
{
    return m_user ? Str::getBase(QStringLiteral("rep_info_max"), {RecUtils::getMaxRec(m_user->fame())}) : QString();
}

// --- News -----------------------------------------------------------------------------------

PopUpUserNews::PopUpUserNews(QObject* parent)
    : UserPopup(parent)
    , m_page(new PageUserNews(this))
{
    setPadding(12, 16, 0, 0);
    setBackgroundColor(0xEEEEEE);
}

void PopUpUserNews::setUserObject(QObject* user)
{
    UserPopup::setUserObject(user);
    // The page gets the checked pointer, so an object of the wrong type clears the page as well.
    m_page->setUser(m_user);
}

QObject* PopUpUserNews::pageObject() const { return m_page; }

// --- Anonymous users ------------------------------------------------------------------------

void PopUpShowAnonim::reveal()
{
    // Copied before hide(), after which no member of this popup is used; the reply may come long
    // after it is gone.
    const QPointer<ZTUser> u(m_user);
    hide();
    AppContext* app = AppContext::get();
    if (!u || !app)
        return;
    app->call(
        QStringLiteral("showAnonim"),
        [u](const QVariant& result) {
        // The context is looked up again, because the application may have been torn down while
        // the request was under way.
        AppContext* app = AppContext::get();
        if (!app || !app->popuper)
            return;
        // A reply that is no record is read as a number: 1 brings up the prompt, any other value
        // ends the reveal silently.
        if (result.typeId() != QMetaType::QVariantMap) {
            if (result.toInt() == 1)
                SharedPopups::noMoney();
            return;
        }
        const QVariantMap r = result.toMap();
        // Both records are required, so no popup opens with half an identity.
        if (!r.contains(QStringLiteral("user")) || !r.contains(QStringLiteral("baseUser")))
            return;
        auto* info = new PopUpUserAnonimInfo(app->popuper);
        info->setUserObject(ZTUser::createFromFMS(r.value(QStringLiteral("user"))));
        info->setBaseUserObject(ZTUser::createFromFMS(r.value(QStringLiteral("baseUser"))));
        app->popuper->show(info);
        // Only a completed reveal clears the anonymous mark, and only if the user object still
        // exists.
        if (u)
            u->setIsAnonim(false);
        },
        {u->id()});
}

QObject* PopUpUserAnonimInfo::baseUserObject() const { return m_baseUser.data(); }

void PopUpUserAnonimInfo::setBaseUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    // Setting the same user again stays silent, so bindings are not evaluated for nothing.
    if (m_baseUser == u)
        return;
    m_baseUser = u;
    emit baseUserChanged();
}
