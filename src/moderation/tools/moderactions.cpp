/*
 * Carries out a moderator's actions on the user held in m_user, either by opening another popup
 * through services() or by sending a command to the server. Replies come back later in callbacks,
 * which hold ids by value and objects by QPointer, since the menu may be closed by then. Setting
 * the user also sets the clone code and follows that user's PRO expiry, so the shown line keeps up
 * with the record. The menu needs its user before an action is called; without one the actions
 * return and send nothing.
 */
#include "moderation/tools/moderactions.h"

#include "core/appcontext.h"
#include "core/moder.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "moderation/moderroles.h"
#include "platform/clock/clock.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// Both hooks get a callable body, because the menu calls them without testing for empty functions.
// The default enablePro reports failure at once, so grantPro() ends in its failure line instead of
// waiting for a reply.
PopupModerActions::Services defaultServices()
{
    PopupModerActions::Services s;
    s.openPopup = [](const QString&, const QVariantMap&) {};
    s.enablePro = [](const QVariantMap&, std::function<void(const QString&)>, std::function<void()> failed) {
        if (failed)
            failed();
    };
    return s;
}

// The reply of "admin_enable_pro": a decimal count of ms, nothing else.
bool readExpiry(const QString& text, qint64* ms)
{
    // Sixteen digits at most keep the value below 10^16, far inside qint64, so toLongLong cannot
    // overflow. An empty text, "-5" or "1.5e12" is refused, and *ms is then left as it was.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,16}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return false;
    bool ok = false;
    *ms = t.toLongLong(&ok);
    return ok;
}
} // namespace

PopupModerActions::Services& PopupModerActions::services()
{
    // Made on first use and returned by reference, so hooks assigned through it stay in force
    // until resetServices() overwrites the same object.
    static Services s = defaultServices();
    return s;
}

void PopupModerActions::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(PopupModerActions::resetServices)
ZT_REGISTER_HOOK_TABLE(PopupModerActions::Services, PopupModerActions::services(), defaultServices())

PopupModerActions::PopupModerActions(QObject* parent)
    : ZTPopup(parent)
{
    AppContext* app = AppContext::get();
    // The viewer's blocks are worked out once, here. Their properties are CONSTANT, so a role that
    // changes later shows only in a newly made menu.
    const ModerRoles::Blocks b = ModerRoles::menuBlocks(app ? app->me : nullptr);
    m_admin = b.admin;
    m_sheriff = b.sheriff;
    m_superAdmin = b.superAdmin;
}

void PopupModerActions::setUserObject(QObject* user)
{
    // A null pointer or an object of another type becomes null here and clears the user.
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    // The former user's connection has to go first, or changes to his expiry would go on
    // refreshing this menu's line.
    disconnect(m_proFollow);
    m_user = u;
    // The code is copied because setClone() compares against it; -1 means that there is no user
    // and nothing is selected.
    m_clone = u ? u->isNoClone() : -1;
    if (u)
        m_proFollow = connect(u, &ZTUser::pro_expiresChanged, this, &PopupModerActions::proLineChanged);
    emit userChanged();
    emit proLineChanged();
}

void PopupModerActions::setProDays(const QString& days)
{
    if (m_proDays == days)
        return;
    m_proDays = days;
    emit proDaysChanged();
}

QStringList PopupModerActions::cloneDP() const
{
    // A label's position is the code that setClone() receives, so reordering these labels would
    // send the wrong codes.
    return {Str::getBase(QStringLiteral("auto_clone")), Str::getBase(QStringLiteral("clone")),
            Str::getBase(QStringLiteral("not_clone"))};
}

int PopupModerActions::cloneIndex() const { return m_clone; }

