/*
 * Sells PRO terms for coins and shows the time left. The getters read the own user's record
 * afresh, and proChanged, sent on record changes and every second, makes the view call them again.
 * buy() extends that record before the server answers, and the callbacks undo it through restore()
 * on a refusal or a failed send.
 */
#include "payment/aboutpro.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QDateTime>
#include <climits>
#include <QLocale>
#include <QPointer>

namespace {
// Days, coins and the same days in milliseconds: 30 × 86400000 = 2592000000, already beyond a
// 32-bit int.
const PopUpAboutPro::Term kTerms[PopUpAboutPro::TERMS] = {
    {1, 40000, 86400000LL},
    {30, 400000, 2592000000LL},
    {365, 2500000, 31536000000LL},
};

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// The local extension is taken back only while the own record still shows it.
void restore(ZTUserMe* self, double shown, double before, bool wasPro)
{
    // An exact comparison: if the end was set to another value meanwhile, both the end and the
    // flag are left alone.
    if (!self || self->pro_expires() != shown)
        return;
    self->setPro_expires(before);
    self->setIsPro(wasPro);
}
} // namespace

// Out-of-range indexes are clamped, -1 to the day and 7 to the year, whereas buy() ignores them.
const PopUpAboutPro::Term& PopUpAboutPro::term(int index) { return kTerms[qBound(0, index, TERMS - 1)]; }

PopUpAboutPro::PopUpAboutPro(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("pro_title")));
    if (ZTUserMe* self = me()) {
        connect(self, &ZTUser::pro_expiresChanged, this, &PopUpAboutPro::proChanged);
        connect(self, &ZTUser::isProChanged, this, &PopUpAboutPro::proChanged);
    }
    // The time left counts down on screen.
    m_ticker = Timers::every(
        1000, [this] { emit proChanged(); }, this);
}

PopUpAboutPro::~PopUpAboutPro() { Timers::cancel(m_ticker); }

QString PopUpAboutPro::getProExpirationText()
{
    const ZTUserMe* self = me();
    const double end = self ? self->pro_expires() : 0;
    const qint64 seconds = qint64((end - double(TimeUtils::serverTime())) / 1000.0);
    // Clamped before narrowing, as an end more than about 68 years away doesn't fit an int of
    // seconds. A past end stays negative.
    const int clamped = int(qBound<qint64>(qint64(INT_MIN), seconds, qint64(INT_MAX)));
    return Str::getBase(QStringLiteral("pro_expiration_date"), QVariantList{TimeUtils::getTimeStrSimple(clamped)});
}

bool PopUpAboutPro::isPro() const
{
    const ZTUserMe* self = me();
    return self && self->isPro();
}

QString PopUpAboutPro::endDate() const
{
    const ZTUserMe* self = me();
    // An end of zero or less means there is no date to show; an end already past still gives its
    // date.
    if (!self || self->pro_expires() <= 0)
        return {};
    return QLocale(Str::localeChain().value(0, QStringLiteral("en_US")))
        .toString(QDateTime::fromMSecsSinceEpoch(qint64(self->pro_expires())), QLocale::LongFormat);
}

QVariantList PopUpAboutPro::terms()
{
    // The labels must keep the order of kTerms, since the position in this list is the index buy()
    // takes.
    const QString labels[TERMS] = {Str::getBase(QStringLiteral("pro_term_day")),
                                   Str::getBase(QStringLiteral("pro_term_month")),
                                   Str::getBase(QStringLiteral("pro_term_year"))};
    QVariantList out;
    for (int i = 0; i < TERMS; ++i)
        out.append(QVariantMap{{QStringLiteral("days"), kTerms[i].days},
                               {QStringLiteral("coins"), double(kTerms[i].coins)},
                               {QStringLiteral("price"), Str::formNum(double(kTerms[i].coins))},
                               {QStringLiteral("label"), labels[i]}});
    return out;
}

void PopUpAboutPro::buy(int index)
{
    AppContext* app = AppContext::get();
    ZTUserMe* self = me();
    if (!app || !self || index < 0 || index >= TERMS)
        return;
    const Term t = kTerms[index];
    if (self->money() < t.coins) {
        SharedPopups::noMoney();
        return;
    }
    // Both old values are read before the setters below overwrite them; restore() needs them.
    const double before = self->pro_expires();
    const bool wasPro = self->isPro();
    // Server time, the clock isPro is read by: a device clock set wrong extends nothing wrongly.
    const double now = double(TimeUtils::serverTime());
    // The later of now and the old end, plus the term: with 10 days left, 30 days give 40; with
    // PRO ended 5 days ago, they give 30 from now.
    const double shown = qMax(now + double(t.ms), before + double(t.ms));
    self->setPro_expires(shown);
    self->setIsPro(true);
    // The callbacks hold the user's record, not the popup, which is hidden before an answer is
    // awaited.
    QPointer<ZTUserMe> owner(self);
    app->call(
        QStringLiteral("enable_pro"),
        [owner, shown, before, wasPro, days = t.days](const QVariant& reply) {
        // A reply that doesn't convert to a number also reads as 0 and is handled as a refusal.
        if (reply.toDouble() == 0) {
            restore(owner, shown, before, wasPro);
            SharedPopups::noMoney();
            return;
        }
        if (days == 1 && owner)
            UserLoaderGAE::uncacheUser(owner->id());
        },
        {app->config->sessionId(), t.days},
        [owner, shown, before, wasPro](const QVariant&) {
        // Never sent: nothing was bought.
        restore(owner, shown, before, wasPro);
        SharedPopups::system(QStringLiteral("pro_not_enabled"));
    });
    hide();
}
