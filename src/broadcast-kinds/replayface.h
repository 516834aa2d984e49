#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// What a replay popup asks of the player it holds (the recorded broadcast's, the hosted
// video's, the video file's), so the popups share one play button, play line and watched-seconds
// count whatever plays underneath. Times are seconds.
class ReplayFace
{
public:
    virtual ~ReplayFace() = default;
    virtual double replayTime() const = 0;
    // 0 while the length is not known yet.
    virtual double replayDuration() const = 0;
    virtual bool replayPaused() const = 0;
    virtual void setReplayPaused(bool paused) = 0;
    virtual bool replayComplete() const = 0;
    virtual void replaySeek(double seconds) = 0;
    // The popup is closing: give back the stream, the hosted player, the picture.
    virtual void replayRelease() = 0;

    // The face of a player object, or null when it has none.
    static ReplayFace* of(QObject* player) { return dynamic_cast<ReplayFace*>(player); }
};

// The players' views by kind ("vod", "youtube", "vk"). Each player's library adds its own at
// wiring, so the popups reach every player without depending on the players' libraries. A view
// makes its player object and exposes it as its `player` property (an object with a ReplayFace);
// the popup sets the view's inputs (broadcastId, videoID, broadcast and isPlayerPopUp) as
// initial properties.
namespace ReplayPlayers {
void add(const QString& kind, const QUrl& view);
// An empty address when none was added.
QUrl find(const QString& kind);
} // namespace ReplayPlayers
