#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about legions and achievements. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class LegionCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void createLegion(const QVariant& legion);
    Q_INVOKABLE void removeLegion(const QVariant& legion);
    Q_INVOKABLE void inLegion(const QVariant& legion, const QVariant& user);
    Q_INVOKABLE void outLegion(const QVariant& legion, const QVariant& user);
    Q_INVOKABLE void sendLegionInvite(const QVariant& legion);
    Q_INVOKABLE void cancelLegionInvite(const QVariant& legion);
    Q_INVOKABLE void updateLegionText(const QVariant& text);
    Q_INVOKABLE void onChangeTitleLegion(const QVariant& title);
    Q_INVOKABLE void onChangeEmblemaLegion(const QVariant& picture);
    Q_INVOKABLE void updateLegionMoney(const QVariant& coins);
    Q_INVOKABLE void updateLegionStats(const QVariant& userId, const QVariant& coins, const QVariant& fame);
    Q_INVOKABLE void clearStats();

signals:
    // My legion id was set by the server (the shown legion pages reload).
    void legionCreated();
    // My legion's emblem changed; views of it redraw.
    void emblemChanged(const QString& legionId);
};
