#pragma once

#include "app/layout/popup/ztpopup.h"
#include "broadcast-kinds/kindbox.h"
#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/soundcontrols.h"
#include "layout/display/broadcast.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cmath>
#include <functional>

#ifdef ZT_HAVE_WEBENGINE
#include <QWebEngineCertificateError>
#else
class QWebEngineCertificateError;
#endif

class JSONAPI;
class QQmlWebChannel;

// The seconds of a hosted video's ISO 8601 duration text ("PT4M13S" gives 253): hours,
// minutes and seconds after the first "PT", each optional and only whole digits counted;
// 0 without "PT". Saturates at the largest 32-bit value.
int YTDurationToSeconds(const QString& text);

// The video hosting's links and times.
//
//   YouTubeLinks::videoId("https://www.youtube.com/watch?v=aBcDeFgHiJk&t=42")  // "aBcDeFgHiJk"
//   YouTubeLinks::startOffset(now, now - 725900, 300)                          // 125
class YouTubeLinks
{
public:
    // The 11-character video id in a link or a bare id, in the letter case typed; a null
    // string when there is none. Texts over 11 characters are searched for a link of the
    // hosting's shapes, shorter ones must be an id.
    static QString videoId(const QString& text);
    // Where a viewer joins: the whole seconds since the start, modulo the duration; 0 for a
    // duration of 0 (nothing to reduce by) and for a start in the future.
    static int startOffset(double nowMs, double startTS, int duration);
    // "a / b m": the minutes played and the minutes of the video, each rounded.
    static QString timeLabel(int currentTime, int duration);
    // The player page's address from the settings; empty when it is not https.
    static QUrl playerAddress();
    // Whether the player's view may go there: its main frame only to the player's own origin
    // (https, the same host and port as the player's address), a frame inside the page also
    // to one of the `[youtube] frame_origins`.
    static bool allowsNavigation(const QUrl& url, bool mainFrame = true);
    // A certificate error of the player's page is accepted only for a chain that verifies
    // against the client's own CA file (the stand-in's test CA) for the page's host.
    static bool trustsCertificate(const QWebEngineCertificateError& error);
};

// The one object the player's page reaches over the web channel: the player's events in,
// the player's operations out (`command`, dispatched by the client's glue script to the
// page's player API from a fixed list). Nothing else of the client is published to the page.
class YouTubeChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Player events, from the page.
    Q_INVOKABLE void ready();
    Q_INVOKABLE void stateChange(int state);
    Q_INVOKABLE void error(int code);
    // The player's position, duration (seconds), volume (0 to 100) and mute state.
    Q_INVOKABLE void report(double currentTime, double duration, double volume, bool muted);

signals:
    void command(const QString& name, const QVariantList& args);

private:
    friend class YouTubeHost;
    friend class YouTubePlayer;
    // What the page last reported: it reports before it says it is ready.
    double m_time = 0;
    double m_duration = 0;
    int m_volume = 100;
    bool m_muted = false;
    std::function<void()> m_onReady;
    std::function<void(int)> m_onState;
    std::function<void(int)> m_onError;
};

// The hosted player as the client drives it: its operations go out as commands, and the
// values it reports are kept for the synchronous getters.
class YouTubePlayer : public QObject
{
    Q_OBJECT
public:
    explicit YouTubePlayer(YouTubeChannel* channel, QObject* parent = nullptr);

    void loadVideoById(const QString& id, double start);
    void playVideo();
    void pauseVideo();
    void stopVideo();
    void seekTo(double seconds, bool allowSeekAhead);
    double getCurrentTime() const { return m_channel ? m_channel->m_time : 0; }
    double getDuration() const { return m_channel ? m_channel->m_duration : 0; }
    int getVolume() const { return m_channel ? m_channel->m_volume : 100; }
    void setVolume(int volume);
    bool isMuted() const { return m_channel && m_channel->m_muted; }
    void mute();
    void unMute();
    void setSize(int width, int height);
    void destroy();

private:
    void send(const QString& name, const QVariantList& args = {});
    QPointer<YouTubeChannel> m_channel;
};

