// The core host process and its contract, on the tiny test core.

#include "platform/emulator/corehost.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <zlib.h>

namespace {

// A file that cannot be opened gives an empty array and no message here, so a wrong path first
// shows as a failed start() in a test.
QByteArray testCore()
{
    QFile f(QStringLiteral(ZT_TESTCORE));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first two ROM bytes steer the test core: format picks the pixel format, and flag turns on
// 'N' or 'S'. The default '-' matches neither, and the core does not read the last two bytes.
CoreHost::Game game(char format, char flag = '-')
{
    CoreHost::Game g;
    g.core = testCore();
    const char rom[] = {format, flag, 'x', 'y'};
    // The length must be given: format 0 is a zero byte, at which a plain C string would end, and
    // the array has no terminator.
    g.rom = QByteArray(rom, 4);
    // bit i drives libretro button i, so the test core's hash sees the word itself
    for (int i = 0; i < 12; ++i)
        g.buttons << i;
    return g;
}

// Hashes the raw bytes of the image, so two pictures compare equal only with the same pixel format
// and row length as well as the same colours.
QByteArray hashOf(const QImage& img)
{
    return QCryptographicHash::hash(QByteArrayView(img.constBits(), img.sizeInBytes()), QCryptographicHash::Sha256);
}

// Gives a repeatable but uneven input word for tick i. The product wraps at 32 bits, and the mask
// keeps 24 of them: i = 0 gives 0, i = 1 gives 0x9e3779. Two hosts fed from the same i therefore
// get the same word.
quint32 wordAt(int i) { return quint32((i * 2654435761u) >> 8) & 0xffffffu; }

} // namespace

class TestCoreHost : public QObject
{
    Q_OBJECT
private slots:
    void pixelFormats_data()
    {
        QTest::addColumn<char>("format");
        QTest::newRow("0RGB1555") << char(0);
        QTest::newRow("XRGB8888") << char(1);
        QTest::newRow("RGB565") << char(2);
    }
    // The test core paints its first row in four bands of 16 pixels, so x = 0, 16, 32 and 63 fall
    // in bands 0 to 3. The expected colours do not depend on the format, which makes the host's
    // conversion the thing under test.
    void pixelFormats()
    {
        QFETCH(char, format);
        CoreHost host;
        QVERIFY2(host.start(game(format)), qPrintable(host.errorString()));
        QCOMPARE(host.width(), 64);
        QCOMPARE(host.height(), 48);
        QVERIFY(host.tick(0));
        const QImage f = host.frame();
        QCOMPARE(f.size(), QSize(64, 48));
        // In the 16-bit formats full red arrives as 31 in five bits. It has to come out as 0xff,
        // and a plain shift by three would give only 0xf8.
        QCOMPARE(f.pixel(0, 0), 0xffff0000u);
        QCOMPARE(f.pixel(16, 0), 0xff00ff00u);
        QCOMPARE(f.pixel(32, 0), 0xff0000ffu);
        QCOMPARE(f.pixel(63, 0), 0xffffffffu);
        // one tick's sound: 735 stereo frames of the frame number
        QCOMPARE(host.samples().size(), 735 * 2);
        // The core raises its frame counter before it fills the sound, so the first tick carries 1
        // and not 0.
        QCOMPARE(host.samples().at(0), qint16(1));
    }

    // The netplay rests on this: a state and the same words give the same game elsewhere.
    void saveLoadAndEqualWordsGiveEqualFrames()
    {
        CoreHost first, second;
        QVERIFY2(first.start(game(1)), qPrintable(first.errorString()));
        QVERIFY(second.start(game(1)));
        // Only the first host plays these fifty ticks. The second is still at its start, so it can
        // match later only through the loaded state.
        for (int i = 0; i < 50; ++i)
            QVERIFY(first.tick(wordAt(i)));
        const QByteArray state = first.save();
        QVERIFY(!state.isEmpty());
        QVERIFY(second.load(state));
        QByteArray a, b;
        for (int i = 50; i < 200; ++i) {
            QVERIFY(first.tick(wordAt(i)));
            QVERIFY(second.tick(wordAt(i)));
            // The core's hash folds in all earlier words, so comparing at each tick shows the tick
            // at which the hosts part.
            QCOMPARE(hashOf(second.frame()), hashOf(first.frame()));
        }
        // The picture shows only the low 17 bits of the core's hash and nothing of the frame
        // counter; the state covers the rest.
        QCOMPARE(second.save(), first.save());
        // and a word that differs shows
        QVERIFY(first.tick(1));
        // From equal states the words 1 and 2 give hashes that differ by one, so the lowest bit
        // flips and the pattern changes.
        QVERIFY(second.tick(2));
        QVERIFY(hashOf(second.frame()) != hashOf(first.frame()));

        // a state loaded on the same host takes it back to the saved frame
        const QByteArray back = first.save();
        const QImage there = first.frame();
        QVERIFY(first.tick(7));
        QVERIFY(first.load(back));
        QVERIFY(first.tick(9));
        // The second host went its own way with the word 2 above. Loading the first one's state
        // puts both on the same line again, so the word 9 must give them the same picture.
        QVERIFY(second.load(back));
        QVERIFY(second.tick(9));
        QCOMPARE(hashOf(first.frame()), hashOf(second.frame()));
        QVERIFY(hashOf(there) != hashOf(first.frame()));
    }

