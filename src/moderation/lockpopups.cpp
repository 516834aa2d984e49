/*
 * Lets the own user change the room lock and the ignore level, and shows another user's lock. Both
 * changes are optimistic: the new value goes on the own record first, then to the server, and a
 * refusal puts the old value back only if the record still holds the refused one. The lock views
 * read mode and colour from the user record itself, so its lockChanged signal keeps them current.
 * The reply handlers work without the popup, which has been told to hide by then.
 */
#include "moderation/lockpopups.h"
#include "user/locktype.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "moderation/moderationcallbacks.h"
#include "translator/callbackrouter.h"
#include "translator/qntallymere.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"

#include <QColor>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// The colour as "#rrggbb"; QColor ignores the alpha byte of the number.
QString colorOf(int lockType) { return QColor(QRgb(LockTypes::getColor(lockType))).name(); }
} // namespace

PopUpLockSelect::PopUpLockSelect(QObject* parent)
    : ZTPopup(parent)
{
    if (ZTUserMe* m = me())
        connect(m, &ZTUser::lockChanged, this, &PopUpLockSelect::lockChanged);
}

int PopUpLockSelect::lock() const
{
    ZTUserMe* m = me();
    return m ? m->lock() : 0;
}

QString PopUpLockSelect::colorName() const { return colorOf(lock()); }

void PopUpLockSelect::choose(int lockType)
{
    hide();
    AppContext* app = AppContext::get();
    ZTUserMe* m = me();
    if (!app || !m || m->lock() == lockType)
        return;
    const int previous = m->lock();
    m->setLock(lockType);
    app->call(QStringLiteral("setLock"),
              [previous, lockType](const QVariant& reply) { onSetLock(reply, previous, lockType); }, {lockType});
}

// From mode 0, choosing 1 and then 2 leaves 2 standing when the refusal of 1 arrives: the message
// shows, but the lock is not touched. Static, as the popup may be gone by then.
void PopUpLockSelect::onSetLock(const QVariant& reply, int previous, int chosen)
{
    ZTUserMe* m = me();
    if (!m)
        return;
    if (reply.typeId() == QMetaType::QVariantMap) {
        m->setInvites(reply.toMap());
        return;
    }
    // A later choice already stands: this refusal is of one the user has left.
    if (m->lock() == chosen)
        m->setLock(previous);
    SharedPopups::system(QStringLiteral("lock_not_saved"));
}

void PopUpLockSelect::clearMyChat()
{
    AppContext* app = AppContext::get();
    ZTUserMe* m = me();
    if (!app || !m || m->id().isEmpty())
        return;
    if (app->connector)
        app->connector->router()->dispatch(QStringLiteral("clearChatHistory"), {m->id()});
    app->call(QStringLiteral("clearMyChat"));
    Statistic::trackEvent(QStringLiteral("user_actions"), QStringLiteral("clearMyChat"));
}

void PopUpLockSelect::showInvites()
{
    hide();
    ModerationHooks::get().showInviteUsers();
}

QObject* PopUpShowLockType::userObject() const { return m_user.data(); }

void PopUpShowLockType::setUserObject(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    disconnect(m_follow);
    m_user = u;
    // A lock change is passed on as userChanged, the signal that both currentState and colorName
    // are declared to notify with.
    if (u)
        m_follow = connect(u, &ZTUser::lockChanged, this, &PopUpShowLockType::userChanged);
    emit userChanged();
}

QString PopUpShowLockType::getCurrentState(int lockType) { return LockTypes::stateOf(lockType); }

QString PopUpShowLockType::currentState() const { return getCurrentState(m_user ? m_user->lock() : 0); }

QString PopUpShowLockType::colorName() const { return colorOf(m_user ? m_user->lock() : 0); }

PopUpBlockLevelSelect::PopUpBlockLevelSelect(QObject* parent)
    : ZTPopup(parent)
{
    // Read once, at construction: the fraction is cut and the result held to 0 to 5, so 7.0
    // selects 5 and 2.9 selects 2.
    if (ZTUserMe* m = me())
        m_selected = qBound(0, int(m->ignore_level()), MAX_LEVEL);
}

QVariantList PopUpBlockLevelSelect::levels() const
{
    QVariantList l;
    for (int i = 0; i <= MAX_LEVEL; ++i)
        l << i;
    return l;
}

void PopUpBlockLevelSelect::choose(int level)
{
    hide();
    AppContext* app = AppContext::get();
    ZTUserMe* m = me();
    if (!app || !m || level < 0 || level > MAX_LEVEL)
        return;
    const double previous = m->ignore_level();
    m->setIgnore_level(level);
    QPointer<ZTUserMe> self(m);
    // Shared by the error reply and the last argument of the POST. If 2 became 4 and the user then
    // chose 5, the failed 4 leaves 5 alone.
    auto restore = [self, previous, level] {
        // Only the level this request set goes back; a newer choice stands.
        if (self && self->ignore_level() == level)
            self->setIgnore_level(previous);
        SharedPopups::system(QStringLiteral("ignore_level_not_saved"));
    };
    JSONAPI::POST(
        QStringLiteral("set_ignore_level"),
        [restore](const QVariant& reply) {
        if (reply.toMap().contains(QStringLiteral("error")))
            restore();
        },
        {{QStringLiteral("inst"), app->config->instId()},
         {QStringLiteral("sid"), app->config->sessionId()},
         {QStringLiteral("level"), level}},
        true, restore);
}
