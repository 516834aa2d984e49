/*
 * Tracks whose lock the button shows and opens the popup that fits. Each change of the room ids
 * runs follow, which picks the owner, moves the lockChanged connection to him and emits changed,
 * so that the properties are read again. A click asks the layout for its state and lets popupFor
 * choose the popup.
 */
#include "layout/chat/panel/butlock.h"
#include "user/locktype.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "layout/chat/chatroom.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QColor>

ButLock::ButLock(QObject* parent)
    : QObject(parent)
{
    connect(RoomNavigator::instance(), &RoomNavigator::idsChanged, this, &ButLock::follow);
    follow();
}

bool ButLock::inUserRoom() const { return RoomNavigator::currentRoomId().size() >= ChatRoom::USER_ROOM_ID_MIN; }

void ButLock::follow()
{
    ZTUser* owner = nullptr;
    if (inUserRoom())
        owner = PoolUsers::getUserById(RoomNavigator::currentRoomId());
    else if (AppContext* app = AppContext::get())
        owner = app->me;
    if (owner != m_owner) {
        // Without this, lock changes of the former owner would go on repainting the button.
        disconnect(m_lock);
        m_owner = owner;
        if (owner)
            m_lock = connect(owner, &ZTUser::lockChanged, this, &ButLock::changed);
    }
    // Emitted even for the same owner, because inUserRoom may have changed with the room.
    emit changed();
}

QObject* ButLock::ownerObject() const { return m_owner.data(); }

// The owner is a guarded pointer: unknown or already destroyed, he counts as lock 0.
int ButLock::lock() const { return m_owner ? m_owner->lock() : 0; }

QString ButLock::colorName() const { return QColor(QRgb(LockTypes::getColor(lock()))).name(); }

QString ButLock::popupFor(const QString& layoutState)
{
    if (layoutState == QLatin1String("my") || layoutState == QLatin1String("myScene"))
        return QStringLiteral("PopUpLockSelect");
    return QStringLiteral("PopUpShowLockType");
}

void ButLock::click()
{
    const auto& nav = RoomNavigator::services();
    const QString cls = popupFor(nav.layoutState ? nav.layoutState() : QString());
    const auto& open = ChatRoom::services().openPopup;
    if (!open)
        return;
    if (cls == QLatin1String("PopUpLockSelect"))
        open(cls, {});
    else
        open(cls, {{QStringLiteral("user"), QVariant::fromValue<QObject*>(m_owner.data())}});
}
