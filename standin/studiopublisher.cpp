#include "standin/studiopublisher.h"

#include "platform/media/capture.h"
#include "platform/media/encoder.h"
#include "platform/media/rtmpmedia.h"
#include "platform/rtmp/connection.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

StudioPublisher::StudioPublisher(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    connect(&m_s, &Standin::worldReset, this, &StudioPublisher::stopAll);
    m_s.setStudioPublisher([this](const QString& path, bool on, QString* error) {
        if (on)
            return start(path, error);
        stop(path);
        return true;
    });
}

StudioPublisher::~StudioPublisher()
{
    m_s.setStudioPublisher({});
    stopAll();
}

bool StudioPublisher::start(const QString& path, QString* error)
{
    if (m_studios.contains(path))
        return true;
    if (m_studios.size() >= kMaxStudios) {
        *error = "too many studios";
        return false;
    }
    const int port = m_s.ports().value("video").toObject().value("tcp").toInt();
    Studio st;
    st.camera = new media::SyntheticCamera(this);
    st.microphone = new media::SyntheticMicrophone(this);
    st.microphone->setFrequency(523.25);
    st.microphone->setAmplitude(0.03);
    st.encoder = new media::StreamEncoder(this);
    media::VideoEncoderSettings vs;
    vs.width = 640;
    vs.height = 360;
    vs.fps = 15;
    st.encoder->setVideoSettings(vs);
    st.encoder->setCamera(st.camera);
    st.encoder->setMicrophone(st.microphone);
    auto* c = new rtmp::Connection(this);
    st.connection = c;
    auto* camera = st.camera;
    auto* microphone = st.microphone;
    auto* encoder = st.encoder;
    connect(c, &rtmp::Connection::status, this, [c, camera, microphone, encoder, path](const rtmp::Status& s) {
        if (s.code != "NetConnection.Connect.Success")
            return;
        c->createStream([camera, microphone, encoder, path](rtmp::Stream* stream) {
            media::RtmpMediaLink::bindPublisher(stream, encoder);
            stream->publish(path, "live");
            camera->start();
            microphone->start();
            encoder->start();
        });
    });
    c->open(QUrl(QString("rtmp://127.0.0.1:%1/live/_definst_").arg(port)));
    m_studios.insert(path, st);
    return true;
}

void StudioPublisher::stop(const QString& path)
{
    const Studio st = m_studios.take(path);
    if (st.encoder) {
        st.encoder->stop();
        st.encoder->deleteLater();
    }
    if (st.camera) {
        st.camera->stop();
        st.camera->deleteLater();
    }
    if (st.microphone) {
        st.microphone->stop();
        st.microphone->deleteLater();
    }
    if (st.connection) {
        st.connection->close();
        st.connection->deleteLater();
    }
}

void StudioPublisher::stopAll()
{
    const QStringList paths = m_studios.keys();
    for (const QString& p : paths)
        stop(p);
}

} // namespace standin
