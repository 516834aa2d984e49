// Frame 600 of the NES test game, drawn by nestopia in zt-corehost and shown by the frame item
// a game box uses: the window shows the game's own hash and frame count in its digits.

#include "pixelmoor/core/coreplayer.h"
#include "platform/emulator/systemtable.h"
#include "platform/media/mixer.h"
#include "platform/media/videoframeitem.h"
#include "support/qmlfixture.h"

#include <QFile>
#include <QQuickWindow>
#include <QtTest>

namespace {

// The game's digits, rows 0 to 6 of each 8x8 glyph (bit 7 is the leftmost pixel).
const quint8 kGlyphs[16][7] = {
    {0x3C, 0x66, 0x6E, 0x76, 0x66, 0x66, 0x3C}, {0x18, 0x38, 0x18, 0x18, 0x18, 0x18, 0x7E},
    {0x3C, 0x66, 0x06, 0x0C, 0x30, 0x60, 0x7E}, {0x3C, 0x66, 0x06, 0x1C, 0x06, 0x66, 0x3C},
    {0x0C, 0x1C, 0x3C, 0x6C, 0x7E, 0x0C, 0x0C}, {0x7E, 0x60, 0x7C, 0x06, 0x06, 0x66, 0x3C},
    {0x3C, 0x60, 0x7C, 0x66, 0x66, 0x66, 0x3C}, {0x7E, 0x06, 0x0C, 0x18, 0x30, 0x30, 0x30},
    {0x3C, 0x66, 0x66, 0x3C, 0x66, 0x66, 0x3C}, {0x3C, 0x66, 0x66, 0x3E, 0x06, 0x0C, 0x38},
    {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66}, {0x7C, 0x66, 0x66, 0x7C, 0x66, 0x66, 0x7C},
    {0x3C, 0x66, 0x60, 0x60, 0x60, 0x66, 0x3C}, {0x78, 0x6C, 0x66, 0x66, 0x66, 0x6C, 0x78},
    {0x7E, 0x60, 0x60, 0x7C, 0x60, 0x60, 0x7E}, {0x7E, 0x60, 0x60, 0x7C, 0x60, 0x60, 0x60},
};

// Eight hex digits read from the picture at a tile row and column (the picture may be cut by
// the core's overscan, so a shift of up to one tile is tried); empty when they do not read.
QString readDigits(const QImage& img, int row, int col)
{
    for (int dy : {0, -8})
        for (int dx : {0, -8}) {
            QString out;
            for (int i = 0; i < 8; ++i) {
                const int x0 = (col + i) * 8 + dx, y0 = row * 8 + dy;
                int match = -1;
                for (int g = 0; g < 16 && match < 0; ++g) {
                    bool same = true;
                    for (int y = 0; y < 7 && same; ++y)
                        for (int x = 0; x < 8 && same; ++x) {
                            const QRgb p = img.pixel(x0 + x, y0 + y);
                            const bool lit = qRed(p) + qGreen(p) + qBlue(p) > 690;
                            same = lit == bool(kGlyphs[g][y] & (0x80 >> x));
                        }
                    if (same)
                        match = g;
                }
                if (match < 0)
                    break;
                out += QString::number(match, 16);
            }
            if (out.size() == 8)
                return out;
        }
    return {};
}

} // namespace

class TestNetplayScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { media::MediaMixer::setForceSilent(true); }

    void frame600OfTheNesGame()
    {
        QFile core(QStringLiteral(ZT_NES_CORE)), rom(QStringLiteral(ZT_NES_GAME));
        QVERIFY(core.open(QIODevice::ReadOnly));
        QVERIFY(rom.open(QIODevice::ReadOnly));
        CorePlayerNetwork player(CoreModule{QStringLiteral("nes"), core.readAll()});
        player.setMuted(true);
        player.updateKeyCodes(SystemTable::find(QStringLiteral("nes")).keys);
        player.initNetworkEmulation(true, rom.readAll(), QStringLiteral("u"));
        QVERIFY2(player.isRunning(), qPrintable(player.errorString()));
        // Right, then B and Start now and then: never two opposite directions at once.
        for (int f = 0; f < 600; ++f)
            player.tick((f % 7 == 0 ? 0x08u : 0u) | (f % 11 == 0 ? 0x10u : 0u) | (f % 13 == 0 ? 0x80u : 0u));

        QQuickWindow window;
        window.resize(player.getWidth(), player.getHeight());
        media::VideoFrameItem item(window.contentItem());
        item.setSize(QSizeF(player.getWidth(), player.getHeight()));
        item.setSource(player.frames());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(item.hasFrame(), 10000);
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(!readDigits(shot = window.grabWindow(), 14, 12).isEmpty(), 10000);
        zt::test::QmlFixture::saveScreenshot(shot, QStringLiteral("netplay-nes-frame600"));

        const QImage frame = player.frames()->currentFrame();
        const QString hash = readDigits(frame, 14, 12);
        const QString count = readDigits(frame, 16, 12);
        QVERIFY(!hash.isEmpty());
        QCOMPARE(readDigits(shot, 14, 12), hash);
        QCOMPARE(readDigits(shot, 16, 12), count);
        // The game counts the frames it was given, less the few before its first interrupt.
        const int frames = count.toInt(nullptr, 16);
        QVERIFY2(frames > 580 && frames <= 600, qPrintable(count));
        player.remove();
    }
};

QTEST_MAIN(TestNetplayScreen)
#include "test_netplay_screen.moc"
