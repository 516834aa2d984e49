#pragma once

#include "app/layout/popup/ztpopup.h"
#include "broadcast-kinds/kindbox.h"
#include "broadcast-kinds/titlepopups.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/netstreamslot.h"
#include "platform/clock/timers.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Broadcast;

// The pictures of a slide show: scaling on the owner's side and the one decoder each side
// uses. Slides travel as baseline JPEG only, so a viewer decodes nothing else, and only
// within the slide limits of picture::Limits::slide(); the owner's own files may be JPEG, GIF
// or PNG.
class Slides
{
public:
    static constexpr int MAX_SIDE = 1000;
    static constexpr int JPEG_QUALITY = 80;
    static constexpr qsizetype MAX_SLIDE_BYTES = 2 << 20;
    static constexpr qint64 MAX_FILE_BYTES = 64 << 20;

    // The size sent: a side beyond MAX_SIDE scales both by MAX_SIDE over the larger side (the
    // height when equal), each truncated.
    static QSize scaledSize(const QSize& size);
    // Drawn at that size without smoothing.
    static QImage scaled(const QImage& picture);
    static QByteArray encode(const QImage& picture, int quality = JPEG_QUALITY);
    // A received slide: a null image for anything but a JPEG within the limits.
    static QImage decodeSlide(const QByteArray& bytes);
    // One of the owner's files: JPEG, GIF or PNG, a null image otherwise.
    static QImage decodeFile(const QByteArray& bytes);
};

// The owner's side of the one slide show a client runs: reads the chosen pictures one step
// at a time, scales and encodes them, and sends each as "nextSlide" (a JPEG byte array) on a
// stream of its own that carries no sound or pictures; every 5 s it re-sends the current one
// as "firstSlide" for viewers who came late.
//
//   SlideShowPublisher::start(files, random, broadcast);   // publishes once the link is up
//   SlideShowPublisher::nextSlide(true);                    // the owner's click: restarts 40 s
//   SlideShowPublisher::stop();
//
// The stream is named "mp4:trans/" + instance + broadcast id + ".f4v" (what viewers play); it
// is published under that name with "?sig=" and the session, as the camera is, so the video
// server takes a slide show only from its owner, and only over an encrypted link (or to
// loopback). Each time the slot gets a stream (the link came up, or came back) it publishes,
// starts the timers that are not running and steps once. The show stops by the owner's stop
// button, a refused start, the server ending the broadcast, and before a new start.
// `currentFileIndex` outlives a stop, so a new show goes on after the last index shown.
class SlideShowPublisher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QImage currentBitmap READ currentBitmap NOTIFY currentBitmapChanged)
public:
    static constexpr qint64 STEP_MS = 40000;
    static constexpr qint64 RESEND_MS = 5000;

    static SlideShowPublisher* instance();

    static void start(const QList<QUrl>& files, bool random, Broadcast* broadcast);
    static void stop();
    static void nextSlide(bool force = false);

    static QImage currentBitmap();
    static QByteArray currentJPEG();
    static QList<QUrl> files();
    static int currentFileIndex();
    static QString broadcastId();
    static bool isRunning();
    static NetStreamSlot* stream();
    static QString streamName(const QString& instId, const QString& broadcastId);
    // Random order: the draw for the next index (a share in [0, 1)); tests fix it.
    static std::function<double()>& random();

    static void reset();

signals:
    void currentBitmapChanged();

private:
    static void connected(NetStreamSlot* slot);
    static void firstSlide();
    static void send(const QString& handler);
};

