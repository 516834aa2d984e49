/*
 * Keeps one SyntheticStream for each stream path in m_studios, where creating a stream starts its
 * publish and deleting it ends it, and gives the Standin a callback that does both on request
 * until this object goes.
 */
#include "standin/studiopublisher.h"

#include "standin/standin.h"
#include "standin/syntheticstream.h"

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
    // The callback captures this object, so the Standin must let go of it before the object is
    // gone.
    m_s.setStudioPublisher({});
    stopAll();
}

bool StudioPublisher::start(const QString& path, QString* error)
{
    // A repeated start succeeds and keeps the running stream; a second insert would lose the
    // pointer to the first.
    if (m_studios.contains(path))
        return true;
    if (m_studios.size() >= kMaxStudios) {
        *error = "too many studios";
        return false;
    }
    const int port = m_s.ports().value("video").toObject().value("tcp").toInt();
    media::VideoEncoderSettings vs;
    vs.width = 640;
    vs.height = 360;
    vs.fps = 15;
    m_studios.insert(path, new SyntheticStream(QUrl(QString("rtmp://127.0.0.1:%1/live/_definst_").arg(port)), path,
                                               vs, 523.25, this));
    return true;
}

void StudioPublisher::stop(const QString& path) { delete m_studios.take(path); }

void StudioPublisher::stopAll()
{
    qDeleteAll(m_studios);
    m_studios.clear();
}

} // namespace standin
