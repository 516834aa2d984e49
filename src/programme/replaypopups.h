#pragma once

// The replay popups of the news feed: three players (a hosted video's, a video file's, a
// recorded broadcast's) that share a play button, a play line, a size toggle and a count of the
// seconds watched per stay on the display, and the owner's view of a recorded broadcast (play,
// download, delete).
//
//   PopUpNavigator::open("PopUpVideoPlayer", {{"broadcastId", id}, {"user", author}});
//   // its view calls attach(host): the player view of the kind goes into `host` and stays
//   // with the popup while it is parked, so a stay under another popup keeps the playhead.
//
// The popup reaches the player only through the ReplayFace of its view's `player` object;
// a kind without a registered view shows "player not available".

#include "app/layout/popup/ztpopup.h"
#include "layout/display/broadcast.h"
#include "programme/tvservices.h"

#include <QDateTime>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <functional>
#include <limits>


class ReplayFace;
class ZTUser;

class ReplayPopup : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QDateTime creationTime READ creationTime WRITE setCreationTime NOTIFY creationTimeChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY creationTimeChanged)
    Q_PROPERTY(double prePercent READ prePercent NOTIFY playChanged)
    Q_PROPERTY(QString playGlyph READ playGlyph NOTIFY playChanged)
    Q_PROPERTY(double percent READ percent NOTIFY playChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY playChanged)
    Q_PROPERTY(bool fullSize READ fullSize NOTIFY sizeChanged)
    Q_PROPERTY(int fixedWidth READ fixedWidth NOTIFY sizeChanged)
    Q_PROPERTY(int fixedHeight READ fixedHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool playerMissing READ playerMissing NOTIFY playerChanged)
    Q_PROPERTY(QString linkText READ linkText NOTIFY playerChanged)
public:
    static inline const QString GLYPH_COMPLETE = QStringLiteral("\ue840");
    static inline const QString GLYPH_PAUSED = QStringLiteral("\ue83c");
    static inline const QString GLYPH_PLAYING = QStringLiteral("\ue83d");
    static constexpr int TOGGLED_WIDTH = 440;
    static constexpr int TOGGLED_HEIGHT = 400;

    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    QDateTime creationTime() const { return m_creationTime; }
    void setCreationTime(const QDateTime& time);
    QString dateText() const;
    double prePercent() const { return m_prePercent; }
    QString playGlyph() const { return m_glyph; }
    double percent() const { return m_percent; }
    QString timeText() const;
    bool fullSize() const { return m_fullSize; }
    int fixedWidth() const { return m_width; }
    int fixedHeight() const { return m_height; }
    bool playerMissing() const { return m_missing; }
    virtual QString linkText() const { return {}; }

    // The player kind ("vod", "youtube", "vk") and the inputs its view takes.
    virtual QString kind() const = 0;
    virtual QVariantMap playerInputs() const = 0;
    // The length used for seeking and for the cap of the watched seconds; 0 while unknown.
    virtual double replayLength() const;

    // The view's place for the player: made on the first call, moved there on later ones.
    Q_INVOKABLE void attach(QQuickItem* host);
    Q_INVOKABLE void detach(QQuickItem* host);
    QQuickItem* playerView() const { return m_view; }
    ReplayFace* face() const;

    Q_INVOKABLE void playClick();
    Q_INVOKABLE void startChangePlayhead();
    Q_INVOKABLE void preChangePlayhead(double share);
    Q_INVOKABLE void changePlayhead(double share);
    Q_INVOKABLE void toggleSize();
    // The popup leaves the display and only then gives its player back.
    Q_INVOKABLE void hide() override;

    // The watched seconds of this stay so far: capped at the length, cut toward zero.
    int watchedSeconds() const;
    // One per-frame refresh of the play button and the play line.
    void refresh();

signals:
    void userChanged();
    void creationTimeChanged();
    void playChanged();
    void sizeChanged();
    void playerChanged();

protected:
    ReplayPopup(int width, int height, QObject* parent);
    void cleanUp() override;
    // Reports the seconds of a stay that just ended.
    virtual void report(int seconds) = 0;

