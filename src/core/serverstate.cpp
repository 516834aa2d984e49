/*
 * Holds the state pushed by the server in one process-wide object and signals changes to its
 * readers. Every role change ends in setRoles(), which compares before it stores and signals. The
 * clock is not kept here: both time methods pass straight to TimeUtils, and reset() leaves it
 * alone.
 */
#include "core/serverstate.h"

#include "core/staticreset.h"
#include "utils/timeutils.h"

#include <QJSEngine>

ServerState* ServerState::instance()
{
    static ServerState* s = [] {
        auto* state = new ServerState;
        QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
        return state;
    }();
    return s;
}

ServerState* ServerState::create(QQmlEngine*, QJSEngine*) { return instance(); }

void ServerState::setRoles(const QString& queenId, const QString& kingId, const QMap<QString, int>& moderators)
{
    if (m_queenId == queenId && m_kingId == kingId && m_moderators == moderators)
        return;
    m_queenId = queenId;
    m_kingId = kingId;
    m_moderators = moderators;
    emit rolesChanged();
}

void ServerState::setModerator(const QString& id, int kind)
{
    // Edits a copy, because setRoles() compares with the stored map; a change made in place would
    // look like no change and send no signal.
    QMap<QString, int> mods = m_moderators;
    if (kind == 0)
        mods.remove(id);
    else
        mods.insert(id, kind);
    setRoles(m_queenId, m_kingId, mods);
}

void ServerState::setServerTime(qint64 ms) { TimeUtils::setServerTime(ms); }

qint64 ServerState::serverTime() const { return TimeUtils::serverTime(); }

bool ServerState::isModerator(const QString& id) const
{
    const int kind = moderatorKind(id);
    return kind == Moder::TEMP || kind == Moder::PERM || kind == Moder::SHERIF;
}

bool ServerState::setUserOnline(const QString& id, bool online)
{
    // Adding a user already present, or removing one who is absent, changes nothing and sends no
    // signal.
    if (m_onlineUsers.contains(id) == online)
        return false;
    if (online)
        m_onlineUsers.insert(id, true);
    else
        m_onlineUsers.remove(id);
    emit onlineUsersChanged();
    return true;
}

// While there is no queen or king the stored ids are empty, and an empty id would otherwise match
// them.
bool ServerState::isQueen(const QString& id) const { return !id.isEmpty() && (id == m_queenId || id == m_kingId); }

void ServerState::reset()
{
    ServerState* s = instance();
    s->setDelayGeneral(20);
    s->setDelayPrivate(5);
    s->setDoubleCoins(false);
    s->setDoubleFame(false);
    s->setOnlineUsers({});
    s->setTotalOnlineUsers(0);
    s->setRoles({}, {}, {});
}

ZT_STATIC_RESET(ServerState::reset)