QString PopupModerActions::getProExpirationText(double proExpires)
{
    // Both times are in ms: an expiry 5,400,500 ms ahead gives 5400.5 and is shown as 5400
    // seconds.
    const double left = (proExpires - double(Clock::now())) / 1000.0;
    // Written as a negated test so that NaN also counts as disabled.
    if (!(left > 0))
        return Str::getBase(QStringLiteral("disabled"));
    // The cap stays below the largest int, 2,147,483,647; converting a larger double would be
    // undefined.
    const int seconds = int(qMin(left, 2.0e9));
    return Str::getBase(QStringLiteral("pro_expiration_date"), {TimeUtils::getTimeStrSimple(seconds)});
}

QString PopupModerActions::proLine() const
{
    // A failed grant takes precedence over the expiry until a later grant succeeds. Without a user
    // the expiry is 0, which reads as disabled.
    if (m_grantFailed)
        return Str::getBase(QStringLiteral("moder_pro_grant_failed"));
    return getProExpirationText(m_user ? m_user->pro_expires() : 0);
}

void PopupModerActions::openOver(const QString& className)
{
    if (!m_user)
        return;
    // The fields are built before hide(), and no member is used after it.
    const QVariantMap fields{{QStringLiteral("user"), QVariant::fromValue<QObject*>(m_user.data())}};
    hide();
    services().openPopup(className, fields);
}

void PopupModerActions::editRecord()
{
    if (!m_user)
        return;
    const QString id = m_user->id();
    hide();
    services().openPopup(QStringLiteral("PopUpUserEdit"), {{QStringLiteral("userId"), id}});
}

void PopupModerActions::openLog() { openOver(QStringLiteral("PopUpLog")); }
void PopupModerActions::openRemovedMessages() { openOver(QStringLiteral("PopUpRemoveMessage")); }

void PopupModerActions::appoint(int kind)
{
    AppContext* app = AppContext::get();
    // Only these two kinds can be appointed; another value returns before the menu closes.
    if (!app || !m_user || (kind != Moder::PERM && kind != Moder::SHERIF))
        return;
    const QString id = m_user->id();
    hide();
    const auto& popup = AppHooks::get().systemPopup;
    if (!popup)
        return;
    popup(
        Str::getBase(QStringLiteral("moder_assignment_price")),
        [id, kind] {
        // The context is fetched again because the question may be answered much later. Only the
        // id and the kind are carried over from the menu.
        AppContext* app = AppContext::get();
        if (!app)
            return;
        app->call(
            QStringLiteral("addModer"),
            [](const QVariant& reply) {
            // Codes 100 to 103 are refusals, each with its own message. Any other reply, including
            // one that does not convert to a number, shows nothing.
            switch (reply.toInt()) {
            case 100:
                SharedPopups::system(QStringLiteral("you_are_not_admin_or_sheriff"));
                break;
            case 101:
                SharedPopups::system(QStringLiteral("maximum_quantity_of_policemen"));
                break;
            case 102:
                SharedPopups::system(QStringLiteral("only_admin_can_set_the_sheriff"));
                break;
            case 103:
                SharedPopups::system(QStringLiteral("not_enough_money_for_moder_assignment"));
                break;
            default:
                break;
            }
            },
            {id, kind});
        },
        QString(), QString(), true, QVariant());
}

void PopupModerActions::removeModer()
{
    AppContext* app = AppContext::get();
    if (!app || !m_user)
        return;
    const QString id = m_user->id();
    hide();
    app->call(
        QStringLiteral("removeModer"),
        [](const QVariant& reply) {
        // The codes belong to this command alone: 101 is the sheriff rule here but the full quota
        // in appoint().
        switch (reply.toInt()) {
        case 100:
            SharedPopups::noAdmin();
            break;
        case 101:
            SharedPopups::system(QStringLiteral("only_admin_can_set_the_sheriff"));
            break;
        case 1:
            SharedPopups::system(QStringLiteral("user_is_a_moderator"));
            break;
        default:
            break;
        }
        },
        {id});
}

