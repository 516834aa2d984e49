#pragma once

#include "platform/media/capture.h"
#include "platform/media/encoder.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class Broadcast;
class NetStreamSlot;
class VideoStream;

// The publisher of the own camera and microphone: the stream of the own "live" broadcast,
// through a publishing slot of the video connector. The application object holds one as
// `publisher`.
//
//   publisher->publish(b);              // the broadcast the chat server accepted (result 2)
//   publisher->updateCamAndMic(true);   // the camera switch: front <-> back
//   ZTPublisher::updateQuality();       // deferred by its callers to the end of the frame
//   publisher->unpublish(b);            // the stream ends, camera and microphone are let go
//
// Publishing name: "mp4:trans/" + instance + broadcast id + ".f4v?sig=" + session +
// "&app=kite7". The session in it leaves the client only over an encrypted video link (or to
// loopback); a publish over anything else is refused with a popup, and the name is never
// logged or stored with its query.
//
// Idle until publish, publishing while its slot exists, idle again after unpublish. Each time
// the slot gets a stream (at once while the link is up, again after every reconnection) the
// stream handler attaches the encoder, chooses the front camera again, re-applies the quality
// and publishes: in mode "record" the first time (when recording is allowed, "live"
// otherwise), in mode "append" after a reconnection, so a drop does not erase what the
// server recorded so far.
//
// The encoder takes the camera's pictures at the camera's own mode (640 x 480 at 15 frames a
// second) and the budget of the quality step, in bytes per second: 200000 split among the
// room's boxes plus one, capped at 70 % of the measured link. The budget reaches the encoder
// only when it changes. Cameras and microphones come from the system, or the synthetic ones
// of the media layer where the settings ask for them (`[misc] synthetic_capture`).
class ZTPublisher : public QObject
{
    Q_OBJECT
public:
    static constexpr int BASE_BUDGET = 200000; // bytes per second
    static constexpr int CAMERA_WIDTH = 640;
    static constexpr int CAMERA_HEIGHT = 480;
    static constexpr qreal CAMERA_FPS = 15;
    static constexpr int KEYFRAME_INTERVAL = 48;
    static constexpr int MOTION_LEVEL = 5;
    static constexpr int MOTION_TIMEOUT_MS = 30000;
    static constexpr int MICROPHONE_RATE = 44100;
    static constexpr double BUFFER_TIME = 2.0;
    static constexpr qint64 ON_START_DELAY_MS = 2000;
    static constexpr qint64 PREVIEW_DELAY_MS = 500;
    static constexpr qint64 NOVICE_CHECK_MALE_MS = 120000;
    static constexpr qint64 NOVICE_CHECK_FEMALE_MS = 35000;

    // Where cameras and microphones come from; tests install their own.
    struct Devices
    {
        // The system's cameras, its default one first.
        std::function<QList<media::CameraInfo>()> cameras;
        std::function<media::VideoCapture*(const media::CameraInfo&, QObject* parent)> makeCamera;
        // None when the system has no microphone.
        std::function<media::AudioCapture*(QObject* parent)> makeMicrophone;
    };
    static void setDevices(const Devices& devices);
    static Devices systemDevices();

    explicit ZTPublisher(QObject* parent = nullptr);
    ~ZTPublisher() override;

    // The camera and microphone being published, or none. The camera is a media::VideoCapture.
    static QObject* currentCamera;
    static media::AudioCapture* currentMicrophone;
    static media::VideoCapture* camera();

    // Starts publishing a "live" broadcast (other kinds are ignored); onStart runs 2000 ms
    // after the camera's first activity.
    virtual void publish(Broadcast* broadcast, std::function<void()> onStart = {});
    virtual void unpublish(Broadcast* broadcast);
    void unpublishAll();
    // Re-attaches microphone and camera while the stream exists; with flip, the other camera.
    void updateCamAndMic(bool flip = false);
    // The quality step.
    static void updateQuality();

    // The first camera at that position ("front", "back"), else the default one; none when
    // the system has none. One object per camera for the whole run.
    static media::VideoCapture* getCamera(const QString& position);
    // At least two cameras face front or back: a switch is possible.
    static bool isFlip();

    static QString publishName(const QString& instId, const QString& broadcastId, const QString& sessionId);
    // The budget for a number of room boxes, with the link's mean when it was measured.
    static int budgetFor(int boxes, bool tested, int bandwidthKbps);
    // Whether a link may carry a session id: encrypted, or to loopback.
    static bool carriesSecrets(const QUrl& url);

    // The last budget given to the encoder (0: the next step applies); the stream settings.
    static int appliedBudget();
    static media::VideoEncoderSettings streamSettings();
    // How often the encoder got new settings (tests).
    int settingsChanges() const { return m_settingsChanges; }

    NetStreamSlot* slot() const;
    media::StreamEncoder* encoder() const { return m_encoder; }
    QString publishingName() const { return m_name; }
    // The modes the stream was published in, in order (the last one is the current).
    QStringList publishModes() const { return m_modes; }

    static void reset();

signals:
    // The current camera or microphone changed, or the camera stopped giving pictures.
    void devicesChanged();

private:
    void onStream(NetStreamSlot* slot);
    void onPublishStatus(const QString& code);
    void setCamera(media::VideoCapture* cam);
    void onCameraMuted(media::VideoCapture* cam);
    void applySettings(const media::VideoEncoderSettings& s);
    void listenToActivity(media::VideoCapture* cam, std::function<void()> onStart);
    void noviceCheck();
    void sendStartNotice();
    void refreshOwnBoxes();
    void releaseDevices();

    media::StreamEncoder* m_encoder = nullptr;
    QPointer<NetStreamSlot> m_slot;
    QPointer<VideoStream> m_stream;
    QString m_name;
    QStringList m_modes;
    int m_settingsChanges = 0;
    QMetaObject::Connection m_activity;
    bool m_failureShown = false;
    QString m_reportedError;
};
