// The pure rules of a console game's frame step and of its files: roles from the seats, the
// first player's word with the second player's hold, the catch-up of a waiting receiver, the
// state cadence, the picture's place, the ROM file names and checks, the save names, the
// catalogue's stars, and the stage's frame rate while games hold it.

#include "pixelmoor/catalogue.h"
#include "pixelmoor/netplaystep.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/frameclock.h"
#include "user/ztuser.h"

#include <QTest>

using namespace NetplayStep;

// Lets a Role travel through QVariant, which the data table needs for its Role column and for
// QFETCH. The macro has to stand at global scope, outside the enum's namespace.
Q_DECLARE_METATYPE(NetplayStep::Role)

class TestNetplayStep : public QObject
{
    Q_OBJECT
private slots:
    // The local user is "me" in each row; the two columns say who sits in the first and the second
    // seat.
    void roles_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<Role>("role");
        QTest::newRow("first seat") << "me"
                                    << "ann" << Role::First;
        QTest::newRow("second seat") << "ann"
                                     << "me" << Role::Second;
        QTest::newRow("watching the first") << "ann"
                                            << "bob" << Role::ViewerOfFirst;
        QTest::newRow("watching the first, alone") << "ann"
                                                   << "" << Role::ViewerOfFirst;
        // A viewer follows the second player only when the first seat is empty; with both taken,
        // the first is followed, as in the rows above.
        QTest::newRow("watching the second") << ""
                                             << "bob" << Role::ViewerOfSecond;
        QTest::newRow("nobody") << ""
                                << "" << Role::Nobody;
        // One user in both seats counts as the first player, and Seats::of empties the second
        // seat, so the game is treated as played alone.
        QTest::newRow("both seats: the first player") << "me"
                                                      << "me" << Role::First;
    }
    void roles()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(Role, role);
        const Seats s = Seats::of(first, second);
        QCOMPARE(roleOf(s, "me"), role);
        if (first == second)
            QVERIFY(s.second.isEmpty());
        // A guest without an id never takes a seat's role.
        QVERIFY(roleOf(s, QString()) != Role::First && roleOf(s, QString()) != Role::Second);
    }

    // One "a" and then nothing: taken once from the queue, held for 5 frames, then no input of
    // the second player until the next "a"; alone, the word is the flags unmasked.
    void firstPlayerWordHoldsTheSecondPlayersInput()
    {
        NetplayQueue fromSecond(false, false, true, 0);
        // The high bits are set on purpose: they survive in a word returned as it is and vanish in
        // one that is masked for two players.
        const quint32 flags = 0xF0000001u;
        QCOMPARE(firstPlayerWord(flags, true, &fromSecond), flags); // nothing ever came
        fromSecond.onA(0x3);
        QList<quint32> words;
        for (int i = 0; i < 8; ++i)
            words << firstPlayerWord(flags, true, &fromSecond);
        // The first player keeps the low 12 bits and the second starts at bit 12: 0x001 | 0x3000 =
        // 0x3001.
        const quint32 with = 0x001u | (0x3u << 12);
        // Six words carry the input: the one that takes it from the queue and five that hold it.
        // By then the buffer count is down to 0 and the last two are plain flags.
        QCOMPARE(words, (QList<quint32>{with, with, with, with, with, with, flags, flags}));
        QCOMPARE(fromSecond.bufferCount, 0);
        QCOMPARE(firstPlayerWord(flags, false, &fromSecond), flags);
        // A word queued while the second seat is empty is not applied.
        fromSecond.onA(0x7);
        QCOMPARE(firstPlayerWord(flags, false, &fromSecond), flags);
    }

    // A call to drain runs one word, or three once the queue is longer than the threshold allows.
    // With 7 queued a player runs 3 and keeps 4; with 6 it runs 1 and keeps 5.
    void catchUp_data()
    {
        QTest::addColumn<int>("queued");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("ran");
        QTest::newRow("player, 7 queued") << 7 << PLAYER_CATCH_UP << 3;
        QTest::newRow("player, 6 queued") << 6 << PLAYER_CATCH_UP << 1;
        QTest::newRow("viewer, 302 queued") << 302 << VIEWER_CATCH_UP << 3;
        QTest::newRow("viewer, 301 queued") << 301 << VIEWER_CATCH_UP << 1;
        QTest::newRow("empty queue: the game waits") << 0 << PLAYER_CATCH_UP << 0;
    }
    void catchUp()
    {
        QFETCH(int, queued);
        QFETCH(int, threshold);
        QFETCH(int, ran);
        NetplayQueue q(true, true, false, 0);
        q.onS(QByteArray("state"), nullptr); // the first state starts the queue
        // The words are their own positions, so the ticked list shows both how many ran and in
        // which order.
        for (int i = 0; i < queued; ++i)
            q.onI(quint32(i));
        QList<quint32> ticked;
        QCOMPARE(drain(&q, threshold, [&](quint32 w) { ticked << w; }), ran);
        QCOMPARE(ticked.size(), ran);
        for (int i = 0; i < ran; ++i)
            QCOMPARE(ticked.at(i), quint32(i)); // oldest first
        QCOMPARE(q.queue()->size(), queued - ran);
        NetplayQueue none(true, true, false, 0);
        // Before the first state there is no list at all, and drain must return 0 without calling
        // back. QFAIL leaves just the lambda, but it still marks the test as failed.
        QCOMPARE(drain(&none, threshold, [&](quint32) { QFAIL("no queue before the first state"); }), 0);
    }

    void statesGoOutInTheFirstFrameAndEvery401()
    {
        int counter = 0;
        QList<int> due;
        for (int frame = 0; frame < 1000; ++frame)
            if (stateDue(counter))
                due << frame;
        QCOMPARE(due, (QList<int>{0, 401, 802}));
    }

    void picturePlacement_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QSize>("core");
        QTest::addColumn<QRectF>("rect");
        // The bar takes 40 of the 280, leaving 640 x 240. Height limits the scale to 240 / 240 =
        // 1, and the spare width is split: (640 - 256) / 2 = 192.
        QTest::newRow("wide box: height fits, centred")
            << QSize(640, 280) << 40 << QSize(256, 240) << QRectF(192, 40, 256, 240);
        // Below the bar 600 are left and width limits the scale to 1, so the top is 40 + (600 -
        // 240) / 2 = 220.
        QTest::newRow("tall box: width fits") << QSize(256, 640) << 40 << QSize(256, 240) << QRectF(0, 220, 256, 240);
        QTest::newRow("no bar") << QSize(512, 480) << 0 << QSize(256, 240) << QRectF(0, 0, 512, 480);
        // A core that has not reported a size gives an empty rectangle, and nothing is divided by
        // zero.
        QTest::newRow("no size yet") << QSize(640, 360) << 40 << QSize(0, 0) << QRectF();
    }
    void picturePlacement()
    {
        QFETCH(QSize, box);
        QFETCH(int, bar);
        QFETCH(QSize, core);
        QFETCH(QRectF, rect);
        QCOMPARE(placePicture(box, bar, core), rect);
    }

    void romNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("title");
        // Underscores become spaces and the extension goes, but the region tag stays in the title.
        QTest::newRow("underscores") << "Star_Quest_Two_(E).nes"
                                     << "nes"
                                     << "e"
                                     << "Star Quest Two (E)";
        // (U) decides the region even though (J) stands first in the name.
        QTest::newRow("u before j") << "Block Drop (J) (U).gb"
                                    << "gb"
                                    << "u"
                                    << "Block Drop (J) (U)";
        // Only what follows the last dot is the extension; the earlier dots stay in the title.
        QTest::newRow("only the last piece") << "Sword.(U).rev.2.smc"
                                             << "smc"
                                             << "u"
                                             << "Sword.(U).rev.2";
        QTest::newRow("capital region") << "Hero Run (E).gba"
                                        << "gba"
                                        << "e"
                                        << "Hero Run (E)";
        // Without a tag the region falls back to "u".
        QTest::newRow("no region") << "Hero Run.gbc"
                                   << "gbc"
                                   << "u"
                                   << "Hero Run";
        QTest::newRow("extension in capitals") << "Hero.NES"
                                               << "nes"
                                               << "u"
                                               << "Hero";
        // An extension that is not known gives an empty key but is still cut from the title. With
        // no dot, as in the next row, the whole name is the title.
        QTest::newRow("unknown extension") << "notes.txt"
                                           << ""
                                           << "u"
                                           << "notes";
        QTest::newRow("no extension") << "README"
                                      << ""
                                      << "u"
                                      << "README";
    }
    void romNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        QFETCH(QString, region);
        QFETCH(QString, title);
        const RomFiles::RomName n = RomFiles::parseName(file);
        QCOMPARE(n.key, key);
        QCOMPARE(n.region, region);
        QCOMPARE(n.title, title);
    }

    void romChecks_data()
    {
        QTest::addColumn<QByteArray>("rom");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ok");
        // The first four bytes are the usual mark of a NES file. The lengths are given so that
        // zero bytes, as in the "MZ" row, count as data and do not end the array.
        QTest::newRow("a NES image") << QByteArray("NES\x1a\x01\x01", 6) << "nes" << true;
        QTest::newRow("empty") << QByteArray() << "nes" << false;
        QTest::newRow("not a NES image") << QByteArray("MZ\x90\x00", 4) << "nes" << false;
        // The limit is inclusive: one byte more is refused, exactly the maximum passes. Filler
        // bytes do for "gb", which is not held to the NES mark.
        QTest::newRow("too large") << QByteArray(RomFiles::MAX_ROM_BYTES + 1, 'x') << "gb" << false;
        QTest::newRow("largest") << QByteArray(RomFiles::MAX_ROM_BYTES, 'x') << "gb" << true;
        QTest::newRow("unknown system") << QByteArray("abc") << "exe" << false;
    }
    void romChecks()
    {
        QFETCH(QByteArray, rom);
        QFETCH(QString, key);
        QFETCH(bool, ok);
        // checkRom returns the reason for refusing, so an empty result means the file is accepted.
        QCOMPARE(RomFiles::checkRom(rom, key).isEmpty(), ok);
    }

    // Known systems come back in lower case whatever the case given; other names, a path among
    // them, give an empty key instead of being passed through.
    void systemKeys()
    {
        QCOMPARE(RomFiles::systemKey("NES"), QString("nes"));
        QCOMPARE(RomFiles::systemKey("Gba"), QString("gba"));
        QCOMPARE(RomFiles::systemKey("so"), QString());
        QCOMPARE(RomFiles::systemKey("../libc"), QString());
    }

    void saveNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        QTest::newRow("state") << "Hero Run"
                               << "save"
                               << "Hero Run.save";
        QTest::newRow("rom") << "Hero Run"
                             << "nes"
                             << "Hero Run.nes";
        // Slashes and the dots around them are removed, not replaced, so the pieces run together
        // as "etcpasswd".
        QTest::newRow("separators go") << "../../etc/passwd"
                                       << "save"
                                       << "etcpasswd.save";
        QTest::newRow("control characters go") << QString("Hero\nRun\x01") << "nes"
                                               << "HeroRun.nes";
        // When cleaning leaves nothing, "game" stands in, so a save never gets a name that is just
        // an extension.
        QTest::newRow("nothing left") << "//"
                                      << "save"
                                      << "game.save";
    }
    void saveNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        QCOMPARE(RomFiles::saveName(title, ext), name);
    }

    // 6 and 7 sit on either side of one step, 33 and 34 on either side of another.
    void stars_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<int>("stars");
        QTest::newRow("33") << 33.0 << 4;
        QTest::newRow("34") << 34.0 << 5;
        QTest::newRow("6") << 6.0 << 1;
        QTest::newRow("7") << 7.0 << 2;
        // The fraction is cut, not rounded: 33.9 becomes 33 and earns 4 stars, where rounding to
        // 34 would give 5.
        QTest::newRow("33.9 is 33") << 33.9 << 4;
        QTest::newRow("16") << 16.0 << 3;
    }
    void stars()
    {
        QFETCH(double, rating);
        QFETCH(int, stars);
        const QVariantMap game{{"ownerId", "nobody"},
                               {"rom", "games/a.nes"},
                               {"preview", "previews/a.png"},
                               {"rating", rating},
                               {"data", QVariantMap{{"title", "A"}, {"system", "NES"}, {"region", "u"}}}};
        // The caller owns the model, and a refused reply gives null, so the pointer is checked
        // before its fields are read.
        std::unique_ptr<TVGameModel> g(TVGameModel::fromReply("g1", game, {}, nullptr));
        QVERIFY(g);
        QCOMPARE(g->rating, int(rating));
        QCOMPARE(g->system, QString("nes"));
        QVERIFY(!g->ownerUser()); // not among the reply's users
        const QString text = TVGameModel::getStars(g->rating);
        QCOMPARE(text.count(QChar(0xE82A)), stars);
        // One character stands between neighbouring stars and none at the ends: 4 stars and 3
        // separators make 7.
        QCOMPARE(text.size(), 2 * stars - 1);
    }

    void catalogueRefusesPathsOutOfItsFolder()
    {
        // Parent steps at the start or in the middle, an absolute path, a full address and an
        // empty path are all refused. The system is a known one, so it is not what turns the reply
        // down.
        for (const char* rom : {"../secret", "/etc/passwd", "http://elsewhere/x.nes", "a/../../b", ""}) {
            const QVariantMap game{{"rom", rom}, {"data", QVariantMap{{"system", "nes"}}}};
            QVERIFY2(!TVGameModel::fromReply("g", game, {}, nullptr), rom);
        }
    }

    void gamesHoldTheStageAt50()
    {
        // The clock is shared by the whole process, so it is reset before and after; a leftover
        // hold would change the rates read here.
        FrameClock::reset();
        FrameClock* f = FrameClock::instance();
        f->start(30);
        f->hold();
        QCOMPARE(f->fps(), 50);
        f->hold();
        // Holds are counted: two taken and one given back still keep the stage at 50, and only the
        // last release lets the rate drop.
        f->release();
        QCOMPARE(f->fps(), 50); // another game still holds it
        f->release();
        QCOMPARE(f->fps(), 31);
        // The count stops at 0. If it went to -1, the next game's hold would bring it just to 0
        // and the rate would not rise.
        f->release(); // more releases than holds change nothing
        QCOMPARE(f->holds(), 0);
        QCOMPARE(f->fps(), 31);
        FrameClock::reset();
    }
};

// Unlike the guiless variant, this starts a GUI application when the build links Qt's GUI module.
QTEST_MAIN(TestNetplayStep)
#include "test_netplay_step.moc"