void PopupModerActions::callFlag(const QString& name, const QVariantList& args)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    app->call(
        name,
        [](const QVariant& reply) {
        // A reply of false, 0 or no value at all counts as a refusal. The callback captures
        // nothing, so it can run after the menu is gone.
        if (!reply.toBool())
            SharedPopups::noAdmin();
        },
        args);
}

void PopupModerActions::removeCandidate(bool king)
{
    if (m_user)
        callFlag(QStringLiteral("removeQueenCandidate"), {m_user->id(), king});
}

void PopupModerActions::hardban()
{
    if (!m_user)
        return;
    // Unlike appoint(), this asks no question first, and the menu closes without waiting for the
    // reply.
    callFlag(QStringLiteral("hardban"), {m_user->id()});
    hide();
}

void PopupModerActions::hardunban()
{
    if (!m_user)
        return;
    callFlag(QStringLiteral("hardunban"), {m_user->id()});
    hide();
}

void PopupModerActions::setClone(int index)
{
    AppContext* app = AppContext::get();
    // The last test stops the list from sending back the code it was just given.
    if (!app || !m_user || index < ZTUser::CLONE_AUTO || index > ZTUser::CLONE_NO || index == m_clone)
        return;
    // Stored before the reply arrives, so choosing the same code again meanwhile sends nothing.
    m_clone = index;
    app->call(
        QStringLiteral("setNoClone"),
        [](const QVariant& reply) {
        // Here 1 is the refusal, the reverse of callFlag(), where a true reply means success.
        if (reply.toInt() == 1)
            SharedPopups::noAdmin();
        },
        {m_user->id(), index});
}

void PopupModerActions::grantPro()
{
    AppContext* app = AppContext::get();
    if (!app || !m_user)
        return;
    // The limit of four digits matches MAX_PRO_DAYS_DIGITS and has to change with it. "0" to
    // "9999" pass; a sign, a space or an empty field does not.
    static const QRegularExpression days(QStringLiteral("^\\d{1,4}$"));
    if (!days.match(m_proDays).hasMatch()) {
        SharedPopups::system(QStringLiteral("moder_pro_days_invalid"));
        return;
    }
    // The record is held apart from the menu, which may show another user or be gone when the
    // reply comes.
    QPointer<ZTUser> target(m_user);
    QPointer<PopupModerActions> self(this);
    const QString id = m_user->id();
    const auto failed = [self] {
        if (!self)
            return;
        self->m_grantFailed = true;
        emit self->proLineChanged();
    };
    services().enablePro(
        {{QStringLiteral("instId"), app->config->instId()},
         {QStringLiteral("uid"), id},
         {QStringLiteral("days"), m_proDays},
         {QStringLiteral("sid"), app->config->sessionId()}},
        [self, target, id, failed](const QString& text) {
        qint64 ms = 0;
        // A reply that arrives but is not a plain number is treated like a failed request, and the
        // record keeps its old expiry.
        if (!readExpiry(text, &ms)) {
            failed();
            return;
        }
        // The menu and the record are tested separately, because either can outlive the other.
        if (self) {
            self->m_grantFailed = false;
            emit self->proLineChanged();
        }
        if (target)
            target->setPro_expires(double(ms));
        // Needs only the id, so it runs even when both the menu and the record are gone.
        UserLoaderGAE::uncacheUser(id);
        },
        failed);
}

void PopupModerActions::refresh()
{
    if (!m_user)
        return;
    const QString id = m_user->id();
    // Tells the callback whether the old record still exists. If it does, a fresh one with an
    // empty nick is ignored; if not, even that one is taken.
    QPointer<ZTUser> previous(m_user);
    PoolUsers::deleteUser(id);
    QPointer<PopupModerActions> self(this);
    UserLoaderGAE::load(id, [self, previous](ZTUser* fresh) {
        if (!self || !fresh)
            return;
        // The directory had no record: the menu keeps the one it had.
        if (fresh->nick().isEmpty() && previous)
            return;
        // Going through the setter moves the expiry connection to the new record and reads its
        // clone code.
        self->setUserObject(fresh);
    });
}
