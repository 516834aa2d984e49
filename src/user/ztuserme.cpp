/*
 * Keeps the signed-in user's own record: what the base user holds, plus countdowns, the active
 * effect, invites and purchase reminders. Imports from the chat server or the directory set the
 * values, and a one-second ticker then counts the wages and effect times down and re-evaluates PRO
 * against server time. Running out of effect time is reported through the app context, while
 * reminders go out through shared popups. Two statics, the effect factory and the PRO reminder
 * flag, outlive a single record until the static reset clears them.
 */
#include "user/ztuserme.h"

#include "core/staticreset.h"
#include "core/appcontext.h"
#include "core/ztconfig.h"
#include "core/sharedpopups.h"
#include "core/serverstate.h"
#include "platform/clock/clock.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <cmath>

bool ZTUserMe::isProExpireReminded = false;
std::function<QObject*(const QVariantMap&, QObject*)> ZTUserMe::effectFromFMS;

namespace {
// Gives the wait that follows a reminder fired after d ms, so a run starting at 10000 goes on with
// 120000, 240000 and 600000. Zero ends the run, and so does a delay outside this table.
qint64 nextReminderDelay(qint64 d)
{
    switch (d) {
    case 10000:
        return 120000;
    case 120000:
        return 240000;
    case 240000:
        return 600000;
    default:
        return 0; // after the 600000 ms reminder
    }
}
} // namespace

ZTUserMe::ZTUserMe(QObject* parent)
    : ZTUser(QString(), parent)
{
    m_ticker = Timers::every(1000, this, &ZTUserMe::tick);
}

ZTUserMe::~ZTUserMe()
{
    Timers::cancel(m_ticker);
    Timers::cancel(m_reminder);
}

void ZTUserMe::resetStatics()
{
    isProExpireReminded = false;
    // Until a factory is installed again, imported effects yield no record and their time is set
    // to 0.
    effectFromFMS = nullptr;
}

// Takes ownership of the effect. Passing the current record again only restarts its time, and
// passing null drops the effect and zeroes the time without the checkEffect call that tick makes.
void ZTUserMe::setEffect(QObject* effect, int seconds)
{
    if (effect != m_currentEffect) {
        if (effect)
            effect->setParent(this);
        // The new pointer is stored and announced before the old record is scheduled for deletion,
        // so listeners can let go of it while it still exists.
        QObject* old = m_currentEffect;
        m_currentEffect = effect;
        emit currentEffectChanged();
        if (old)
            old->deleteLater();
    }
    setEffectTime(effect ? seconds : 0);
}

// Stops the countdowns and the PRO check; a pending purchase reminder is not cancelled here.
void ZTUserMe::clear() { Timers::cancel(m_ticker); }

void ZTUserMe::tick()
{
    if (m_wagesTime > 0)
        setWagesTime(m_wagesTime - 1);
    if (m_wagesLegionTime > 0)
        setWagesLegionTime(m_wagesLegionTime - 1);
    if (m_effectTime > 0) {
        setEffectTime(m_effectTime - 1);
        // Reached only on the step from 1 to 0, so checkEffect is called once per countdown. The
        // effect record itself stays set.
        if (m_effectTime == 0) {
            if (AppContext* app = AppContext::get())
                app->call(QStringLiteral("checkEffect"));
        }
    }
    // PRO ends on time even when the server says nothing.
    setIsPro(pro_expires() > double(TimeUtils::serverTime()));
}

void ZTUserMe::setCity(int city)
{
    // An unchanged city is not sent to the chat again. City 0 is stored but never sent.
    if (city == this->city())
        return;
    ZTUser::setCity(city);
    if (city != 0) {
        if (AppContext* app = AppContext::get())
            app->call(QStringLiteral("setChatCity"), {}, {city});
    }
}

