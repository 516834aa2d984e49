#pragma once

#include "broadcast-kinds/kindbox.h"
#include "broadcast-kinds/soundcontrols.h"
#include "platform/media/urlplayer.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

class MediaModel;

// Where a picture of srcW by srcH shows whole in a box of boxW by boxH: scaled by the smaller
// ratio and centred, with bars where the shapes differ.
struct ContainFit
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    static ContainFit compute(double boxW, double boxH, double srcW, double srcH);
    // The fit of a source's picture; none while its size is not known.
    static ContainFit of(const media::VideoFrameSource* source, double boxW, double boxH);
    bool operator==(const ContainFit&) const = default;
};

// Where a box shows its source's picture whole, and whether it shows one yet.
struct ShownPicture
{
    ContainFit fit;
    bool visible = false;
    // Fits the picture to the box again; true when anything changed.
    bool update(const media::VideoFrameSource* source, double boxW, double boxH);
};

// A TV channel (type "tv"): the row's HLS playlist played at the variant that fits the stage,
// the picture shown whole in the box. The player starts when the box initialises; the sound
// control sets its volume. A click on the picture makes the broadcast current and lays the
// boxes out (also when it is current already).
class DisplayBoxTV : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(media::VideoFrameSource* frameSource READ frameSource NOTIFY videoChanged)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY videoChanged)
    Q_PROPERTY(double videoX READ videoX NOTIFY videoChanged)
    Q_PROPERTY(double videoY READ videoY NOTIFY videoChanged)
    Q_PROPERTY(double videoWidth READ videoWidth NOTIFY videoChanged)
    Q_PROPERTY(double videoHeight READ videoHeight NOTIFY videoChanged)
    Q_PROPERTY(YoutubeSound* butSound READ butSound CONSTANT)
public:
    explicit DisplayBoxTV(QObject* parent = nullptr);
    ~DisplayBoxTV() override;

    QUrl view() const override;
    void onEnterFrame() override;

    media::UrlPlayer* hls() const { return m_hls; }
    media::VideoFrameSource* frameSource() const;
    bool videoVisible() const { return m_shown.visible; }
    double videoX() const { return m_shown.fit.x; }
    double videoY() const { return m_shown.fit.y; }
    double videoWidth() const { return m_shown.fit.width; }
    double videoHeight() const { return m_shown.fit.height; }
    YoutubeSound* butSound() const { return m_sound; }

    Q_INVOKABLE void clicked();
    // The TV box releases its player first, then ends the broadcast.
    void onCameraOffClick() override;

signals:
    void videoChanged();

protected:
    void initialize() override;
    void addedToStage() override;
    void release() override;

private:
    QPointer<media::UrlPlayer> m_hls;
    YoutubeSound* m_sound;
    ShownPicture m_shown;
};

// The band geometry of a radio box of w by h: bands of 8 pixels, as many as fit (at most 256)
// and centred, bars at most 120 high and at least 50 under the top, standing 6 above the
// bottom edge.
struct RadioGeometry
{
    int bands = 0;
    int maxBarHeight = 0;
    int holderBottom = 0; // the holder's bottom offset from the box's bottom edge
    int equalizerX = 0;
    static RadioGeometry compute(int width, int height);
};

// A radio station (type "radio"): the row's MP3 stream, opened once at the first state after
// "loading", drawn as a band equaliser of its own sound over the station's picture. Its state
// changes keep the sound running. A click on the box itself makes it current when another
// broadcast was.
class DisplayBoxRadio : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(QObject* sound READ soundObject NOTIFY soundChanged)
    Q_PROPERTY(int bands READ bands NOTIFY bandsChanged)
    Q_PROPERTY(int maxBarHeight READ maxBarHeight NOTIFY bandsChanged)
    Q_PROPERTY(int holderBottom READ holderBottom NOTIFY bandsChanged)
    Q_PROPERTY(int equalizerX READ equalizerX NOTIFY bandsChanged)
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY broadcastChanged)
    Q_PROPERTY(YoutubeSound* butSound READ butSound CONSTANT)
public:
    static constexpr int BAND_WIDTH = 8;
    static constexpr double EQUALIZER_OPACITY = 0.7;

    explicit DisplayBoxRadio(QObject* parent = nullptr);
    ~DisplayBoxRadio() override;

    QUrl view() const override;

    // The playback, once it started (none before, and after remove).
    media::UrlPlayer* player() const { return m_playing ? m_player.data() : nullptr; }
    QObject* soundObject() const;
    int opens() const { return m_opens; }
    int bands() const { return m_geometry.bands; }
    int maxBarHeight() const { return m_geometry.maxBarHeight; }
    int holderBottom() const { return m_geometry.holderBottom; }
    int equalizerX() const { return m_geometry.equalizerX; }
    QString pictureUrl() const;
    YoutubeSound* butSound() const { return m_sound; }

    Q_INVOKABLE void clicked();

signals:
    void soundChanged();
    void bandsChanged();

protected:
    void stateEntered(const QString& state) override;
    void release() override;

private:
    void open();
    void resized();

    QPointer<media::UrlPlayer> m_player;
    YoutubeSound* m_sound;
    RadioGeometry m_geometry;
    bool m_playing = false;
    bool m_openTried = false;
    int m_opens = 0;
};

// An HTML channel (type "tv_html"): the host page places its own element over the box
// ("APP.customHtmlBox.create" with "html" on each change of state, without it on each change
// of size; "APP.customHtmlBox.destroy" on remove). Without a host page the box shows the
// channel's address in its own web view at the same place. While it is on the stage the
// application's isShowedHTMLBox is set, which the box layout reads.
class DisplayBoxHTML : public KindBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(QUrl localPage READ localPage NOTIFY localPageChanged)
public:
    // The element's inset from the box: 1 at the sides, 36 at the top, 4 at the bottom.
    static constexpr int INSET_LEFT = 1;
    static constexpr int INSET_TOP = 36;

    explicit DisplayBoxHTML(QObject* parent = nullptr);
    ~DisplayBoxHTML() override;

    QUrl view() const override;
    QStringList controls() const override;
    QUrl localPage() const { return m_localPage; }

    // The view reports where the box's point (1, 36) lies on the stage.
    Q_INVOKABLE void setStagePoint(double x, double y);
    // The create call's object, with or without "html".
    QVariantMap createArgs(bool withHtml) const;

    Q_INVOKABLE void clicked();

signals:
    void localPageChanged();

protected:
    void stateEntered(const QString& state) override;
    void addedToStage() override;
    void removedFromStage() override;
    void release() override;

private:
    void resized();
    void setHtmlShown(bool on);
    MediaModel* channel() const;

    double m_stageX = 0;
    double m_stageY = 0;
    QSize m_sentSize;
    QUrl m_localPage;
    bool m_created = false;
};
