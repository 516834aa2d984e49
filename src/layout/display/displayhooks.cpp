/*
 * Holds the one table of callbacks through which live video reaches other features. get() fills it
 * with defaults on first use and returns a reference, so setting a field replaces that hook for
 * all callers until reset() restores the defaults.
 */
#include "layout/display/displayhooks.h"

#include "core/staticreset.h"
#include "layout/display/broadcast.h"

namespace {
DisplayHooks defaults()
{
    // openGames is not set here and stays empty, so it must be tested before a call.
    DisplayHooks h;
    h.playPublicSound = [] {};
    h.isRecordAllow = [] { return true; };
    h.ownBroadcastStarted = [](Broadcast*) {};
    h.showBroadcastStats = [](Broadcast*) {};
    h.lastGameId = [] { return QString(); };
    h.youtubeStarted = [](Broadcast*) {};
    // The hook owns the request, so even this default has to delete it.
    h.addSubCamMessage = [](Broadcast* request) { delete request; };
    h.hideWaitResponseSubCam = [](const QString&) -> Broadcast* { return nullptr; };
    h.showAddMeInvite = [](ZTUser*) {};
    h.showRemoveMeInvite = [](ZTUser*) {};
    h.selectBroadcastType = [](Broadcast*) {};
    h.showBroadcastDescription = [](ZTUser*, const QString&) {};
    h.changeBroadcastTitle = [](Broadcast*) {};
    h.showTimeTable = [](ZTUser*) {};
    h.newRound = [](int) {};
    h.videoFullScreenChanged = [](bool) {};
    return h;
}
} // namespace

DisplayHooks& DisplayHooks::get()
{
    static DisplayHooks h = defaults();
    return h;
}

void DisplayHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(DisplayHooks::reset)