    void emptySavesAndLoadsDoNothing()
    {
        CoreHost host;
        // With 'N' the core reports a state size of 0, which save() turns into an empty array
        // while the host keeps running.
        QVERIFY(host.start(game(0, 'N')));
        QVERIFY(host.tick(3));
        QVERIFY(host.save().isEmpty());
        QVERIFY(!host.load({}));
        QVERIFY(!host.load(QByteArray()));
        QVERIFY(host.isRunning());

        CoreHost other;
        QVERIFY(other.start(game(0)));
        QVERIFY(other.tick(3));
        // This core does have a state, so equal saves before and after show that the refused load
        // left it alone.
        const QByteArray before = other.save();
        QVERIFY(!other.load({}));
        QCOMPARE(other.save(), before);
    }

    // Hostile states are refused in the host and the game goes on.
    void hostileStatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("state");
        // A state of the test core has 1032 bytes. These 16 MiB of zeros pack into a small stream,
        // so the length of the input alone does not betray what it expands to.
        QByteArray bomb(16 * 1024 * 1024, '\0');
        // compressBound gives the worst case for the buffer; compress2 then writes the real length
        // into n, and the resize cuts off the unused tail.
        uLongf n = compressBound(uLong(bomb.size()));
        QByteArray zipped(qsizetype(n), '\0');
        compress2(reinterpret_cast<Bytef*>(zipped.data()), &n, reinterpret_cast<const Bytef*>(bomb.constData()),
                  uLong(bomb.size()), 9);
        zipped.resize(qsizetype(n));
        QTest::newRow("zlib bomb") << zipped;
        QTest::newRow("not zlib") << QByteArray("not a state at all");
        // This one is a valid stream, but it unpacks to 100 bytes where the core needs 1032.
        QByteArray shortState(100, 'a');
        n = compressBound(100);
        QByteArray z2(qsizetype(n), '\0');
        compress2(reinterpret_cast<Bytef*>(z2.data()), &n, reinterpret_cast<const Bytef*>(shortState.constData()), 100, 9);
        z2.resize(qsizetype(n));
        QTest::newRow("too short") << z2;
    }
    void hostileStatesAreRefused()
    {
        QFETCH(QByteArray, state);
        CoreHost host;
        QVERIFY(host.start(game(0)));
        QVERIFY(host.tick(5));
        const QByteArray before = host.save();
        QVERIFY(!host.load(state));
        QVERIFY(host.isRunning());
        QCOMPARE(host.save(), before);
        // A further tick shows that the host still answers calls after the refusal, beyond merely
        // being alive.
        QVERIFY(host.tick(6));
    }

    void muteSilencesTheSamples()
    {
        CoreHost host;
        QVERIFY(host.start(game(0)));
        host.setMuted(true);
        QVERIFY(host.tick(0));
        // Muted means no samples at all, not samples of value zero.
        QVERIFY(host.samples().isEmpty());
        host.setMuted(false);
        QVERIFY(host.tick(0));
        QCOMPARE(host.samples().size(), 735 * 2);
    }

    // The test core tries a socket and a new process while loading and fails when either works.
    void theHostOpensNoSocketAndStartsNoProgram()
    {
        CoreHost host;
        // The start itself is the check: with 'S' the core refuses the game as soon as socket() or
        // fork() succeeds, and a refused game makes start() fail.
        QVERIFY2(host.start(game(0, 'S')), qPrintable(host.errorString()));
    }

