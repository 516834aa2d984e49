#pragma once

#include <QObject>
#include <QVariant>

// The chat server's pushes about enchantments and video effects, one method per push,
// spelled as the server knows it, arguments in the server's order.
//
// startEffect / endEffect: an enchantment was cast on the own user, or it ended: a start or
// end line in the current room and the own record's enchantment and seconds left.
// onMakeEffect: a video effect thrown at a user: its clip over the target's box when the
// room display shows one, and a line in the current room (with the fame the own user gained
// when it is the target).
class EffectCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onMakeEffect(const QVariant& fromId, const QVariant& toId, const QVariant& effect, const QVariant& fame);
    Q_INVOKABLE void startEffect(const QVariant& effect);
    Q_INVOKABLE void endEffect(const QVariant& effect);

    // Plays the effect over the target's box and writes its line; the users are loaded.
    static void showMadeEffect(const QString& fromId, const QString& toId, const QString& effect, const QVariant& fame);
};
