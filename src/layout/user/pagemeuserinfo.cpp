#include "layout/user/pagemeuserinfo.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/user/sociallinks.h"
#include "layout/user/usercard.h"
#include "platform/clock/timers.h"
#include "social/socialhooks.h"
#include "user/mcinfo.h"
#include "user/userloadergae.h"
#include "user/ztfametable.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

namespace {
AppContext* app() { return AppContext::get(); }

QVariant obj(QObject* o) { return QVariant::fromValue(o); }
} // namespace

PageMeUserInfo::PageMeUserInfo(QObject* parent)
    : QObject(parent)
    , m_user(app() ? app()->me : nullptr)
{
    if (ZTUserMe* m = m_user) {
        for (auto signal : {&ZTUser::fameChanged, &ZTUser::pro_expiresChanged, &ZTUser::isProChanged, &ZTUser::mcInfoChanged})
            connect(m, signal, this, &PageMeUserInfo::textsChanged);
        connect(m, &ZTUserMe::wagesTimeChanged, this, &PageMeUserInfo::textsChanged);
    }
    // The time left to PRO's end falls while the page shows it.
    m_refresh = Timers::every(
        PRO_TEXT_REFRESH_MS, [this] { emit textsChanged(); }, this);
}

PageMeUserInfo::~PageMeUserInfo() { Timers::cancel(m_refresh); }

ZTUserMe* PageMeUserInfo::user() const { return m_user; }

int PageMeUserInfo::fameLevel() const
{
    AppContext* a = app();
    return a && a->fameTable && m_user ? a->fameTable->getLevel(m_user->fame()) : 0;
}

QString PageMeUserInfo::nextLevelText() const
{
    AppContext* a = app();
    if (!a || !a->fameTable || !m_user)
        return {};
    const int level = a->fameTable->getLevel(m_user->fame());
    // The top level has no next one: its threshold would be the table's first, giving
    // negative points and a level past the last.
    if (level >= ZTFameTable::LEVELS)
        return {};
    const int missing = a->fameTable->getNextFame(m_user->fame()) - m_user->fame();
    return Str::getBase(QStringLiteral("to_next_level"), {missing, level + 1});
}

QString PageMeUserInfo::proEndText() const
{
    if (!m_user)
        return {};
    const qint64 left = (qint64(m_user->pro_expires()) - TimeUtils::serverTime()) / 1000;
    if (left <= 0)
        return Str::getBase(QStringLiteral("disabled"));
    return Str::getBase(QStringLiteral("pro_expiration_date"),
                        {TimeUtils::getTimeStrSimple(int(qMin<qint64>(left, INT_MAX)))});
}

QString PageMeUserInfo::cityLvlText() const
{
    if (!m_user || !m_user->mcInfo())
        return {};
    return Str::getBase(QStringLiteral("city_lvl2"), {qMax(1, m_user->mcInfo()->level)});
}

bool PageMeUserInfo::wagesReady() const { return m_user && m_user->wagesTime() <= 0; }

QString PageMeUserInfo::wagesText() const
{
    if (!m_user)
        return {};
    if (wagesReady())
        return Str::getBase(QStringLiteral("me_info_get_wages"));
    return Str::getBase(QStringLiteral("me_info_wages_in"), {TimeUtils::getFormatTime(m_user->wagesTime())});
}

QUrl PageMeUserInfo::cityGameUrl() const
{
    QUrl url(AppSettings::get().cityGameSite);
    const MCInfo* mc = m_user ? m_user->mcInfo() : nullptr;
    if (mc)
        url.setPath(url.path() + QStringLiteral("game"));
    url.setQuery(QStringLiteral("utm_source=kostip&utm_medium=promo&utm_campaign=brindlecourt_create_city"));
    if (mc)
        url.setFragment(QStringLiteral("servers/") + QString::fromLatin1(QUrl::toPercentEncoding(mc->instanceId)),
                        QUrl::StrictMode);
    return url;
}

