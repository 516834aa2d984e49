#pragma once

// --demo: the demo world's live broadcasters publish the media layer's synthetic camera to
// the stand-in's own video server, so their rooms show moving pictures.

#include <QList>
#include <QObject>
#include <QPointer>

namespace rtmp {
class Connection;
}
namespace media {
class SyntheticCamera;
class StreamEncoder;
} // namespace media

namespace standin {

class Standin;

class DemoBroadcasters : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxStreams = 3;

    explicit DemoBroadcasters(Standin& s, QObject* parent = nullptr);
    ~DemoBroadcasters() override;
    void start();
    void stop();

private:
    Standin& m_s;
    QList<QPointer<rtmp::Connection>> m_connections;
    QList<media::SyntheticCamera*> m_cameras;
    QList<media::StreamEncoder*> m_encoders;
};

} // namespace standin
