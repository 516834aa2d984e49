#pragma once

// --demo: the demo world's live broadcasters (owners and guest cameras) publish the media
// layer's synthetic camera and a quiet tone to the stand-in's own video server, so their
// rooms show moving pictures with sound, and put a preview of their camera on the platform
// site every 15 s, as a publishing client does.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTimer;

namespace rtmp {
class Connection;
}
namespace media {
class SyntheticCamera;
class SyntheticMicrophone;
class StreamEncoder;
} // namespace media

namespace standin {

class Standin;

class DemoBroadcasters : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxStreams = 8;

    explicit DemoBroadcasters(Standin& s, QObject* parent = nullptr);
    ~DemoBroadcasters() override;
    void start();
    void stop();

private:
    Standin& m_s;
    QList<QPointer<rtmp::Connection>> m_connections;
    QList<media::SyntheticCamera*> m_cameras;
    QList<media::SyntheticMicrophone*> m_microphones;
    QList<media::StreamEncoder*> m_encoders;
    QStringList m_owners; // by camera
    QTimer* m_previews = nullptr;

    void storePreviews();
};

} // namespace standin