void ZTUserMe::importFromFMS(const QVariantMap& o, bool full)
{
    // The base import always runs in full; the flag only decides whether the own-record part below
    // is read.
    ZTUser::importFromFMS(o, true);
    if (!full)
        return;
    if (isGuest())
        emit nickChanged();
    else
        loadAchievements();
    if (o.contains(QStringLiteral("firstPurchase"))) {
        setFirstPurchase(o.value(QStringLiteral("firstPurchase")).toBool());
        AppContext* app = AppContext::get();
        const bool noSession = !app || app->config->sessionId().isEmpty();
        // Without a session the reminders start even for a guest or a buyer, but onReminder still
        // stays silent once firstPurchase is set.
        if (noSession || (!firstPurchase() && !isGuest()))
            startFirstPurchaseReminders();
    }
    // An object without invites leaves the lock, wages, offer, stickers and effect as they were,
    // instead of resetting them to defaults.
    const QVariant inv = o.value(QStringLiteral("invites"));
    if (!inv.isValid() || inv.isNull())
        return;
    setBanUserId(o.value(QStringLiteral("banUser")).toString());
    setLock(o.value(QStringLiteral("isLock")).toInt());
    setInvites(inv.toMap());
    setWagesTime(o.value(QStringLiteral("wagesTime")).toInt());
    setWagesLegionTime(o.value(QStringLiteral("wagesLegionTime")).toInt());
    // NaN marks a missing offer, which keeps it distinct from a real value of 0.
    setAcceptOffer(o.contains(QStringLiteral("acceptOffer")) ? o.value(QStringLiteral("acceptOffer")).toDouble()
                                                             : std::numeric_limits<double>::quiet_NaN());
    setStickersData(o.value(QStringLiteral("StickersData")).toMap());
    const QVariant effect = o.value(QStringLiteral("currentEffect"));
    QObject* record = effect.typeId() == QMetaType::QVariantMap && effectFromFMS ? effectFromFMS(effect.toMap(), this)
                                                                                 : nullptr;
    const double left = o.value(QStringLiteral("effectTime")).toDouble();
    // Converts milliseconds to whole seconds and adds 3, so 4500 becomes 7. The 2e12 cap keeps the
    // result within int, and a non-finite time counts as 0.
    setEffect(record, int((std::isfinite(left) ? qBound(0.0, left, 2e12) : 0.0) / 1000.0) + 3);
}

void ZTUserMe::importFromGAE(const QVariantMap& record)
{
    ZTUser::importFromGAE(record);
    remindProExpiry();
}

void ZTUserMe::remindProExpiry()
{
    // Server time, as isPro reads it: the device clock may be off.
    const qint64 now = TimeUtils::serverTime();
    const double expires = pro_expires();
    // Written as a negated range so that a NaN expiry also returns here. Only an expiry less than
    // five days ahead passes, and only once until the statics are reset.
    if (isProExpireReminded || !(expires > double(now) && expires < double(now) + 5.0 * 86400000.0))
        return;
    isProExpireReminded = true;
    const int seconds = int((expires - double(now)) / 1000.0);
    const QString when = Str::getBase(QStringLiteral("pro_expiration_date"), {TimeUtils::getTimeStrSimple(seconds)});
    SharedPopups::systemMsg(
        Str::getBase(QStringLiteral("pro_status_expires_soon"), {when}), [] { SharedPopups::aboutPro(); },
        Str::getBase(QStringLiteral("prolong")));
}

void ZTUserMe::startFirstPurchaseReminders()
{
    // A nonzero m_reminder means one is already waiting, so repeated imports cannot stack timers.
    if (m_reminder || m_reminderDelay == 0)
        return;
    m_reminder = Timers::after(m_reminderDelay, this, &ZTUserMe::onReminder);
}

void ZTUserMe::onReminder()
{
    // The timer has fired, so its id is cleared first; otherwise a later start would be refused
    // after the early returns below.
    m_reminder = 0;
    if (ServerState::instance()->doubleCoins())
        return;
    if (firstPurchase())
        return;
    SharedPopups::systemLineWithLink(Str::getBase(QStringLiteral("first_purchase_info")) + QStringLiteral(" %link%"),
                                     Str::getBase(QStringLiteral("buy")), [] { SharedPopups::openShop(); });
    m_reminderDelay = nextReminderDelay(m_reminderDelay);
    if (m_reminderDelay)
        m_reminder = Timers::after(m_reminderDelay, this, &ZTUserMe::onReminder);
    else
        m_reminderDelay = 600000; // a later start gives one more reminder after 600000 ms
}

void ZTUserMe::updateLegion(const QVariantMap& legion)
{
    const QString id = legion.value(QStringLiteral("id")).toString();
    // Objects for other legions are ignored. With no legion factory installed, a matching object
    // clears the record.
    if (!id.isEmpty() && id == legionId())
        setLegion(legionFromFMS ? legionFromFMS(legion) : nullptr);
}

// An owner is recognised by the legion having the same id as the user. The legion record must be
// present, and the empty check stops two blank ids from matching.
bool ZTUserMe::isLegionOwner() const { return legion() && legionId() == id() && !id().isEmpty(); }

ZT_STATIC_RESET(ZTUserMe::resetStatics)
