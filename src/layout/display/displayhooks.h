#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class Broadcast;
class ZTUser;

// What live video asks of the features that build on it (broadcast kinds, guest cameras and
// invitations, games, the application's sounds and settings), installed by the composition
// root and replaced by tests. Each default is harmless: it does nothing, or answers as an
// application without that feature would.
struct DisplayHooks
{
    // The public-message sound (an idol's or a friend's start notice).
    std::function<void()> playPublicSound;
    // The stored permission to record the own broadcasts (true unless the user turned it off).
    std::function<bool()> isRecordAllow;
    // The own broadcast started: its running statistics start again.
    std::function<void(Broadcast*)> ownBroadcastStarted;
    // The own broadcast ended after more than two minutes: the statistics popup.
    std::function<void(Broadcast*)> showBroadcastStats;
    // The id of the last console game played in the own room, empty when none.
    std::function<QString()> lastGameId;
    // A YouTube broadcast started again: its box seeks to the time since the start.
    std::function<void(Broadcast*)> youtubeStarted;

    // Guest cameras and invitations: the join request in the own room's chat (the hook owns
    // the record), the owner's decision closing the waiting popup for his room (the answer is
    // the broadcast offered there, none when no popup waits for him), and the two invitation
    // popups.
    std::function<void(Broadcast* request)> addSubCamMessage;
    std::function<Broadcast*(const QString& ownerId)> hideWaitResponseSubCam;
    std::function<void(ZTUser* owner)> showAddMeInvite;
    std::function<void(ZTUser* owner)> showRemoveMeInvite;

    // The room's controls: the broadcast-kind popup (joining with the owner's public
    // broadcast as the parent, none when he has none), the in-room games popup (none while the
    // client has no room games: their entries stay hidden), the description or title popup and
    // the owner's time table.
    std::function<void(Broadcast* parent)> selectBroadcastType;
    std::function<void()> openGames;
    std::function<void(ZTUser* owner, const QString& description)> showBroadcastDescription;
    std::function<void(Broadcast*)> changeBroadcastTitle;
    std::function<void(ZTUser* owner)> showTimeTable;

    // Entering a room: the application's current round becomes one of that number that starts
    // now, with no votes and no vote cost.
    std::function<void(int roundNum)> newRound;
    // The room's boxes went full screen, or came back (the application's flag follows).
    std::function<void(bool on)> videoFullScreenChanged;

    static DisplayHooks& get();
    static void reset();
};