// Holds what a view of the hosted player shares: the page's channel object, the player once
// it is ready, and the page's address while it is to be shown.
class YouTubeHost : public QObject
{
    Q_OBJECT
public:
    explicit YouTubeHost(QObject* parent = nullptr);
    // Makes a new channel and shows the page (none when the address is not https).
    void load();
    // Drops the player and the page.
    void unload();
    YouTubeChannel* channel() const { return m_channel; }
    // The web channel that publishes `channel` as "player", and nothing else.
    QObject* webChannel() const;
    YouTubePlayer* player() const { return m_player; }
    QUrl pageUrl() const { return m_page; }

    std::function<void()> onReady;
    std::function<void(int)> onState;
    std::function<void(int)> onError;

signals:
    void changed();

private:
    QPointer<YouTubeChannel> m_channel;
#ifdef ZT_HAVE_WEBENGINE
    QPointer<QQmlWebChannel> m_web;
#endif
    QPointer<YouTubePlayer> m_player;
    QUrl m_page;
};

// Starts a broadcast of a hosted video: a link or an id, the video's title and duration from
// the hosting's data API, then the start road every kind shares.
class PopUpYoutubeStart : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kind panel")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpYoutubeStart.qml")
    Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY videoIdChanged)
    Q_PROPERTY(QString videoTitle READ videoTitle NOTIFY infoChanged)
    Q_PROPERTY(int duration READ duration NOTIFY infoChanged)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY infoChanged)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY videoIdChanged)
    Q_PROPERTY(QString viewState READ viewState NOTIFY infoChanged)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY infoChanged)
    Q_PROPERTY(QString reason READ reason NOTIFY infoChanged)
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
public:
    explicit PopUpYoutubeStart(QObject* parent = nullptr);
    ~PopUpYoutubeStart() override;

    QString videoId() const { return m_videoId; }
    void setVideoId(const QString& id);
    QString videoTitle() const { return m_title; }
    int duration() const { return m_duration; }
    // "m:ss", or "h:mm:ss" from an hour on.
    QString lengthText() const;
    QString previewUrl() const;
    QString viewState() const { return m_state; }
    bool startEnabled() const { return m_startEnabled; }
    // Why the start button is off, or what the lookup found wrong; empty when all is well.
    QString reason() const { return m_reason; }
    Broadcast* parentBroadcast() const { return m_parent; }
    void setParentBroadcast(Broadcast* b);

    // The view is complete: with a preset id, the watch link for the field and the lookup.
    Q_INVOKABLE QString opened();
    Q_INVOKABLE void inputChanged(const QString& text);
    Q_INVOKABLE void startClick();
    // The data API's address for an id (the query keys in the API's order).
    static QUrl lookupUrl(const QString& id);

signals:
    void videoIdChanged();
    void infoChanged();
    void parentBroadcastChanged();

private:
    void reloadInfo();
    void failed(quint64 token, const QString& text);

    QString m_videoId;
    QString m_title;
    int m_duration = 0;
    QString m_state = QStringLiteral("empty");
    QString m_reason;
    bool m_startEnabled = true;
    quint64 m_token = 0;
    QPointer<JSONAPI> m_request;
    QPointer<Broadcast> m_parent;
};

// The room box of a hosted video: every viewer plays it at the seconds since the broadcast
// began, modulo its duration, and it starts over in step when it ends. When the player starts
// playing more than STEP_TOLERANCE away from that point (its loading took that long), it is
// moved there, at most MAX_CORRECTIONS times a load.
class DisplayBoxYoutube : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(QObject* channel READ channel NOTIFY playerChanged)
    Q_PROPERTY(QObject* webChannel READ webChannel NOTIFY playerChanged)
    Q_PROPERTY(QObject* player READ player NOTIFY playerChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY playerChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY playerChanged)
    Q_PROPERTY(int currentTime READ currentTime NOTIFY timeChanged)
    Q_PROPERTY(int duration READ duration NOTIFY timeChanged)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY timeChanged)
    Q_PROPERTY(YoutubeSound* butSound READ butSound CONSTANT)
