// The second client of the publishing test, in a process of its own (the client is one
// application object per process): it logs in, waits for the broadcast of the user it is
// told to watch in its grid, reports the tile and its preview, enters that user's room and
// reports the stream it plays. One JSON object per line on stdout:
//
//   {"event": "ready"}
//   {"event": "tile", "id": ..., "preview": [w, h], "corner": "#rrggbb"}
//   {"event": "playing", "frames": n, "size": [w, h]}
//
//   gridpeer <settings file> <session id> <owner id>      exits 0 when done, 1 after 60 s

#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/roomnavigator.h"
#include "layout/display/broadcast.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplayselectcam.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/media/mixer.h"
#include "platform/media/streamplayer.h"
#include "support/clientfixture.h"
#include "user/ztuserme.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

namespace {
void say(const QJsonObject& o)
{
    std::fputs(QJsonDocument(o).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString settings = QString::fromLocal8Bit(argv[1]);
    const QString session = QString::fromLocal8Bit(argv[2]);
    const QString owner = QString::fromLocal8Bit(argv[3]);
    media::MediaMixer::setForceSilent(true);

    zt::test::ClientFixture client;
    client.prepare({.virtualTime = false, .settingsFile = settings});
    ZT* zt = client.make({"mode=test", "session_id=" + session});
    zt->start();

    enum Step { Login, Tile, Play } step = Login;
    QTimer poll;
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        ZTDisplaySelectCam* grid = zt->ztlayout->general;
        if (step == Login) {
            if (zt->currentState() == ZT::NORMAL && !zt->me->id().isEmpty() && zt->vconnector->isConnected()) {
                step = Tile;
                say({{"event", "ready"}});
            }
            return;
        }
        if (step == Tile) {
            Broadcast* tile = nullptr;
            for (Broadcast* b : grid->items())
                if (b && b->user() && b->user()->id() == owner)
                    tile = b;
            if (!tile)
                return;
            if (tile->preview().isNull()) {
                // Its tile on screen asks for the preview (this client has no view), and asks
                // again now and then as a returning user's grid does.
                if (tries++ % 15 == 0)
                    tile->updatePreview();
                return;
            }
            const QImage p = tile->preview();
            say({{"event", "tile"},
                 {"id", tile->id()},
                 {"preview", QJsonArray{p.width(), p.height()}},
                 {"corner", p.pixelColor(p.width() / 20, p.height() / 6).name()}});
            step = Play;
            RoomNavigator::play(owner);
            return;
        }
        DisplayBox* box = zt->ztlayout->stream->boxes()->getBoxByUid(owner);
        auto* live = qobject_cast<DisplayBoxLive*>(box);
        if (!live)
            return;
        if (!live->onStage())
            live->setOnStage(true); // as its view does
        if (live->player()->shownFrames() < 10)
            return;
        const QImage f = live->frameSource()->currentFrame();
        say({{"event", "playing"},
             {"frames", double(live->player()->shownFrames())},
             {"size", QJsonArray{f.width(), f.height()}}});
        QCoreApplication::exit(0);
    });
    poll.start(200);
    const int code = app.exec();
    client.resetClient();
    return code;
}
