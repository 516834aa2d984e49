#pragma once

// One publish of the media layer's synthetic camera and a tone to the stand-in's own video
// server, for the demo world's broadcasters and the desktop studio's stand-in. It connects,
// publishes live under its name, and stops when it goes.

#include "platform/media/encoder.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace rtmp {
class Connection;
}
namespace media {
class SyntheticCamera;
class SyntheticMicrophone;
} // namespace media

namespace standin {

class SyntheticStream : public QObject
{
    Q_OBJECT

public:
    SyntheticStream(const QUrl& videoServer, const QString& name, const media::VideoEncoderSettings& video,
                    double toneHz, QObject* parent = nullptr);
    ~SyntheticStream() override;

    // The camera's last picture (null before the first).
    QImage lastFrame() const;

private:
    QPointer<rtmp::Connection> m_connection;
    media::SyntheticCamera* m_camera;
    media::SyntheticMicrophone* m_microphone;
    media::StreamEncoder* m_encoder;
};

} // namespace standin
