#pragma once

#include "app/layout/popup/ztpopup.h"
#include "broadcast-kinds/broadcaststats.h"
#include "broadcast-kinds/controlpanel.h"
#include "broadcast-kinds/titlepopups.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

class Broadcast;
class ZTUser;

// The start road every kind shares, and the kinds' part of the room display.
//
//   Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::TV, "45", "Russia Today");
//   BroadcastKinds::start(b, parent);   // at once into the own room, or asks the parent's owner
//
// install() registers the boxes of the kinds built here with the room display and drops the
// stored volume of a broadcast's streams when it ends.
class BroadcastKinds
{
public:
    static void install(QObject* context);

    // A guest is asked to log in; with a camera the start popup, else the no-camera popup.
    static void addCamera();

    // A new broadcast of the own user, started now (server time); not registered: the server's
    // announcement registers it. It lives as long as the application.
    static Broadcast* newBroadcast(const QString& type, const QString& streamName, const QString& title = {});
    // Without a parent: "publishBroadcast" at once. With one: the room id becomes the parent
    // owner's id and the wait popup gets a start function that publishes and then runs the
    // continuation at once.
    static void start(Broadcast* broadcast, Broadcast* parent);

    // The room display's hooks: the kind choice over another user's room, the title change of
    // the own broadcast, the description of a user.
    static void selectBroadcastType(Broadcast* parent);
    static void changeBroadcastTitle(Broadcast* broadcast);
    static void showBroadcastDescription(ZTUser* user, const QString& description);

    // The own user's id, empty for none.
    static QString myId();
    static bool isGuest();
};
