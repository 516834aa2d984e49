#pragma once

#include "app/layout/popup/ztpopup.h"
#include "broadcast-kinds/channelboxes.h"
#include "broadcast-kinds/kindbox.h"
#include "broadcast-kinds/replayface.h"
#include "broadcast-kinds/soundcontrols.h"
#include "platform/media/urlplayer.h"
#include "utils/property.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class Broadcast;
class QNetworkReply;
class StillPicture;

// What the client reads from a VK video's embedded-player page and how it plays it. The page
// itself is never fetched directly: the platform site's proxy ("social/proxy/?url=") returns
// its text. Everything found in that text is outside input, so addresses are checked before
// use: the page address must be https on the VK site with "/video_ext.php?", and pictures and
// MP4 files must be https on a host of the VK media list (settings [vk]).
//
//   QString page = VKVideo::acceptLink(pastedText);        // "https://vk.com/video_ext.php?..."
//   QNetworkReply* r = VKVideo::fetchPage(QUrl(page));      // capped in time and size
//   VKVideo::PageInfo info = VKVideo::readInfo(text);       // cover, duration, title
//   QStringList mp4 = VKVideo::streamUrls(text);            // in the order to try
namespace VKVideo {
constexpr int FETCH_TIMEOUT_MS = 20000;
constexpr qint64 MAX_PAGE_BYTES = 2 * 1024 * 1024;
// Accepted texts are longer than this.
constexpr int MIN_INPUT_LENGTH = 11;

// The page address the text holds (its first player link, with "https://" in front), empty
// when it holds none.
QString acceptLink(const QString& text);
// The check every viewer makes before asking the proxy for a broadcast's page.
bool isPageAddress(const QUrl& url);
// An https address on a host of the VK media list (or a subdomain of one).
bool isMediaAddress(const QUrl& url);

struct PageInfo
{
    QString preview; // empty when the page has none, or none that is allowed
    int duration = 0;
    QString title;
};
PageInfo readInfo(const QString& text);
// The MP4 addresses of the page, sizes 480, 360, 240 and 720, each as a bare address and
// under its "cache" key; addresses that are not allowed are left out.
QStringList streamUrls(const QString& text);

// The second of a looping video to start at: the whole seconds since the start, rounded
// (halves up), modulo the duration; 0 for a duration of 0.
int startSecond(qint64 nowMs, qint64 startMs, int duration);
// The file's address from a second: "&start=" and the second appended when it is not 0.
QUrl playAddress(const QString& url, int second);
// "<minutes> / <length in minutes> m" for a position in ms and a duration in seconds.
QString getTimeStr(qint64 positionMs, int duration);

// A GET of the page's text through the proxy; null when the address is not a VK page.
QNetworkReply* fetchPage(const QUrl& page);
// The help article on VK video broadcasts.
QUrl helpArticle();
} // namespace VKVideo

// The start popup of a VK video broadcast: the user pastes a player link (or an embed code
// holding one); the popup reads the page through the proxy and shows its cover, title and
// length, then starts a broadcast of kind "vk". A reply for an address that is no longer the
// current one is dropped (each fetch has its own token), and a failed fetch ends "loading"
// with a clear line, the start button staying off.
//
// States: "empty" (no accepted address), "loading", "normal" (a cover was found), "block"
// (the page has no allowed cover) and "failed" (the page could not be read); `notice` is the
// text key of the line shown in the last two.
class PopUpVideoVKStart : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kind panel")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpVideoVKStart.qml")
    ZT_PROPERTY(QString, videoPlayerURL, setVideoPlayerURL)
    ZT_PROPERTY(QString, videoPreviewURL, setVideoPreviewURL)
    ZT_PROPERTY(int, duration, setDuration, 0)
    ZT_PROPERTY(QString, videoTitle, setVideoTitle)
    ZT_PROPERTY(QString, state, setState, QStringLiteral("empty"))
    ZT_PROPERTY(QString, notice, setNotice)
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY stateChanged)
    Q_PROPERTY(media::VideoFrameSource* preview READ preview CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY hasPreviewChanged)
public:
    explicit PopUpVideoVKStart(QObject* parent = nullptr);
    ~PopUpVideoVKStart() override;

    Broadcast* parentBroadcast() const { return m_parent; }
    void setParentBroadcast(Broadcast* b);
    bool startEnabled() const;
    media::VideoFrameSource* preview() const;
    bool hasPreview() const { return m_hasPreview; }

    // The input's text after each change.
    Q_INVOKABLE void inputChanged(const QString& text);
    // The view is complete: a preset address is read at once.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void startClick();
    Q_INVOKABLE void helpClick();

