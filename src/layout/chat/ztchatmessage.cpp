/*
 * Builds chat message records from server objects, gives them ids and decides whether the own user
 * may delete them. A record's time doubles as its id, so stampTime hands out strictly rising
 * times, and setTime also tells the MessageRender that owns the record.
 */
#include "layout/chat/ztchatmessage.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "layout/chat/messagerender.h"
#include "user/ztuserme.h"
#include "utils/smallutils.h"

#include <cmath>

namespace {
qint64 g_lastStamp = 0;
} // namespace

std::function<QObject*(const QVariantMap&, QObject*)> ZTChatMessage::effectFromFMS;

ZTChatMessage::ZTChatMessage(ZTUser* from, const QString& text, QObject* parent)
    : QObject(parent)
    , from(from)
    , text(restrict(text))
{}

QObject* ZTChatMessage::fromObject() const { return from.data(); }
QObject* ZTChatMessage::toObject() const { return to.data(); }

QString ZTChatMessage::restrict(const QString& text) { return TextFilter::restrict(text); }

ZTChatMessage* ZTChatMessage::createFromFMS(const QVariantMap& o, ZTUser* from, ZTUser* to)
{
    auto* m = new ZTChatMessage(from, o.value(QStringLiteral("text")).toString());
    m->to = to;
    bool ok = false;
    const double t = o.value(QStringLiteral("time")).toDouble(&ok);
    // A missing or unreadable time leaves the field NaN, and messageId is then empty.
    if (ok && std::isfinite(t))
        m->time = t;
    // "msgType" counts when it is a non-zero number or a non-empty text; 0 and none are NORMAL.
    const QVariant type = o.value(QStringLiteral("msgType"));
    const int ty = type.toInt();
    m->type = ty != 0 ? ty : NORMAL;
    m->options = o.value(QStringLiteral("options"));
    m->isPriv = o.value(QStringLiteral("priv")).toBool();
    const QVariant effect = o.value(QStringLiteral("effect"));
    if (effect.typeId() == QMetaType::QVariantMap && effectFromFMS) {
        // The message is passed as the parent, so the enchantment record can be freed together
        // with it.
        if (QObject* e = effectFromFMS(effect.toMap(), m))
            m->effect = QVariant::fromValue(e);
    }
    return m;
}

double ZTChatMessage::stampTime(qint64 serverTime)
{
    // Server times 1000, 1000, 900 and 1500 give the stamps 1000, 1001, 1002 and 1500: a repeated
    // or earlier time moves on by one.
    g_lastStamp = qMax(serverTime, g_lastStamp + 1);
    return double(g_lastStamp);
}

QString ZTChatMessage::messageId() const
{
    // The server's time is the id; one no integer holds names no line.
    if (!std::isfinite(time) || std::fabs(time) > NumberUtils::MAX_EXACT)
        return {};
    return QString::number(qint64(time));
}

bool ZTChatMessage::isDeletable() const
{
    // Private lines and event lines are out for everyone, staff included.
    if (isPriv || (type != NORMAL && type != BIG))
        return false;
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return false;
    const QString me = app->me->id();
    const ServerState* state = ServerState::instance();
    if (app->me->superadmin() || app->me->admin() || state->isSherif(me) || state->isPermModerator(me))
        return true;
    // Other users may delete only normal lines in the room that carries their own id. The empty
    // check keeps an unset id from matching a message without a room.
    return type == NORMAL && !me.isEmpty() && roomid == me;
}

void ZTChatMessage::setText(const QString& t)
{
    if (text == t)
        return;
    text = t;
    emit textChanged();
}

void ZTChatMessage::setTime(double t)
{
    // NaN equals nothing, so the first time given to an unstamped line always passes this test.
    if (time == t)
        return;
    time = t;
    emit timeChanged();
    // The line that shows the message tells its row (without a connection per line).
    if (auto* line = qobject_cast<MessageRender*>(parent()))
        emit line->messageIdChanged();
}

void ZTChatMessage::reset()
{
    g_lastStamp = 0;
    effectFromFMS = nullptr;
}

ZT_STATIC_RESET(ZTChatMessage::reset)