public:
    static constexpr double STEP_TOLERANCE = 0.5;
    static constexpr int MAX_CORRECTIONS = 3;

    explicit DisplayBoxYoutube(QObject* parent = nullptr);
    ~DisplayBoxYoutube() override;

    QUrl view() const override;
    QString stateFor() const override;
    QStringList controls() const override;
    void onEnterFrame() override;

    QObject* channel() const { return m_host->channel(); }
    QObject* webChannel() const { return m_host->webChannel(); }
    YouTubePlayer* player() const { return m_host->player(); }
    QUrl pageUrl() const { return m_host->pageUrl(); }
    bool hasPage() const { return !m_host->pageUrl().isEmpty() && m_host->channel(); }
    int currentTime() const { return m_currentTime; }
    int duration() const { return m_duration; }
    QString timeLabel() const { return YouTubeLinks::timeLabel(m_currentTime, m_duration); }
    YoutubeSound* butSound() const { return m_sound; }

    // Loads the broadcast's video at the seconds elapsed since its start, when the player exists.
    void update();
    Q_INVOKABLE void clicked();
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool mainFrame = true) const
    {
        return YouTubeLinks::allowsNavigation(url, mainFrame);
    }
    Q_INVOKABLE bool trustsCertificate(const QWebEngineCertificateError& error) const;
    void onCameraOffClick() override;

    // The box of a broadcast, where one is shown.
    static DisplayBoxYoutube* forBroadcast(const Broadcast* b);

signals:
    void playerChanged();
    void timeChanged();

protected:
    void initialize() override;
    void release() override;

private:
    void playerReady();
    void playAtElapsed();
    void keepInStep();
    void resized();

    YouTubeHost* m_host;
    YoutubeSound* m_sound;
    int m_currentTime = 0;
    int m_duration = 0;
    int m_corrections = 0;
};

// A hosted video to watch freely (the replay popups): seeking, pausing, the end. The view
// (YouTubeReplayPlayer.qml) makes it with `videoID` and shows the player's page.
class YouTubeDisplay : public QObject, public ReplayFace
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString videoID READ videoID WRITE setVideoID NOTIFY videoIDChanged)
    Q_PROPERTY(int currentTime READ currentTime NOTIFY timeChanged)
    Q_PROPERTY(int duration READ duration NOTIFY timeChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY timeChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(QObject* channel READ channel NOTIFY playerChanged)
    Q_PROPERTY(QObject* webChannel READ webChannel NOTIFY playerChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY playerChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY playerChanged)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool onStage READ onStage WRITE setOnStage NOTIFY onStageChanged)
    Q_PROPERTY(YoutubeSound* butSound READ butSound CONSTANT)
public:
    explicit YouTubeDisplay(QObject* parent = nullptr);
    ~YouTubeDisplay() override;

    QString videoID() const { return m_videoID; }
    void setVideoID(const QString& id);
    int currentTime() const { return m_currentTime; }
    int duration() const { return m_duration; }
    bool isComplete() const { return m_complete; }
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    QObject* channel() const { return m_host->channel(); }
    QObject* webChannel() const { return m_host->webChannel(); }
    QUrl pageUrl() const { return m_host->pageUrl(); }
    bool hasPage() const { return !m_host->pageUrl().isEmpty() && m_host->channel(); }
    bool hasPlayer() const { return m_host->player(); }
    YouTubePlayer* player() const { return m_host->player(); }
    bool onStage() const { return m_onStage; }
    void setOnStage(bool on);
    YoutubeSound* butSound() const { return m_sound; }

    Q_INVOKABLE void seekTo(double seconds);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void resize(int width, int height);
    // One frame's update of the position and the end.
    void step();
    Q_INVOKABLE bool allowsNavigation(const QUrl& url, bool mainFrame = true) const
    {
        return YouTubeLinks::allowsNavigation(url, mainFrame);
    }
    Q_INVOKABLE bool trustsCertificate(const QWebEngineCertificateError& error) const;

    double replayTime() const override { return m_currentTime; }
    double replayDuration() const override { return m_duration; }
    bool replayPaused() const override { return m_paused; }
    void setReplayPaused(bool paused) override { setPaused(paused); }
    bool replayComplete() const override { return m_complete; }
    void replaySeek(double seconds) override { seekTo(seconds); }
    void replayRelease() override { clear(); }

signals:
    void videoIDChanged();
    void timeChanged();
    void pausedChanged();
    void playerChanged();
    void onStageChanged();

private:
    void playerReady();
    void setTimes(int current, int duration, bool complete);

    YouTubeHost* m_host;
    YoutubeSound* m_sound;
    QString m_videoID;
    int m_currentTime = 0;
    int m_duration = 0;
    bool m_complete = false;
    bool m_paused = false;
    bool m_onStage = false;
    bool m_cleared = false;
    double m_pendingSeek = std::nan("");
    int m_width = 0;
    int m_height = 0;
    QMetaObject::Connection m_frameTick;
};
