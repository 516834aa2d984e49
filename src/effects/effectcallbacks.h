#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about enchantments. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class EffectCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onMakeEffect(const QVariant&, const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void startEffect(const QVariant&) {}
    Q_INVOKABLE void endEffect(const QVariant&) {}
};
