#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about orders of paid services and tips. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class OrderCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void offerTVOrder(const QVariant&, const QVariant&, const QVariant&) {}
    Q_INVOKABLE void cancelTVOrder(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void acceptTVOrder(const QVariant&) {}
    Q_INVOKABLE void rejectTVOrder(const QVariant&) {}
    Q_INVOKABLE void addedTVOrder(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void newTipsReceive(const QVariant&) {}
};