    void failuresAreReported()
    {
        CoreHost noCore;
        CoreHost::Game g = game(0);
        g.core = "not a shared object";
        QVERIFY(!noCore.start(g));
        QCOMPARE(noCore.errorString(), QStringLiteral("the core module does not load"));
        QVERIFY(!noCore.isRunning());

        CoreHost tooLarge;
        // The game is built anew for each case, so that just one thing is wrong with it and the
        // message can be tied to that.
        g = game(0);
        g.rom = QByteArray(16 * 1024 * 1024, 'x');
        QVERIFY(!tooLarge.start(g));
        QCOMPARE(tooLarge.errorString(), QStringLiteral("the game is too large"));

        CoreHost badGame;
        g = game(0);
        g.rom = "x"; // the test core wants two bytes
        QVERIFY(!badGame.start(g));
        QCOMPARE(badGame.errorString(), QStringLiteral("the core does not run this game"));

        CoreHost::setProgram(QStringLiteral("/nonexistent/zt-corehost"));
        CoreHost noHost;
        QVERIFY(!noHost.start(game(0)));
        // Only the opening words are compared, as more text may follow them.
        QVERIFY(noHost.errorString().startsWith(QStringLiteral("the core host does not start")));
        // The program path is static and would otherwise carry over to the hosts of later tests.
        CoreHost::setProgram({});
    }

    // The Debian core the demo serves, on the NES test game: two hosts agree after a state.
    void nestopiaRunsTheNesGame()
    {
        QFile core(QStringLiteral(ZT_NES_CORE)), rom(QStringLiteral(ZT_NES_GAME));
        QVERIFY2(core.open(QIODevice::ReadOnly), "scripts/setup-cores unpacks the cores");
        QVERIFY(rom.open(QIODevice::ReadOnly));
        CoreHost::Game g;
        g.core = core.readAll();
        g.rom = rom.readAll();
        // Bit i of the word presses the i-th libretro button in this list: bits 0 to 3 are up,
        // down, left and right, bit 4 is B, 5 is A, 6 is Select and 7 is Start. Eight entries are
        // why the words below are masked with 0xff.
        g.buttons = {4, 5, 6, 7, 0, 8, 2, 3};
        CoreHost first, second;
        QVERIFY2(first.start(g), qPrintable(first.errorString()));
        QVERIFY2(second.start(g), qPrintable(second.errorString()));
        QCOMPARE(first.width(), 256);
        for (int i = 0; i < 120; ++i)
            QVERIFY(first.tick(wordAt(i) & 0xff));
        // The second host has not run a tick yet, so the state carries it over the first 120
        // frames.
        QVERIFY(second.load(first.save()));
        for (int i = 120; i < 240; ++i) {
            QVERIFY(first.tick(wordAt(i) & 0xff));
            QVERIFY(second.tick(wordAt(i) & 0xff));
        }
        QCOMPARE(hashOf(second.frame()), hashOf(first.frame()));
        QVERIFY(!first.samples().isEmpty());
        // the digits are drawn: the picture has more than its background
        const QImage f = first.frame();
        // Looks at every second pixel of every second row; a picture of one flat colour would
        // leave a single entry.
        QSet<QRgb> colours;
        for (int y = 0; y < f.height(); y += 2)
            for (int x = 0; x < f.width(); x += 2)
                colours.insert(f.pixel(x, y));
        QVERIFY(colours.size() >= 2);
    }

    void aKilledHostReports()
    {
        CoreHost host;
        QVERIFY(host.start(game(0)));
        QSignalSpy died(&host, &CoreHost::died);
        ::kill(pid_t(host.pid()), SIGKILL);
        // No call is made on the host here: the event loop alone has to bring the news of its end.
        QTRY_COMPARE_WITH_TIMEOUT(died.count(), 1, 10000);
        QCOMPARE(died.at(0).at(0).toString(), QStringLiteral("the core host ended"));
        QVERIFY(!host.tick(0));
        QVERIFY(host.save().isEmpty());
        // The failed calls after the death must not report it a second time.
        QCOMPARE(died.count(), 1);

        // killed during a call: the call reports it
        CoreHost other;
        QVERIFY(other.start(game(0)));
        QSignalSpy died2(&other, &CoreHost::died);
        ::kill(pid_t(other.pid()), SIGKILL);
        QTest::qWait(0);
        // The kill may take a moment to show, so some ticks can still succeed; the bound of 100
        // keeps the test from looping forever.
        for (int i = 0; i < 100 && other.isRunning(); ++i)
            other.tick(0);
        QVERIFY(!other.isRunning());
        // Whether the event loop or a tick notices the end first, the signal comes once.
        QCOMPARE(died2.count(), 1);
        QCOMPARE(other.errorString(), QStringLiteral("the core host ended"));
    }
};

QTEST_GUILESS_MAIN(TestCoreHost)
#include "test_corehost.moc"
