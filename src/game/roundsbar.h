#pragma once

#include "utils/hooktable.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Broadcast;
class DisplayBox;
class ZTPopup;
class ZTUser;

// What the room action bar asks of other features, installed by the composition root.
struct RoundsBarHooks
{
    // A popup of another feature by class name with its fields, shown; null when none is registered.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    // The popup class is registered (the bar leaves out what cannot open).
    std::function<bool(const QString& className)> hasPopup;
    // The user picker over these users; the picked one goes to onSelect.
    std::function<void(const QList<ZTUser*>& users, std::function<void(ZTUser*)> onSelect)> selectUser;
    // The user card's fan toggle for that user.
    std::function<void(ZTUser* user)> toggleFan;
    // The room link of a user id, for sharing.
    std::function<QString(const QString& userId)> refLink;
    // The page the own profile opens on next.
    std::function<void(const QString& page)> setOwnProfilePage;
    // The grid of live broadcasts rebuilt now.
    std::function<void()> reloadGrid;
    ZT_HOOK_TABLE(RoundsBarHooks, openPopup, hasPopup, selectUser, toggleFan, refLink, setOwnProfilePage, reloadGrid)
    static RoundsBarHooks& get();
    static void reset();
};

// The complaint's follow-up, run once the complaint form reports it sent: the owner joins
// the complained-about users, the grid is rebuilt and the user leaves the room.
class ComplaintFollowUp : public QObject
{
    Q_OBJECT
public:
    ComplaintFollowUp(const QString& ownerId, QObject* parent)
        : QObject(parent)
        , m_ownerId(ownerId)
    {}
public slots:
    void sent();

private:
    QString m_ownerId;
};

// The room action bar: the strip under the room's video with the round ring, the vote
// button, a text and the room's actions, in one of six width states ("nano" to "huge").
// It keeps no data: every action reads the round record and the room view's owner and
// current broadcast at the click. The view makes each state's controls on the state's first
// visit (`visited`), and the legion emblem only while the state has it.
class ZTGameRoundsUI : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY stateChanged)
    Q_PROPERTY(QString currentState READ currentState NOTIFY stateChanged)
    Q_PROPERTY(QStringList visited READ visited NOTIFY stateChanged)
    Q_PROPERTY(bool canComplain READ canComplain NOTIFY stateChanged)
public:
    explicit ZTGameRoundsUI(QObject* parent = nullptr);

    // The state for a width in pixels.
    Q_INVOKABLE static QString stateFor(double width);
    // Broadcast types whose complaint shows their stored preview, not the box.
    static bool usesStoredPreview(const QString& type);
    // The complaint's picture: the stored preview for those types, else the box drawn at its size.
    static QImage complaintPicture(Broadcast* broadcast, DisplayBox* box);
    // An opaque picture of the box at its width and height with its current frame drawn in.
    static QImage snapshot(DisplayBox* box);

    double width() const { return m_width; }
    void setWidth(double w);
    QString currentState() const { return m_state; }
    QStringList visited() const { return m_visited; }
    bool canComplain() const;

    Q_INVOKABLE void onRateClick();
    Q_INVOKABLE void onEmblemClick();
    Q_INVOKABLE void onComplainClick();
    Q_INVOKABLE void onPresentClick();
    Q_INVOKABLE void onFanClick();
    Q_INVOKABLE void onShareClick();
    Q_INVOKABLE void onEffectsClick();
    Q_INVOKABLE void onStartGameClick();
    Q_INVOKABLE void onShowClick();
    Q_INVOKABLE void onJoinClick();
    Q_INVOKABLE void onMoreClick();

    // The owners of the room's video boxes, one per id, in the boxes' order.
    static QList<ZTUser*> boxOwners();

signals:
    void stateChanged();

private:
    // The picker over the box owners (none when there is one), then `open` for the pick.
    void pickThen(const char* popupClass);
    double m_width = 0;
    QString m_state = QStringLiteral("nano");
    QStringList m_visited{QStringLiteral("nano")};
};
