#pragma once

#include "app/layout/popup/ztpopup.h"
#include "broadcast-kinds/kindbox.h"
#include "broadcast-kinds/soundcontrols.h"
#include "platform/media/streamplayer.h"
#include "broadcast-kinds/titlepopups.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/playedslot.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>


// The desktop studio's side of a broadcast: the installation's stream key and the publish
// tokens of the own studio broadcasts of this run.
//
// The key (a random number below 100000000 in base 32, kept as "streamKey") only names the
// stream: "mp4:trans/" + the user id + the key + ".f4v". What lets the studio publish there is
// the token the chat server gives the owner alone when the broadcast is announced, at least
// 128 random bits, which the video server asks for with the publish; it is kept in memory for
// the run and never stored, and the name other clients learn holds none of it.
class Studio
{
public:
    // The key of a random share in [0, 1).
    static QString makeKey(double random);
    // The stored key, made and stored first when there is none; when the store cannot keep
    // it, one key for this run.
    static QString streamKey();
    static QString streamName(const QString& userId) { return userId + streamKey(); }
    static QString streamPath(const QString& streamName);

    static void setToken(const QString& broadcastId, const QString& token);
    static QString token(const QString& broadcastId);
    // The path the studio publishes to: the stream path and the token.
    static QString publishPath(const QString& streamName, const QString& token);

    static void reset();
};

// Announces a studio broadcast ("publishBroadcast" with exactly type, stream name, start,
// duration 0, title and language), then shows where the studio is to send it.
class PopUpStartGDBroadcast : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kind panel")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpStartGDBroadcast.qml")
    Q_PROPERTY(QString broadcastTitle READ broadcastTitle WRITE setBroadcastTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(QString proposedTitle READ proposedTitle NOTIFY broadcastTitleChanged)
public:
    explicit PopUpStartGDBroadcast(QObject* parent = nullptr);

    static SharedTitle* shared();
    QString broadcastTitle() const { return shared()->value(); }
    void setBroadcastTitle(const QString& t) { shared()->setValue(t); }
    QString proposedTitle() const { return BroadcastTitles::getTitle(broadcastTitle()); }

    // The popup closes first; a blank title is refused with a popup and nothing is sent.
    Q_INVOKABLE QString startClick(const QString& fieldText);
    // The studio's page at its maker.
    Q_INVOKABLE void studioPageClick();

signals:
    void broadcastTitleChanged();
};

// Tells the owner the path to give the studio: copy puts it (with the publish token) on the
// clipboard once the server has answered; the download button opens the studio's installer.
class PopUpStartGDBroadcastTutorial : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the studio start and the studio box")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpStartGDBroadcastTutorial.qml")
    Q_PROPERTY(QString path READ path CONSTANT)
    // "waiting" for the server, "ready" with the token, "refused" without one.
    Q_PROPERTY(QString tokenState READ tokenState NOTIFY tokenStateChanged)
public:
    PopUpStartGDBroadcastTutorial(const QString& broadcastId, const QString& streamName, QObject* parent = nullptr);
    QString path() const;
    QString tokenState() const;
    // The server's answer to the announcement.
    void answered(const QVariant& reply);

    Q_INVOKABLE void downloadClick();
    Q_INVOKABLE bool copyClick();
    Q_INVOKABLE void closeClick() { hide(); }

signals:
    void tokenStateChanged();

private:
    QString m_broadcastId;
    QString m_streamName;
    bool m_refused = false;
};

// A studio broadcast (type "gdeck") in the room: the stream played through the video server
// for everyone, its owner too, covering the box and dragged to choose the part shown; the
// preview picture under it for viewers until frames come. The owner's box hands a frame to
// the room preview 200 shown frames after the first and then every 1000 (500 after a failed
// grab). States "loading", "my" (stop, volume, help) and "other" (volume); a room owner
// cannot stop a guest's studio from here.
class DisplayBoxGdeck : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource CONSTANT)
    Q_PROPERTY(media::VideoFrameSource* previewSource READ previewSource CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY wrapperChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperX READ wrapperX NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperY READ wrapperY NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperWidth READ wrapperWidth NOTIFY wrapperChanged)
    Q_PROPERTY(double wrapperHeight READ wrapperHeight NOTIFY wrapperChanged)
    Q_PROPERTY(ZTSound* butSound READ butSound CONSTANT)
public:
    static constexpr int FIRST_GRAB = 200;
    static constexpr int GRAB_EVERY = 1000;
    static constexpr int GRAB_RETRY = 500;
    static constexpr double BUFFER_TIME = 2.0;

    explicit DisplayBoxGdeck(QObject* parent = nullptr);
    ~DisplayBoxGdeck() override;

    static QString streamPath(const QString& streamName) { return Studio::streamPath(streamName); }
    // The stream name begins with the owner's id (and goes on past it).
    static bool isOwnersStream(const Broadcast* b);

    QUrl view() const override;
    QString stateFor() const override;
    QStringList controls() const override;
    QImage getPreview() override;
    void onEnterFrame() override;

    media::VideoFrameSource* frameSource() const;
    media::VideoFrameSource* previewSource() const;
    media::StreamPlayer* player() const { return m_player; }
    NetStreamSlot* stream() const { return m_played.slot(); }
    bool hasPreview() const;
    bool videoVisible() const { return m_videoVisible; }
    double wrapperX() const { return m_fit.x; }
    double wrapperY() const { return m_fit.y; }
    double wrapperWidth() const { return m_fit.width; }
    double wrapperHeight() const { return m_fit.height; }
    double offsetX() const { return m_pan.offsetX; }
    double offsetY() const { return m_pan.offsetY; }
    int frameCounterForScreen() const { return m_frameCounter; }
    ZTSound* butSound() const { return m_sound; }
    void setPreviewBitmap(const QImage& picture);

    Q_INVOKABLE void pointerPressed(double x, double y);
    Q_INVOKABLE void pointerMoved(double x, double y);
    Q_INVOKABLE void pointerReleased();
    Q_INVOKABLE void clicked();
    Q_INVOKABLE void onSettingsClick();
    // One shown frame of the owner's box: counts down to the next grab and hands the picture
    // to the preview; true when it grabbed. A null picture (a failed grab) waits 500 frames.
    bool previewStep(const QImage& frame);

signals:
    void wrapperChanged();

protected:
    void stateEntered(const QString& state) override;
    void addedToStage() override;
    void release() override;

private:
    void streamReady(NetStreamSlot* slot);

    media::StreamPlayer* m_player;
    StillPicture* m_preview;
    ZTSound* m_sound;
    PlayedSlot m_played;
    CoverFit m_fit;
    DragPan m_pan;
    bool m_videoVisible = false;
    bool m_previewAsked = false;
    int m_frameCounter = FIRST_GRAB;
};