// Starts a slide show: the title (proposed from the remembered one), random order, then the
// pictures from a file dialog. The title is checked before anything closes; a blank one is
// refused with a popup and the popup stays. A good one is remembered at once, so a cancelled
// dialog keeps it.
class PopUpStartSlideShow : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the kind panel")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpStartSlideShow.qml")
    Q_PROPERTY(QString broadcastTitle READ broadcastTitle WRITE setBroadcastTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(QString proposedTitle READ proposedTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
    Q_PROPERTY(bool random READ random WRITE setRandom NOTIFY randomChanged)
public:
    explicit PopUpStartSlideShow(QObject* parent = nullptr);

    static SharedTitle* shared();
    QString broadcastTitle() const { return shared()->value(); }
    void setBroadcastTitle(const QString& t) { shared()->setValue(t); }
    QString proposedTitle() const { return BroadcastTitles::getTitle(broadcastTitle()); }
    Broadcast* parentBroadcast() const { return m_parent; }
    void setParentBroadcast(Broadcast* b);
    bool random() const { return m_random; }
    void setRandom(bool on);

    // The start button with the field's text: true when the title is good and the file dialog
    // is to open; the trimmed text is written back to `broadcastTitle`.
    Q_INVOKABLE bool startClick(const QString& fieldText);
    // The dialog's choice: the popup closes and the show starts (none chosen starts nothing).
    Q_INVOKABLE void filesChosen(const QList<QUrl>& files);

signals:
    void broadcastTitleChanged();
    void parentBroadcastChanged();
    void randomChanged();

private:
    QPointer<Broadcast> m_parent;
    bool m_random = false;
};

// The two stacked layers a slide show cross-fades on: a new picture goes into the hidden
// layer, which comes on top and shows while the other hides (the first picture, and clearing,
// go into the first layer). The view fades the layers; it takes no clicks.
class SlideImage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held by the slide-show box")
    Q_PROPERTY(media::VideoFrameSource* img1 READ img1 CONSTANT)
    Q_PROPERTY(media::VideoFrameSource* img2 READ img2 CONSTANT)
    Q_PROPERTY(bool firstOnTop READ firstOnTop NOTIFY changed)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY changed)
public:
    explicit SlideImage(QObject* parent = nullptr);
    media::VideoFrameSource* img1() const { return m_img1; }
    media::VideoFrameSource* img2() const { return m_img2; }
    bool firstOnTop() const { return m_firstOnTop; }
    bool hasSource() const { return !m_source.isNull(); }
    QImage source() const { return m_source; }
    void setSource(const QImage& picture);

signals:
    void changed();

private:
    StillPicture* m_img1;
    StillPicture* m_img2;
    QImage m_source;
    bool m_firstOnTop = true;
};

// The data handlers a played slide show's stream reaches: the two slide messages and the
// stream's usual reports, nothing else of the box.
class SlideHandlers : public QObject
{
    Q_OBJECT
public:
    using Slide = std::function<void(const QByteArray&)>;
    SlideHandlers(Slide next, Slide first, QObject* parent)
        : QObject(parent)
        , m_next(std::move(next))
        , m_first(std::move(first))
    {}
    Q_INVOKABLE void nextSlide(const QVariantList& args) { pass(m_next, args); }
    Q_INVOKABLE void firstSlide(const QVariantList& args) { pass(m_first, args); }
    Q_INVOKABLE void onMetaData(const QVariantList&) {}
    Q_INVOKABLE void onTimeCoordInfo(const QVariantList&) {}

private:
    static void pass(const Slide& to, const QVariantList& args);
    Slide m_next;
    Slide m_first;
};

// A slide show (type "slideshow") in the room. The owner's box shows the publisher's current
// slide and plays nothing; every other box plays the stream and shows each "nextSlide", and a
// "firstSlide" while it shows nothing yet. States "loading", "my" (stop), "owner" (stop: the
// room owner takes a guest's show out) and "other". A click makes the box current; on the
// current own box it moves to the next slide.
class DisplayBoxSlideShow : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(SlideImage* slideBitmap READ slideBitmap CONSTANT)
public:
    static constexpr double BUFFER_TIME = 2.0;

    explicit DisplayBoxSlideShow(QObject* parent = nullptr);
    ~DisplayBoxSlideShow() override;

    QUrl view() const override;
    QString stateFor() const override;
    QStringList controls() const override;
    QImage getPreview() override;

    SlideImage* slideBitmap() const { return m_slide; }
    NetStreamSlot* stream() const { return m_slot; }
    QString playedName() const;

    // The stream's data handlers.
    Q_INVOKABLE void nextSlide(const QByteArray& bytes);
    Q_INVOKABLE void firstSlide(const QByteArray& bytes);
    Q_INVOKABLE void clicked();
    Q_INVOKABLE void onCameraOffClick() override;

protected:
    void stateEntered(const QString& state) override;
    void release() override;

private:
    void streamReady(NetStreamSlot* slot);
    void showOwnSlide();

    SlideImage* m_slide;
    quint64 m_slideSerial = 0; // the last slide received
    quint64 m_decodedSerial = 0; // the last one decoded
    SlideHandlers* m_handlers;
    QPointer<NetStreamSlot> m_slot;
    QString m_slotName;
    QMetaObject::Connection m_ownSlide;
};
