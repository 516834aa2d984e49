#pragma once

// A camera or a studio of a test: the media layer's synthetic camera (320x240 at 15 fps) and
// tone published to a video server under a name, in a mode ("live", "record"); the stream's
// statuses are kept. Stopping (or the end of the object) ends the publish.

#include "platform/media/capture.h"
#include "platform/media/encoder.h"
#include "platform/media/rtmpmedia.h"
#include "platform/rtmp/connection.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace zt::test {

class MediaPublisher : public QObject
{
    Q_OBJECT
public:
    MediaPublisher(const QUrl& url, const QString& name, const QString& mode)
    {
        media::VideoEncoderSettings vs;
        vs.width = 320;
        vs.height = 240;
        vs.fps = 15;
        m_encoder.setVideoSettings(vs);
        m_encoder.setCamera(&m_camera);
        m_encoder.setMicrophone(&m_microphone);
        connect(&m_conn, &rtmp::Connection::status, this, [this, name, mode](const rtmp::Status& s) {
            if (s.code != QLatin1String("NetConnection.Connect.Success"))
                return;
            m_conn.createStream([this, name, mode](rtmp::Stream* st) {
                connect(st, &rtmp::Stream::status, this, [this](const rtmp::Status& x) { statuses << x.code; });
                media::RtmpMediaLink::bindPublisher(st, &m_encoder);
                st->publish(name, mode);
            });
        });
        m_camera.start();
        m_microphone.start();
        m_encoder.start();
        m_conn.open(url);
    }
    ~MediaPublisher() override { stop(); }
    void stop()
    {
        m_conn.disconnect(this);
        m_encoder.stop();
        m_camera.stop();
        m_microphone.stop();
        m_conn.close();
    }
    QStringList statuses;

private:
    media::SyntheticCamera m_camera;
    media::SyntheticMicrophone m_microphone;
    media::StreamEncoder m_encoder;
    rtmp::Connection m_conn;
};

} // namespace zt::test