private:
    void onShownChanged();
    void releasePlayer();
    void fitView();

    QPointer<ZTUser> m_user;
    QDateTime m_creationTime;
    QPointer<QQuickItem> m_view;
    QPointer<QObject> m_player;
    QPointer<QQuickItem> m_host;
    QMetaObject::Connection m_frame;
    QMetaObject::Connection m_hostWidth;
    QMetaObject::Connection m_hostHeight;
    double m_prePercent = std::numeric_limits<double>::quiet_NaN();
    double m_percent = 0;
    QString m_glyph = GLYPH_PAUSED;
    qint64 m_shownAt = 0;
    bool m_onDisplay = false;
    bool m_dragging = false;
    bool m_fullSize = false;
    bool m_missing = false;
    int m_width;
    int m_height;
};

// A hosted (YouTube) video again; the seconds go to the chat server.
class PopUpYouTubePlayer : public ReplayPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpReplayPlayer.qml")
    Q_PROPERTY(QString videoID READ videoID WRITE setVideoID NOTIFY videoIDChanged)
public:
    explicit PopUpYouTubePlayer(QObject* parent = nullptr);
    QString videoID() const { return m_videoID; }
    void setVideoID(const QString& id);
    QString kind() const override { return QStringLiteral("youtube"); }
    QVariantMap playerInputs() const override;

signals:
    void videoIDChanged();

protected:
    void report(int seconds) override;

private:
    QString m_videoID;
};

// A VK video file again, from its start; the length is the news item's, known before playing.
class PopUpVKPlayer : public ReplayPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpReplayPlayer.qml")
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY broadcastChanged)
public:
    explicit PopUpVKPlayer(QObject* parent = nullptr);
    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* broadcast);
    QString kind() const override { return QStringLiteral("vk"); }
    QVariantMap playerInputs() const override;
    double replayLength() const override;
    QString linkText() const override;
    // Opens the file being played in the browser.
    Q_INVOKABLE void linkClick();
    // The file's address as the player gives it; empty unless it is a web address.
    QUrl videoURL() const;

signals:
    void broadcastChanged();

protected:
    void report(int seconds) override;

private:
    QPointer<Broadcast> m_broadcast;
};

// A recorded live broadcast again, from the video server; the seconds are a statistics event.
class PopUpVideoPlayer : public ReplayPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpReplayPlayer.qml")
    Q_PROPERTY(QString broadcastId READ broadcastId WRITE setBroadcastId NOTIFY broadcastIdChanged)
public:
    explicit PopUpVideoPlayer(QObject* parent = nullptr);
    QString broadcastId() const { return m_broadcastId; }
    void setBroadcastId(const QString& id);
    QString kind() const override { return QStringLiteral("vod"); }
    QVariantMap playerInputs() const override;

signals:
    void broadcastIdChanged();

protected:
    void report(int seconds) override;

private:
    QString m_broadcastId;
};

// The owner's recorded broadcast: play it, download the recording, delete it with its news.
class PopUpReplayEdit : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpReplayEdit.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString broadcastId READ broadcastId WRITE setBroadcastId NOTIFY fieldsChanged)
    Q_PROPERTY(QDateTime replayDate READ replayDate WRITE setReplayDate NOTIFY fieldsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString previewUrl READ previewUrl NOTIFY fieldsChanged)
public:
    explicit PopUpReplayEdit(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    QString broadcastId() const { return m_broadcastId; }
    void setBroadcastId(const QString& id);
    QDateTime replayDate() const { return m_date; }
    void setReplayDate(const QDateTime& date);
    QString dateText() const;
    QString previewUrl() const;
    // The recording's file on the video host; empty for ids that are not plain names.
    QString downloadUrl() const;

    Q_INVOKABLE void playClick();
    Q_INVOKABLE void downloadClick();
    Q_INVOKABLE void deleteClick();

private:
    QPointer<ZTUser> m_user;
    QString m_broadcastId;
    QDateTime m_date;
};

namespace ReplayPopups {
// "PopUpYouTubePlayer", "PopUpVKPlayer", "PopUpVideoPlayer", "PopUpReplayEdit".
QList<TVServices::PopupTarget> popupTargets();
// Drops a deleted replay's item from the main layout's news page, when it has one.
inline std::function<void(const QString& broadcastId)> removeFromNews;
} // namespace ReplayPopups
