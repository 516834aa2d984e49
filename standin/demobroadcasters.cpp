#include "standin/demobroadcasters.h"

#include "platform/media/capture.h"
#include "platform/media/encoder.h"
#include "platform/media/rtmpmedia.h"
#include "platform/rtmp/connection.h"
#include "standin/sitepreviews.h"
#include "standin/standin.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonObject>
#include <QTimer>

namespace standin {

DemoBroadcasters::DemoBroadcasters(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    // A reset closes every video connection: publish again on the fresh world.
    connect(&m_s, &Standin::worldReset, this, [this] {
        stop();
        QTimer::singleShot(300, this, &DemoBroadcasters::start);
    });
}

DemoBroadcasters::~DemoBroadcasters() { stop(); }

void DemoBroadcasters::start()
{
    const int port = m_s.ports().value("video").toObject().value("tcp").toInt();
    const QUrl url(QString("rtmp://127.0.0.1:%1/live/_definst_").arg(port));
    int n = 0;
    for (const auto& b : m_s.world().broadcasts()) {
        if (b.type != "live" || n >= kMaxStreams)
            continue;
        ++n;
        const QString name = QString("mp4:trans/_definst_%1.f4v?sig=%2&app=kite7").arg(b.id(), m_s.world().issueSession(b.ownerId));
        auto* camera = new media::SyntheticCamera(this);
        auto* microphone = new media::SyntheticMicrophone(this);
        // Each room's voices apart, and quiet.
        microphone->setFrequency(220.0 * (1.0 + 0.25 * n));
        microphone->setAmplitude(0.03);
        auto* encoder = new media::StreamEncoder(this);
        media::VideoEncoderSettings vs;
        vs.width = 320;
        vs.height = 240;
        vs.fps = 15;
        encoder->setVideoSettings(vs);
        encoder->setCamera(camera);
        encoder->setMicrophone(microphone);
        auto* c = new rtmp::Connection(this);
        QPointer<rtmp::Connection> guard = c;
        connect(c, &rtmp::Connection::status, this,
                [this, guard, camera, microphone, encoder, name](const rtmp::Status& st) {
            if (!guard || st.code != "NetConnection.Connect.Success")
                return;
            guard->createStream([camera, microphone, encoder, name](rtmp::Stream* stream) {
                media::RtmpMediaLink::bindPublisher(stream, encoder);
                stream->publish(name, "live");
                camera->start();
                microphone->start();
                encoder->start();
            });
        });
        c->open(url);
        m_connections << c;
        m_cameras << camera;
        m_microphones << microphone;
        m_encoders << encoder;
        m_owners << b.ownerId;
    }
    if (!m_previews) {
        m_previews = new QTimer(this);
        connect(m_previews, &QTimer::timeout, this, &DemoBroadcasters::storePreviews);
    }
    m_previews->start(15000);
    QTimer::singleShot(1500, this, &DemoBroadcasters::storePreviews);
}

void DemoBroadcasters::storePreviews()
{
    for (int i = 0; i < m_cameras.size() && i < m_owners.size(); ++i) {
        const QImage frame = m_cameras[i]->lastFrame();
        if (frame.isNull())
            continue;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        writer.write(frame.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        SitePreviews::store(m_s, m_owners[i], jpeg);
    }
}

void DemoBroadcasters::stop()
{
    for (auto* e : m_encoders) {
        e->stop();
        e->deleteLater();
    }
    for (auto* cam : m_cameras) {
        cam->stop();
        cam->deleteLater();
    }
    for (auto* mic : m_microphones) {
        mic->stop();
        mic->deleteLater();
    }
    m_microphones.clear();
    for (const auto& c : m_connections) {
        if (c) {
            c->close();
            c->deleteLater();
        }
    }
    m_encoders.clear();
    m_cameras.clear();
    m_owners.clear();
    m_connections.clear();
    if (m_previews)
        m_previews->stop();
}

} // namespace standin
