#include "standin/demogame.h"

#include "platform/emulator/corehost.h"
#include "platform/emulator/systemtable.h"
#include "platform/rtmp/connection.h"
#include "standin/sitepreviews.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>
#include <QJsonObject>
#include <QTimer>

namespace standin {

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pad as a player would hold it (bits: up, down, left, right, B, A, select, start):
// right most of the time, A now and then, a while to the left.
quint32 padAt(int frame)
{
    const int phase = frame % 150;
    quint32 w = 0x08;
    if (phase < 10)
        w |= 0x20;
    if (phase >= 100 && phase < 120)
        w = 0x04;
    return w;
}

} // namespace

DemoGame::DemoGame(Standin& s, QObject* parent)
    : QObject(parent)
    , m_s(s)
{
    // A reset clears the world's games and closes every video connection: start again.
    m_s.restartAfterReset(
        this, [this] { stop(); }, [this] { start(); });
}

DemoGame::~DemoGame() { stop(); }

bool DemoGame::start()
{
    const QString root = m_s.options().contentRoot;
    CoreHost::Game g;
    g.core = readFile(root + "/kite7/libs/nes.so");
    g.rom = readFile(root + "/kite7/games/hashgame.nes");
    g.buttons = SystemTable::find(QStringLiteral("nes")).buttons;
    if (g.core.isEmpty() || g.rom.isEmpty()) {
        fprintf(stderr, "zt-standin: no demo game: the NES core or game is missing in %s\n", qPrintable(root));
        return false;
    }
    m_host = new CoreHost(this);
    m_host->setMuted(true);
    if (!m_host->start(g)) {
        fprintf(stderr, "zt-standin: no demo game: %s\n", qPrintable(m_host->errorString()));
        delete m_host;
        m_host = nullptr;
        return false;
    }

    drawCatalogue(g.rom);

    const QString owner = QString::fromLatin1(kOwner);
    Broadcast b;
    b.ownerId = owner;
    b.type = "nesgame";
    b.streamName = owner + ":nes:u";
    b.startTS = QDateTime::currentMSecsSinceEpoch() - 600000;
    b.title = "Hash Run";
    b.lang = "ru";
    b.roomId = owner;
    m_s.world().broadcasts().insert(b.id(), b);
    m_s.world().nesGames()[owner] = NesGame{owner, b.id(), b.streamName, g.rom, owner, {}};

    const int port = m_s.ports().value("video").toObject().value("tcp").toInt();
    m_connection = new rtmp::Connection(this);
    const QString name = owner + "?sig=" + m_s.world().issueSession(owner);
    connect(m_connection, &rtmp::Connection::status, this, [this, name](const rtmp::Status& st) {
        if (!m_connection || st.code != "NetConnection.Connect.Success")
            return;
        m_connection->createStream([this, name](rtmp::Stream* stream) {
            m_stream = stream;
            connect(stream, &rtmp::Stream::status, this, [this](const rtmp::Status& s) {
                if (s.code == "NetStream.Publish.Start")
                    m_publishing = true;
            });
            stream->publish(name, "live");
        });
    });
    m_connection->open(QUrl(QString("rtmp://127.0.0.1:%1/live/_definst_").arg(port)));

    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DemoGame::frame);
    m_timer->start(kFrameMs);
    return true;
}

void DemoGame::drawCatalogue(const QByteArray& rom)
{
    // Each NES variant of the catalogue run from the start for its own while, so the previews
    // show the game's digits, each its own.
    const QByteArray start = m_host->save();
    int n = 0;
    for (TvGame& t : m_s.world().tvGames()) {
        if (t.system != "nes" || readFile(m_s.options().contentRoot + '/' + t.romFile) != rom)
            continue;
        m_host->load(start);
        const int frames = 60 + 97 * n++;
        for (int i = 0; i < frames; ++i)
            m_host->tick(padAt(i + n * 31));
        t.picture = m_host->frame();
    }
    m_host->load(start);
}

void DemoGame::frame()
{
    if (!m_host || !m_host->isRunning())
        return;
    const quint32 word = padAt(m_frame++);
    m_host->tick(word);
    // The room's preview on the site, from the game's own picture, as the owner's box puts it.
    if (m_frame % kPreviewFrames == 50)
        storePreview();
    if (!m_publishing || !m_stream)
        return;
    m_stream->send(QStringLiteral("i"), {double(word)});
    // As the first player does: a state at once, then after every 400 more frames.
    if (m_stateCounter == 0) {
        m_stateCounter = kStateInterval;
        const QByteArray state = m_host->save();
        if (!state.isEmpty())
            m_stream->send(QStringLiteral("s"), {state});
    } else {
        --m_stateCounter;
    }
}

void DemoGame::storePreview()
{
    const QImage frame = m_host->frame();
    if (frame.isNull())
        return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.write(frame.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // A game room's preview goes by the owner's id with "game", as the owner's box uploads it.
    SitePreviews::store(m_s, QString::fromLatin1(kOwner) + QStringLiteral("game"), jpeg);
}

void DemoGame::stop()
{
    if (m_timer)
        m_timer->stop();
    delete m_timer;
    m_timer = nullptr;
    m_publishing = false;
    m_stateCounter = 0;
    if (m_connection)
        m_connection->close();
    delete m_connection;
    delete m_host;
    m_host = nullptr;
}

} // namespace standin