signals:
    void parentBroadcastChanged();
    void hasPreviewChanged();

protected:
    void cleanUp() override;

private:
    void reloadInfo();
    void pageRead(quint64 token, QNetworkReply* reply);

    void showPreview(const QImage& picture);

    QPointer<Broadcast> m_parent;
    QPointer<QNetworkReply> m_reply;
    StillPicture* m_preview;
    quint64 m_token = 0;
    bool m_hasPreview = false;
};

// A VK video in the room: the player page is read again through the proxy, its MP4 files
// are tried in order as progressive downloads, and the video starts at the seconds since the
// broadcast began, modulo its length, so every viewer sees the same moment. At the end of the
// file it starts over. With isPlayerPopUp (the replay popup's player) it starts at 0, seeks
// freely and stops at the end, so the popup can show it completed.
//
// States as every kind box has them, "loading" until a file plays. `statusVisible` says that
// no file could be played (or the page named none that is allowed).
class DisplayBoxVK : public KindBox, public ReplayFace
{
    Q_OBJECT
    QML_ELEMENT
    ZT_PROPERTY(bool, isPlayerPopUp, setIsPlayerPopUp, false)
    ZT_PROPERTY(QString, videoURL, setVideoURL)
    ZT_PROPERTY(int, currentTime, setCurrentTime, 0)
    ZT_PROPERTY(double, bufferLength, setBufferLength, 0)
    ZT_PROPERTY(bool, isComplete, setIsComplete, false)
    ZT_PROPERTY(bool, statusVisible, setStatusVisible, false)
    ZT_PROPERTY(QString, timeText, setTimeText)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource NOTIFY videoChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY videoChanged)
    Q_PROPERTY(double videoX READ videoX NOTIFY videoChanged)
    Q_PROPERTY(double videoY READ videoY NOTIFY videoChanged)
    Q_PROPERTY(double videoWidth READ videoWidth NOTIFY videoChanged)
    Q_PROPERTY(double videoHeight READ videoHeight NOTIFY videoChanged)
    Q_PROPERTY(YoutubeSound* butSound READ butSound CONSTANT)
    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY areaChanged)
    Q_PROPERTY(double areaHeight READ areaHeight WRITE setAreaHeight NOTIFY areaChanged)
public:
    explicit DisplayBoxVK(QObject* parent = nullptr);
    ~DisplayBoxVK() override;

    QUrl view() const override;
    QString stateFor() const override;
    void onEnterFrame() override;

    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    Q_INVOKABLE void seekTo(double seconds);
    int seekTime() const { return m_seekTime; }
    QStringList streamURLS() const { return m_urls; }
    media::UrlPlayer* player() const { return m_player; }
    media::VideoFrameSource* frameSource() const;
    bool videoVisible() const { return m_shown.visible; }
    double videoX() const { return m_shown.fit.x; }
    double videoY() const { return m_shown.fit.y; }
    double videoWidth() const { return m_shown.fit.width; }
    double videoHeight() const { return m_shown.fit.height; }
    YoutubeSound* butSound() const { return m_sound; }
    // The replay popup's player has no room rectangle: it fits the video into this area.
    double areaWidth() const { return m_areaWidth; }
    void setAreaWidth(double w);
    double areaHeight() const { return m_areaHeight; }
    void setAreaHeight(double h);

    Q_INVOKABLE void clicked();
    void onCameraOffClick() override;

    double replayTime() const override { return currentTime(); }
    double replayDuration() const override;
    bool replayPaused() const override { return paused(); }
    void setReplayPaused(bool p) override { setPaused(p); }
    bool replayComplete() const override { return isComplete(); }
    void replaySeek(double seconds) override { seekTo(seconds); }
    void replayRelease() override { remove(); }

    // The stream's reports, as the player gives them.
    void onPlayStopped();
    void onNotFound();

signals:
    void pausedChanged();
    void videoChanged();
    void areaChanged();

protected:
    void initialize() override;
    void addedToStage() override;
    void release() override;

private:
    void pageRead(QNetworkReply* reply);
    void playNext();
    void play();
    void showFailure();
    void refit();

    QPointer<media::UrlPlayer> m_player;
    QPointer<QNetworkReply> m_reply;
    YoutubeSound* m_sound;
    QStringList m_urls;
    ShownPicture m_shown;
    int m_seekTime = 0;
    double m_areaWidth = 0;
    double m_areaHeight = 0;
    bool m_paused = false;
    bool m_seekSet = false;
};
