/*
 * Publishes a synthetic picture and tone over one connection for as long as the object lives. The
 * constructor wires the camera and microphone to the encoder and opens the connection; the rest
 * happens in callbacks, first on a successful connect, then once a stream has been created.
 * Nothing is captured or encoded before that.
 */
#include "standin/syntheticstream.h"

#include "platform/media/capture.h"
#include "platform/media/rtmpmedia.h"
#include "platform/rtmp/connection.h"

namespace standin {

SyntheticStream::SyntheticStream(const QUrl& videoServer, const QString& name,
                                 const media::VideoEncoderSettings& video, double toneHz, QObject* parent)
    : QObject(parent)
    , m_connection(new rtmp::Connection(this))
    , m_camera(new media::SyntheticCamera(this))
    , m_microphone(new media::SyntheticMicrophone(this))
    , m_encoder(new media::StreamEncoder(this))
{
    m_microphone->setFrequency(toneHz);
    m_microphone->setAmplitude(0.03); // quiet
    m_encoder->setVideoSettings(video);
    m_encoder->setCamera(m_camera);
    m_encoder->setMicrophone(m_microphone);
    connect(m_connection, &rtmp::Connection::status, this, [this, name](const rtmp::Status& st) {
        if (!m_connection || st.code != "NetConnection.Connect.Success")
            return;
        m_connection->createStream([this, name](rtmp::Stream* stream) {
            // The encoder is bound to the stream before the sources start, so that its first
            // packets have somewhere to go.
            media::RtmpMediaLink::bindPublisher(stream, m_encoder);
            stream->publish(name, "live");
            m_camera->start();
            m_microphone->start();
            m_encoder->start();
        });
    });
    m_connection->open(videoServer);
}

QImage SyntheticStream::lastFrame() const { return m_camera->lastFrame(); }

SyntheticStream::~SyntheticStream()
{
    // The encoder stops before the camera and microphone that feed it, and the connection closes
    // last.
    m_encoder->stop();
    m_camera->stop();
    m_microphone->stop();
    if (m_connection)
        m_connection->close();
}

} // namespace standin