void PageMeUserInfo::act(const QString& key)
{
    AppContext* a = app();
    if (!a || !m_user)
        return;
    UserCardHooks& h = UserCardHooks::get();
    if (key == QLatin1String("edit")) {
        h.open(QStringLiteral("PopUpProfileEdit"), {});
    } else if (key == QLatin1String("descr")) {
        h.open(QStringLiteral("PopUpDescr"), {});
    } else if (key == QLatin1String("aboutPro")) {
        SharedPopups::aboutPro();
    } else if (key == QLatin1String("invisibility")) {
        clickInvisibility();
    } else if (key == QLatin1String("blockLevel")) {
        if (m_user->isPro())
            h.open(QStringLiteral("PopUpBlockLevelSelect"), {});
        else
            SharedPopups::system(QStringLiteral("only_for_pro"));
    } else if (key == QLatin1String("wages")) {
        getWages();
    } else if (key == QLatin1String("cityGame")) {
        WebPages::open(cityGameUrl());
    } else if (key == QLatin1String("achievements")) {
        h.open(QStringLiteral("PopUpAchievements"), {{QStringLiteral("user"), obj(m_user)}});
    } else if (key == QLatin1String("copyId")) {
        if (SocialHooks::get().copyText)
            SocialHooks::get().copyText(m_user->id());
    } else if (key == QLatin1String("logOut")) {
        logOut();
    }
}

void PageMeUserInfo::clickInvisibility()
{
    AppContext* a = app();
    ZTUserMe* m = m_user;
    if (!a || !m)
        return;
    if (!m->isPro()) {
        SharedPopups::system(QStringLiteral("function_for_pro"));
        return;
    }
    const bool turnOn = !m->pro_invisibility();
    QPointer<ZTUserMe> who(m);
    JSONAPI::GET(
        QStringLiteral("set_pro_invisibility"),
        [who](const QVariant& reply) {
        if (!who)
            return;
        who->setPro_invisibility(reply.toString().trimmed() == QLatin1String("True"));
        UserLoaderGAE::uncacheUser(who->id());
        },
        {{QStringLiteral("inst"), a->config->instId()},
         {QStringLiteral("sid"), a->config->sessionId()},
         {QStringLiteral("turn_on"), turnOn ? QStringLiteral("True") : QStringLiteral("False")}},
        false);
    m->setPro_invisibility(turnOn);
    a->call(QStringLiteral("set_pro_invisibility"), {}, {turnOn});
}

void PageMeUserInfo::getWages()
{
    AppContext* a = app();
    if (!a)
        return;
    QPointer<ZTUserMe> who(m_user);
    a->call(QStringLiteral("getWages"), [who](const QVariant& reply) {
        if (reply.typeId() != QMetaType::QVariantMap)
            return; // no result: nothing changes
        const QVariantMap r = reply.toMap();
        switch (r.value(QStringLiteral("code")).toInt()) {
        case 0:
            SharedPopups::system(QStringLiteral("benefit_no_time"));
            break;
        case 1:
            SharedPopups::systemText(Str::getBase(QStringLiteral("for_getting_grants"), {60}));
            break;
        case 8:
            SharedPopups::guest();
            break;
        case 9:
            SharedPopups::system(QStringLiteral("clones_is_not_paid"));
            break;
        default:
            if (who) {
                who->setWagesTime(r.value(QStringLiteral("time")).toInt());
                who->setMyrecs(r.value(QStringLiteral("myrecs")).toInt());
            }
        }
    });
}

void PageMeUserInfo::logOut()
{
    AppHooks& h = AppHooks::get();
    if (h.shellLogOut)
        h.shellLogOut();
    if (h.logOut)
        h.logOut();
    if (AppContext* a = app())
        if (a->popuper && a->popuper->currentPopup())
            a->popuper->currentPopup()->hide();
}
