/*
 * Turns pushed effect data into chat lines, box animations and changes to the own user's record.
 * The cast and end handlers work at once on the pushed map. The thrown-effect handler first
 * reduces both users to ids and requests their loading, and its callback then looks them up in
 * PoolUsers to draw the clip and build the line. Chat output needs a current room, but the record
 * update and the clip do not depend on one.
 */
#include "effects/effectcallbacks.h"

#include "core/appcontext.h"
#include "effects/effectstable.h"
#include "effects/videoeffects.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/messagerender.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <cmath>

namespace {

constexpr int kCheckAfterEndS = 3; // "checkEffect" goes out this long after the nominal end
constexpr QRgb kFameGlyphColour = 0xC60303;
const QString kFameGlyph = QStringLiteral("\ue80f");

const SmartTextFormat* fameFormat()
{
    // Built once and kept for the life of the process, so the returned pointer stays valid after
    // the call.
    static const SmartTextFormat f(QColor(0x336600), false, {}, 12);
    return &f;
}

// A user may arrive as a bare id or as a map holding "id"; a map without that key gives an empty
// string.
QString idOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap().value(QStringLiteral("id")).toString();
    return v.toString();
}

// A start or end line from the own user in the current room; none without one.
void effectLine(int type, const QVariantMap& record)
{
    if (!ZTChat::currentRoom())
        return;
    AppContext* app = AppContext::get();
    auto* m = new ZTChatMessage(app ? app->me : nullptr, QString());
    m->type = type;
    m->effect = QVariant::fromValue<QObject*>(EffectModel::createFromFMS(record, m));
    ZTChat::addMessage(m);
}

// Fame as whole digits: 12.7 gives "12", and text that is not a number gives "0". The bound of
// 9e15 lies below 2^53, so the double is still exact and the cast to qint64 cannot overflow.
QString fameText(const QVariant& fame)
{
    const double d = fame.toDouble();
    if (!std::isfinite(d))
        return QStringLiteral("0");
    return QString::number(qint64(qBound(-9e15, std::trunc(d), 9e15)));
}

} // namespace

void EffectCallbacks::startEffect(const QVariant& effect)
{
    const QVariantMap record = effect.toMap();
    effectLine(ZTChatMessage::MSG_START_EFFECT, record);
    AppContext* app = AppContext::get();
    if (!app || !app->me)
        return;
    // A separate model from the one the chat line carries.
    EffectModel* current = EffectModel::createFromFMS(record);
    // Without a slot the nominal time is 0, leaving just the 3 extra seconds; a slot of 60 gives
    // 63.
    const int seconds = current->slot() ? current->slot()->time() : 0;
    app->me->setEffect(current, seconds + kCheckAfterEndS);
}

void EffectCallbacks::endEffect(const QVariant& effect)
{
    effectLine(ZTChatMessage::MSG_END_EFFECT, effect.toMap());
    if (AppContext* app = AppContext::get(); app && app->me)
        app->me->setEffect(nullptr, 0);
}

void EffectCallbacks::onMakeEffect(const QVariant& fromId, const QVariant& toId, const QVariant& effect, const QVariant& fame)
{
    const QString from = idOf(fromId);
    const QString to = idOf(toId);
    const QString name = effect.toString();
    if (to.isEmpty())
        return;
    QStringList ids{to};
    // Someone who throws an effect at themselves is requested once.
    if (!from.isEmpty() && from != to)
        ids.prepend(from);
    // The arguments are captured by value, so the callback does not depend on this call's locals.
    UserLoaderGAE::loadUsers(ids, [from, to, name, fame](const QMap<QString, ZTUser*>&) {
        showMadeEffect(from, to, name, fame);
    });
}

void EffectCallbacks::showMadeEffect(const QString& fromId, const QString& toId, const QString& effect, const QVariant& fame)
{
    // A name without a table row plays no clip, but its chat line is still written.
    if (const VideoEffects::Effect* row = VideoEffects::find(effect)) {
        ZTDisplayStream* stream = ZTDisplayStream::main();
        if (DisplayBox* box = stream && stream->boxes() ? stream->boxes()->getBoxByUid(toId) : nullptr)
            box->showEffect(QUrl(QString::fromLatin1(row->clip)), row->playMs, row->fades, 0, row->backAlpha);
    }
    ChatRoom* room = ZTChat::currentRoom();
    if (!room)
        return;
    ZTUser* sender = fromId.isEmpty() ? nullptr : PoolUsers::getUserById(fromId);
    ZTUser* target = PoolUsers::getUserById(toId);
    MessageRender* line = MessageRender::getSystem();
    line->addSmartText(Str::getBase(QStringLiteral("effect_") + effect),
                       {{QStringLiteral("from"), QVariant::fromValue<QObject*>(sender)},
                        {QStringLiteral("to"), QVariant::fromValue<QObject*>(target)}},
                       SmartText::systemFormat());
    line->addText(QStringLiteral(" "), SmartText::systemFormat());
    AppContext* app = AppContext::get();
    // The empty check keeps an own record without an id from matching an empty target.
    if (app && app->me && !app->me->id().isEmpty() && toId == app->me->id()) {
        line->addFontelloIcon(kFameGlyph, kFameGlyphColour);
        line->addText(QStringLiteral(" +") + fameText(fame) + QStringLiteral(" "), fameFormat());
    }
    room->appendLine(line);
}
