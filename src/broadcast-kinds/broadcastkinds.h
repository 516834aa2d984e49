#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QMap>
#include <QObject>
#include <QPointer>

class Broadcast;

// The YouTube box of the room display.
class DisplayBoxYoutube : public QObject
{
    Q_OBJECT
public:
    explicit DisplayBoxYoutube(QObject* parent = nullptr);
    // Loads the broadcast's video at the seconds elapsed since its start, when the player exists.
    void update();
};

// The panel of broadcast-kind buttons of the layout state "my".
class PageMyControlPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PageMyControlPanel(QObject* parent = nullptr);
};

// The statistics of a finished own broadcast, and the counters of the running one.
class PopUpBroadcatStats : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpBroadcatStats.qml")
public:
    explicit PopUpBroadcatStats(QObject* parent = nullptr);
    QPointer<Broadcast> broadcast;
    static int newFame;
    static int newMoney;
    static int newLikes;
    static QMap<QString, QObject*> newFans; // fan id -> ZTUser
};

// Starts a live camera broadcast.
class PopUpStartLiveBroadcast : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpStartLiveBroadcast.qml")
public:
    explicit PopUpStartLiveBroadcast(QObject* parent = nullptr);
};

class BroadcastKinds
{
public:
    // A guest is asked to log in; with a camera the start popup, else the no-camera popup.
    static void addCamera();
};
