// The console player on the test core: keys to input bits, sound on and off, and a host that
// cannot start or dies.

#include "core/appkeys.h"
#include "pixelmoor/core/coreplayer.h"
#include "platform/emulator/corehost.h"
#include "platform/media/mixer.h"

#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

namespace {

// Reads the module from the path built in as ZT_TESTCORE. A file that does not open gives empty
// bytes and no failure here; it shows later, when the player is started.
CoreModule testCore()
{
    QFile f(QStringLiteral(ZT_TESTCORE));
    return {QStringLiteral("nes"), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()};
}

// The length is given because the first byte is zero: without it the array would end there and be
// empty.
const QByteArray kRom("\x00-xy", 4);

} // namespace

class TestCorePlayer : public QObject
{
    Q_OBJECT
private slots:
    // Set before the first player exists. The tests ask isSoundPlaying and need no audible output.
    void initTestCase() { media::MediaMixer::setForceSilent(true); }

    // Events: "+Z" down, "-Z" up, "*Z" an auto-repeated down, "f0"/"f1" focus off/on.
    void keyBits_data()
    {
        QTest::addColumn<QString>("events");
        QTest::addColumn<quint32>("flags");
        QTest::newRow("down sets the key's bit") << "+Z" << 0x10u;
        QTest::newRow("up clears it, others stay") << "+Z +X -Z" << 0x20u;
        QTest::newRow("a key not in the list, down and up") << "+X +Q -Q" << 0x20u;
        QTest::newRow("no focus: not seen") << "f0 +Z +X" << 0u;
        QTest::newRow("no focus: an up is not seen either") << "+Z f0 -Z" << 0x10u;
        QTest::newRow("auto-repeat after an up changes nothing") << "+Z -Z *Z" << 0u;
        // Up is bit 0, Right bit 3 and Return bit 7 of the list in keyBits: 0x01 + 0x08 + 0x80 =
        // 0x89.
        QTest::newRow("arrows and start") << "+Up +Right +Return" << 0x89u;
    }
    void keyBits()
    {
        QFETCH(QString, events);
        CorePlayerNetwork p(testCore());
        p.setMuted(true);
        // The place in this list is the bit number: Z is at index 4 and gives 0x10, X at index 5
        // gives 0x20. Reordering it changes the flags expected in the rows.
        p.updateKeyCodes({Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Z, Qt::Key_X, Qt::Key_Space,
                          Qt::Key_Return});
        p.initNetworkEmulation(true, kRom, QStringLiteral("u"));
        QVERIFY2(p.isRunning(), qPrintable(p.errorString()));
        // Every row starts with the focus on; only an "f0" event takes it away.
        p.setIsFocus(true);
        auto key = [](const QString& name) {
            if (name == QLatin1String("Up"))
                return int(Qt::Key_Up);
            if (name == QLatin1String("Right"))
                return int(Qt::Key_Right);
            if (name == QLatin1String("Return"))
                return int(Qt::Key_Return);
            // Qt's letter codes run in order from Key_A, so "Z" is Key_A + 25. Only the first
            // character is read: a new named key such as "Left" needs its own case above, or it
            // becomes L.
            return int(Qt::Key_A) + (name.at(0).unicode() - 'A');
        };
        for (const QString& e : events.split(QLatin1Char(' '))) {
            if (e == QLatin1String("f0") || e == QLatin1String("f1")) {
                p.setIsFocus(e == QLatin1String("f1"));
                continue;
            }
            // Whatever is not "-" is a press, so "*" is one too and differs only by the
            // auto-repeat flag set below.
            const bool down = e.at(0) != QLatin1Char('-');
            QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, key(e.mid(1)), Qt::NoModifier, QString(),
                         e.at(0) == QLatin1Char('*'));
            // The events go straight to the shared key source, as there is no window here to
            // receive them.
            AppKeys::instance()->feed(&ev);
        }
        QTEST(p.inputFlags(), "flags");
    }

    // One player goes through the states in order, and each check builds on the calls before it.
    void soundFollowsPlayPauseAndMute()
    {
        CorePlayerNetwork p(testCore());
        QCOMPARE(p.getWidth(), 0); // no game yet
        QCOMPARE(p.getHeight(), 0);
        QVERIFY(p.paused());
        p.initNetworkEmulation(true, kRom, QStringLiteral("u"));
        QCOMPARE(p.getWidth(), 64);
        QVERIFY(p.isSoundPlaying());
        p.pause();
        QVERIFY(!p.isSoundPlaying());
        p.setMuted(true);
        p.setMuted(false); // unmuting while paused starts the sound
        QVERIFY(p.isSoundPlaying());
        QVERIFY(p.paused());
        p.setMuted(true);
        // Playing again does not lift the mute: the game runs on without sound.
        p.play();
        QVERIFY(!p.isSoundPlaying());
        QVERIFY(p.muted());
        // a state saved and loaded brings the game back to that frame; nothing loads nothing
        p.tick(1);
        // Taken after tick(1). The frame that tick(2) makes from here is the one to reach again
        // after loading.
        const QByteArray s = p.save();
        p.tick(2);
        const QImage next = p.frames()->currentFrame();
        // Moves the game past the saved point, so that the load has something to undo.
        p.tick(3);
        p.load(s);
        // Must leave the state just loaded in place, or the tick below would give another picture.
        p.load({});
        p.tick(2);
        QCOMPARE(p.frames()->currentFrame(), next);
        p.remove();
        QVERIFY(!p.isRunning());
    }

    // A module that does not load is reported during initNetworkEmulation itself, a host that dies
    // later through the event loop. Both use the same signal.
    void failuresAreReported()
    {
        CorePlayerNetwork bad(CoreModule{QStringLiteral("nes"), QByteArray("not a module")});
        // Has to listen before the start, because the signal comes inside that call.
        QSignalSpy failed(&bad, &CorePlayerBase::failed);
        bad.initNetworkEmulation(true, kRom, QStringLiteral("u"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("the core module does not load"));
        QCOMPARE(bad.getWidth(), 0);
        bad.tick(0); // nothing to tick, nothing breaks

        CorePlayerNetwork p(testCore());
        QSignalSpy died(&p, &CorePlayerBase::failed);
        p.initNetworkEmulation(true, kRom, QStringLiteral("u"));
        ::kill(pid_t(p.host()->pid()), SIGKILL);
        // SIGKILL cannot be caught, so the host ends without a word and the player has to notice
        // it by itself. That takes event handling, hence the wait of up to 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(died.count(), 1, 10000);
        QCOMPARE(p.errorString(), QStringLiteral("the core host ended"));
        QVERIFY(!p.isSoundPlaying());
    }
};

QTEST_GUILESS_MAIN(TestCorePlayer)
#include "test_coreplayer.moc"
