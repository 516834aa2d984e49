/*
 * Publishes a synthetic stream for each live broadcast of the world, up to kMaxStreams, and saves
 * still frames of them as site previews. start() fills m_streams and m_owners in step, and
 * storePreviews() relies on an index meaning the same broadcast in both. Early tries run every 500
 * ms until no picture is missing, while a 15 s timer keeps the previews fresh.
 */
#include "standin/demobroadcasters.h"

#include "standin/sitepreviews.h"
#include "standin/standin.h"
#include "standin/syntheticstream.h"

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
    m_s.restartAfterReset(
        this, [this] { stop(); }, [this] { start(); });
}

DemoBroadcasters::~DemoBroadcasters() { stop(); }

void DemoBroadcasters::start()
{
    const int port = m_s.ports().value("video").toObject().value("tcp").toInt();
    const QUrl url(QString("rtmp://127.0.0.1:%1/live/_definst_").arg(port));
    media::VideoEncoderSettings vs;
    vs.width = 320;
    vs.height = 240;
    vs.fps = 15;
    int n = 0;
    for (const auto& b : m_s.world().broadcasts()) {
        if (b.type != "live" || n >= kMaxStreams)
            continue;
        // Counted before use, so the tone argument below runs from 220 * 1.25 = 275 for the first
        // stream to 220 * 3 = 660 for the eighth.
        ++n;
        const QString name = QString("mp4:trans/_definst_%1.f4v?sig=%2&app=kite7").arg(b.id(), m_s.world().issueSession(b.ownerId));
        // Each room's voices apart.
        m_streams << new SyntheticStream(url, name, vs, 220.0 * (1.0 + 0.25 * n), this);
        m_owners << b.ownerId;
    }
    // The timer outlives stop() and is connected once; connecting on each start would store the
    // previews several times per tick.
    if (!m_previews) {
        m_previews = new QTimer(this);
        connect(m_previews, &QTimer::timeout, this, &DemoBroadcasters::storePreviews);
    }
    m_previews->start(15000);
    QTimer::singleShot(500, this, [this] { storeFirstPreviews(120); });
}

void DemoBroadcasters::storeFirstPreviews(int triesLeft)
{
    // With 120 tries at 500 ms this gives up after about a minute.
    if (storePreviews() > 0 && triesLeft > 1)
        QTimer::singleShot(500, this, [this, triesLeft] { storeFirstPreviews(triesLeft - 1); });
}

int DemoBroadcasters::storePreviews()
{
    int missing = 0;
    for (int i = 0; i < m_streams.size() && i < m_owners.size(); ++i) {
        const QImage frame = m_streams[i]->lastFrame();
        if (frame.isNull()) {
            ++missing;
            continue;
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        // 320 x 240 and 240 x 180 are both 4:3, so ignoring the aspect ratio distorts nothing.
        writer.write(frame.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        SitePreviews::store(m_s, m_owners[i], jpeg);
    }
    return missing;
}

void DemoBroadcasters::stop()
{
    // While the lists are empty, a retry still pending counts nothing missing and ends.
    qDeleteAll(m_streams);
    m_streams.clear();
    m_owners.clear();
    if (m_previews)
        m_previews->stop();
}

} // namespace standin
