/*
 * Checks the logic behind the small widgets without drawing them: stars, flags, icons, fonts,
 * nicks, the play line, tooltips, tabs, avatars and the spinner. The logic objects are driven by
 * the calls a view would make, such as pointer, press and drag events, and are then read back.
 * Users are plain QObjects with properties; a loader that holds back its answers lets a test
 * deliver them late or in the wrong order. Tests that install a loader, roles or virtual timers
 * reset that shared state at their end, because it would otherwise leak into the next test.
 */
#include "core/serverstate.h"
#include "assets/assets.h"
#include "ui/flagtable.h"
#include "ui/icons.h"
#include "ui/playline.h"
#include "ui/statelogic.h"
#include "ui/tooltip.h"
#include "ui/uicontext.h"
#include "ui/uikit.h"
#include "ui/userwidgets.h"
#include "ui/bitmaploadermanager.h"
#include "ui/bitmapitems.h"
#include "platform/clock/timers.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <limits>

namespace {

// Loaders hand users around as plain QObject pointers, so the fields have to be properties that
// can be read by name.
struct User : QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString nick MEMBER nick CONSTANT)
    Q_PROPERTY(QString avatar MEMBER avatar CONSTANT)
public:
    User(QString i, QString n, QString a)
        : id(i)
        , nick(n)
        , avatar(a)
    {}
    QString id, nick, avatar;
};

// A user who may hide behind the anonymous nick.
struct MaskedUser : QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString nick MEMBER nick CONSTANT)
    Q_PROPERTY(QString avatar MEMBER avatar CONSTANT)
    Q_PROPERTY(bool isAnonim MEMBER isAnonim NOTIFY isAnonimChanged)
public:
    QString id = "dddd", nick = "Dana", avatar = "Dana";
    // Writing the member directly emits nothing; whoever changes it has to emit isAnonimChanged as
    // well, or watchers keep the old look.
    bool isAnonim = true;
signals:
    void isAnonimChanged();
};

// A user loader that answers when told to.
struct LaterLoader
{
    QHash<QString, std::function<void(QObject*)>> pending;
    // Callbacks are kept by user id, and a second request for the same id replaces the first.
    // Tests call them through take(), which removes the entry, so an answer is given once. The
    // installed function captures this, so UiContext::reset() has to follow while the loader is
    // still alive.
    void install()
    {
        UiContext::setUserLoader([this](const QString& id, QObject*, std::function<void(QObject*)> done) {
            pending[id] = std::move(done);
        });
    }
};

} // namespace

class TestKitLogic : public QObject
{
    Q_OBJECT
private slots:
    // The rows pin both ends of each step of three points: 0 to 2 give one star, 3 to 5 two, 6 to
    // 8 three, 9 to 11 four, and 12 or more five. Negative ratings still show one star.
    void ratingStars_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<int>("stars");
        for (auto [r, s] : std::initializer_list<std::pair<int, int>>{
                 {12, 5}, {11, 4}, {9, 4}, {8, 3}, {6, 3}, {5, 2}, {3, 2}, {2, 1}, {0, 1}, {-7, 1}, {1000, 5}})
            QTest::newRow(qPrintable(QString::number(r))) << r << s;
    }
    void ratingStars()
    {
        QFETCH(int, rating);
        QFETCH(int, stars);
        const QString text = RatingStars::text(rating);
        QCOMPARE(text.count(QChar(0xE82A)), stars);
        // Five stars with single blanks between them make 9 characters; a blank at either end
        // would break the count.
        QCOMPARE(text.size(), stars * 2 - 1); // single blanks between
    }

    void flags_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("language");
        QTest::addColumn<QString>("key");
        QTest::newRow("RU") << "RU" << false << "ru";
        QTest::newRow("ru-RU") << "ru-RU" << false << "ru";
        QTest::newRow("empty country") << "" << false << "ru";
        QTest::newRow("IN") << "IN" << false << "in";
        QTest::newRow("xx") << "xx" << false << "";
        QTest::newRow("cn is no key") << "cn" << false << "";
        QTest::newRow("lang en") << "en" << true << "us";
        QTest::newRow("lang uk") << "uk" << true << "uk";
        QTest::newRow("lang EN") << "EN" << true << "";
        QTest::newRow("lang empty") << "" << true << "";
        QTest::newRow("lang zh-cn") << "zh-cn" << true << "zh";
        QTest::newRow("lang pt-br") << "pt-br" << true << "pt";
        QTest::newRow("lang ko") << "ko" << true << "kr";
        QTest::newRow("lang ja") << "ja" << true << "jp";
        QTest::newRow("lang ar") << "ar" << true << "ae";
        QTest::newRow("lang in") << "in" << true << "in";
    }
    // Country codes ignore case and fall back to "ru" when empty, while an unknown code gives no
    // key. Language codes are looked up as written, so "EN" and an empty code find nothing, and
    // some map to a country with another code, such as "ko" to "kr". A region suffix is dropped:
    // "pt-br" gives "pt".
    void flags()
    {
        QFETCH(QString, code);
        QFETCH(bool, language);
        QFETCH(QString, key);
        QCOMPARE(language ? FlagTable::getLangFlag(code) : FlagTable::getFlag(code), key);
    }

    void everyFlagAndIconIsEmbedded()
    {
        QCOMPARE(FlagTable::keys().size(), 102);
        // Walks through the tables themselves, so a new key without its picture in the resources
        // fails here with its name.
        for (const QString& k : FlagTable::keys())
            QVERIFY2(QFile::exists(QStringLiteral(":/zt/flags/%1.png").arg(k)), qPrintable(k));
        for (const QString& n : Icons::names())
            QVERIFY2(QFile::exists(QStringLiteral(":/zt/icons/%1.png").arg(n)), qPrintable(n));
        // A fame of 20 has no icon of its own and gets fame_13.
        QCOMPARE(Icons::fameIcon(20), QString("fame_13"));
        QVERIFY(Icons::url("nope").isEmpty());
    }

    void fontsAndSoundsAreEmbedded()
    {
        // Has to run first: the font families asked for below are registered by it.
        QVERIFY(Assets::install());
        QVERIFY(QFontDatabase::families().contains("Fontello"));
        QVERIFY(QFontDatabase::families().contains("Roboto"));
        QFont icons("Fontello");
        icons.setPixelSize(16);
        const QFontMetrics fm(icons);
        // Every glyph the client and its features name (U+E82C: the money log's recommendations).
        for (uint cp :
             {0xE800u, 0xE802u, 0xE803u, 0xE804u, 0xE805u, 0xE806u, 0xE809u, 0xE80Eu, 0xE80Fu, 0xE811u, 0xE813u,
              0xE818u, 0xE81Bu, 0xE81Cu, 0xE823u, 0xE82Au, 0xE82Cu, 0xE83Cu, 0xE83Du, 0xE840u, 0xE843u})
            QVERIFY2(fm.inFontUcs4(cp), qPrintable(QString::number(cp, 16)));
        icons.setItalic(true);
        QVERIFY(QFontInfo(icons).italic());
        QVERIFY(QFontDatabase::styles("Roboto").size() >= 3);
        // QFile names resources ":/...", so mid(3) cuts the leading "qrc" off the URL.
        for (const char* s : {"click", "private_message", "public_message"})
            QVERIFY(QFile::exists(Assets::soundUrl(s).mid(3)));
    }

    void nickIcon_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<QString>("icon");
        // Moderators: s = sheriff, p = permanent, t = temporary; q = queen, k = king.
        QTest::newRow("plain") << "u" << false << "fame_4";
        QTest::newRow("anonymous sheriff") << "s" << true << "question_white";
        QTest::newRow("sheriff") << "s" << false << "chat_moder_sherif";
        QTest::newRow("permanent") << "p" << false << "chat_moder_perm";
        QTest::newRow("temporary shows fame") << "t" << false << "fame_4";
        QTest::newRow("queen") << "q" << false << "crown_18x16";
        QTest::newRow("king and sheriff") << "ks" << false << "chat_moder_sherif";
        QTest::newRow("king only") << "k2" << false << "king_18x16";
        QTest::newRow("anonymous queen") << "q" << true << "question_white";
    }
    // The order of precedence is: anonymous, then sheriff or permanent moderator, then king or
    // queen, then fame. A king who is also sheriff therefore shows the sheriff's icon, and a
    // temporary moderator has no icon of his own.
    void nickIcon()
    {
        QFETCH(QString, user);
        QFETCH(bool, anonymous);
        QFETCH(QString, icon);
        QMap<QString, int> mods;
        // The role follows from the letters of the id: 102 for a sheriff, 101 for a permanent and
        // 100 for a temporary moderator, 0 for the rest.
        for (const QString& id : {user, QStringLiteral("k2")})
            mods.insert(id, id.contains('s') ? 102 : id == "p" ? 101 : id == "t" ? 100 : 0);
        ServerState::instance()->setRoles({}, {}, mods);
        // A user whose id starts with k is the king himself; otherwise k2 holds the title, so the
        // tested user does not get the crown by accident.
        const QString king = user.startsWith('k') ? user : QStringLiteral("k2");
        QCOMPARE(UserNickLogic::getIcon("fame_4", "q", king, user, anonymous), icon);
        // The roles sit in a shared instance and would change the icons in later tests.
        ServerState::reset();
    }

    void nickText()
    {
        // An empty nick becomes one blank, not an empty text.
        QCOMPARE(UserNickLogic::getNick("", false), QString(" "));
        QCOMPARE(UserNickLogic::getNick("Masha", false), QString("Masha"));
        QCOMPARE(UserNickLogic::getNick("Masha", true), QString("somebody")); // the key without a bundle
        QCOMPARE(UserNickLogic::getColor(true, QColor(1, 2, 3), QColor(4, 5, 6)), QColor(4, 5, 6));
        QCOMPARE(UserNickLogic::getColor(false, QColor(1, 2, 3), QColor(4, 5, 6)), QColor(1, 2, 3));
    }

    void playLineWrites()
    {
        PlayLineLogic line;
        line.setWidth(200);
        line.setBufferPercent(0.5);
        line.setPercent(0.25);
        QCOMPARE(line.playheadX(), 50.0);
        QVERIFY(line.bufferVisible());
        QCOMPARE(line.bufferX(), 50.0);
        // The buffer is a share of what lies right of the playhead, not of the whole line: 0.5 *
        // (200 - 50) = 75.
        QCOMPARE(line.bufferWidth(), 75.0);
        // A value that is no number is dropped, and the line keeps its last position.
        line.setPercent(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(line.percent(), 0.25);
        QCOMPARE(line.playheadX(), 50.0);
        line.setPercent(1.5); // not limited
        QCOMPARE(line.playheadX(), 300.0);
        line.setPercent(0.25);
        // Unlike the playhead, the buffer is limited to 1.0, which fills the remaining 150.
        line.setBufferPercent(1.5);
        QCOMPARE(line.bufferPercent(), 1.0);
        QCOMPARE(line.bufferWidth(), 150.0);
        line.setBufferPercent(-0.2);
        QVERIFY(!line.bufferVisible());
        // Infinity is not cut to 1.0 but counts as no buffer at all.
        line.setBufferPercent(std::numeric_limits<double>::infinity());
        QCOMPARE(line.bufferPercent(), 0.0);
        QVERIFY(!line.bufferVisible());
    }

    void playLineDragAndClick()
    {
        PlayLineLogic line;
        line.setWidth(200);
        QSignalSpy start(&line, &PlayLineLogic::startChange);
        QSignalSpy pre(&line, &PlayLineLogic::preChangePercent);
        QSignalSpy change(&line, &PlayLineLogic::changePercent);
        line.pressPlayhead();
        QVERIFY(line.isDragging());
        QCOMPARE(start.count(), 1);
        // Positions outside the line are held at its ends, so -40 reports 0.0 and 260 reports 1.0.
        line.dragTo(-40);
        QCOMPARE(pre.last().first().toDouble(), 0.0);
        QCOMPARE(line.playheadX(), 0.0);
        line.dragTo(260);
        QCOMPARE(pre.last().first().toDouble(), 1.0);
        QCOMPARE(line.playheadX(), 200.0);
        line.dragTo(150);
        QCOMPARE(line.percent(), 0.75);
        // Writes during the drag are kept but move nothing.
        line.setPercent(0.1);
        QCOMPARE(line.playheadX(), 150.0);
        line.release();
        QVERIFY(!line.isDragging());
        QCOMPARE(change.count(), 1);
        // Release reports the place where the user dropped the playhead, 150 / 200 = 0.75, and
        // this also replaces the 0.1 written during the drag.
        QCOMPARE(change.last().first().toDouble(), 0.75);
        QCOMPARE(line.percent(), 0.75);
        line.release(); // a second release reports nothing
        QCOMPARE(change.count(), 1);

        line.click(200);
        QCOMPARE(change.last().first().toDouble(), 1.0);
        QCOMPARE(line.playheadX(), 200.0);
        line.click(50, true); // on the playhead: ignored
        QCOMPARE(change.count(), 2);

        // With no width there is nothing to divide by; click and drag must report 0.0 and not a
        // NaN.
        PlayLineLogic empty; // width 0
        QSignalSpy ch0(&empty, &PlayLineLogic::changePercent);
        empty.click(10);
        QCOMPARE(ch0.last().first().toDouble(), 0.0);
        empty.pressPlayhead();
        empty.dragTo(10);
        empty.release();
        QCOMPARE(ch0.last().first().toDouble(), 0.0);
    }

    void toolTipClamp_data()
    {
        QTest::addColumn<QPointF>("asked");
        QTest::addColumn<QPointF>("placed");
        // Screen 0,0 800 x 600; tooltip 100 x 30.
        QTest::newRow("inside") << QPointF(200, 200) << QPointF(200, 200);
        QTest::newRow("right edge: flush") << QPointF(750, 200) << QPointF(700, 200);
        // The lowest place is 600 - 30 = 570. A tooltip that passes it is set another 20 higher,
        // at 550, while one that just fits at 570 is left there.
        QTest::newRow("bottom edge: 20 above") << QPointF(200, 590) << QPointF(200, 550);
        QTest::newRow("left and top") << QPointF(-30, -5) << QPointF(0, 0);
        QTest::newRow("exactly fitting") << QPointF(700, 570) << QPointF(700, 570);
    }
    void toolTipClamp()
    {
        QFETCH(QPointF, asked);
        QFETCH(QPointF, placed);
        QCOMPARE(ToolTipLogic::clamp(asked.x(), asked.y(), 100, 30, QRectF(0, 0, 800, 600)), placed);
    }

    void toolTipShowHideAndOffsets()
    {
        ToolTipLogic tip;
        tip.setScreen(QRectF(0, 0, 800, 600));
        tip.setWidth(100);
        tip.setHeight(30);
        tip.setPointer(QPointF(300, 300)); // before initialisation: taken as asked
        tip.move(-10, -10);
        QCOMPARE(QPointF(tip.x(), tip.y()), QPointF(-10, -10));
        // Initialisation applies the screen limits at once, so the position taken as asked before
        // moves from -10, -10 to 0, 0.
        tip.setInitialized(true);
        QCOMPARE(QPointF(tip.x(), tip.y()), QPointF(0, 0));
        tip.setVisible(true);
        // Without show() the default offsets count: 10 to the right, and 2 down on top of the 20
        // that keep the tooltip below the pointer.
        QCOMPARE(QPointF(tip.x(), tip.y()), QPointF(310, 322));
        tip.show(30, 5); // visible: offsets kept
        QCOMPARE(tip.dx(), 10);
        tip.hide();
        tip.show(30, 5);
        // Hidden in between, the tooltip now takes the new offsets: 300 + 30 = 330 and 300 + 20 +
        // 5 = 325.
        QCOMPARE(QPointF(tip.x(), tip.y()), QPointF(330, 325));
        tip.setPointer(QPointF(400, 100));
        QCOMPARE(QPointF(tip.x(), tip.y()), QPointF(430, 125));
        // A longer text near the edge: the next layout brings it back inside.
        tip.setPointer(QPointF(650, 100));
        QCOMPARE(tip.x(), 680.0);
        tip.setWidth(200);
        // A width of 200 leaves 800 - 200 = 600 as the last place that fits, so 680 is pulled
        // back.
        QCOMPARE(tip.x(), 600.0);
        // An extended target shows its own tooltip: the manager's path is refused.
        tip.hide();
        tip.setExtendedTarget(true);
        tip.setVisible(true);
        QVERIFY(!tip.isVisible());
        tip.show(0, 0);
        QVERIFY(tip.isVisible());
        QSignalSpy text(&tip, &ToolTipLogic::textChanged);
        tip.setText("a");
        // Setting the same text again must not signal a change.
        tip.setText("a");
        QCOMPARE(text.count(), 1);
    }

    // state() is what the owner has set and skinState() is what is drawn. Hovering changes only
    // the drawn one, and a selected tab keeps its look under the pointer and shows no hand cursor.
    void chatTabStates()
    {
        ChatTabLogic tab;
        QCOMPARE(tab.state(), QString());
        QCOMPARE(tab.fillOpacity(), ChatTabLogic::NORMAL_OPACITY);
        tab.pointerEnter();
        QCOMPARE(tab.skinState(), QString("over"));
        QCOMPARE(tab.fillOpacity(), 0.3);
        QCOMPARE(tab.state(), QString()); // reading gives the owner's value
        tab.setState("selected");
        QCOMPARE(tab.fillOpacity(), 1.0);
        QVERIFY(!tab.handCursor());
        tab.pointerLeave();
        QCOMPARE(tab.skinState(), QString("selected"));
        tab.pointerEnter();
        tab.setState("normal"); // deselected under the pointer: normal at once
        QCOMPARE(tab.skinState(), QString("normal"));
        QVERIFY(tab.handCursor());
        tab.pointerLeave();
        tab.pointerEnter();
        QCOMPARE(tab.skinState(), QString("over"));
        tab.commit(); // the validation pass replaces the hover look
        QCOMPARE(tab.skinState(), QString("normal"));
    }

    void moreRowCallsItsLoaderOnce()
    {
        QJSEngine js;
        js.globalObject().setProperty("calls", 0);
        const QJSValue loader = js.evaluate("(function() { calls = calls + 1; })");
        MoreRowLogic row;
        // The first click switches the row to loading, and in that state the second click is
        // ignored, so the loader runs once.
        row.click(loader);
        row.click(loader);
        QCOMPARE(js.globalObject().property("calls").toInt(), 1);
        QCOMPARE(row.state(), QString("loading"));
        row.setState("page");
        // New data ends whatever state the row was in and makes it clickable again.
        row.dataChanged();
        QCOMPARE(row.state(), QString("normal"));
    }

    void tabBlackFill()
    {
        TabBlackLogic tab;
        QVERIFY(!tab.filled());
        // Three rounds show that the depth does not add up: it is 100 on each entry and back at 0
        // after the last leave.
        for (int i = 0; i < 3; ++i) {
            tab.pointerEnter();
            QVERIFY(tab.filled());
            QCOMPARE(tab.depth(), 100);
            tab.press();
            tab.release();
            QCOMPARE(tab.currentState(), QString("normal"));
            QVERIFY(tab.filled()); // stays dark after a click
            tab.pointerLeave();
            QVERIFY(!tab.filled());
        }
        QCOMPARE(tab.depth(), 0);
    }

    // An answer may arrive after the row has moved on to another user, so the row has to compare
    // it with the user it shows now. The avatars here are short nicks, which are drawn at once, so
    // the look can be checked right after the callback.
    void friendRowShowsOnlyItsUser()
    {
        User a("aaaa", "Anna", "Anna"), b("bbbb", "Boris", "Boris");
        LaterLoader loader;
        loader.install();
        FriendItemLogic row;
        row.setData(&a);
        row.setData(&b);
        loader.pending.take("bbbb")(&b);
        QCOMPARE(row.look(), QString("normal"));
        const QImage shown = row.source();
        loader.pending.take("aaaa")(&a); // late answer for the old user
        QCOMPARE(row.source(), shown);
        QCOMPARE(row.source(), AvatarGenerator::generate("Boris", 100, 100));

        // Cleared while loading: keeps the plain circle.
        row.setData(&a);
        // Clearing must also cancel interest in the open request; the answer that follows would
        // otherwise fill an empty row.
        row.setData(nullptr);
        loader.pending.take("aaaa")(&a);
        QCOMPARE(row.look(), QString("loading"));
        // A user without a picture address stays in loading.
        User none("cccc", "", "");
        row.setData(&none);
        loader.pending.take("cccc")(&none);
        QCOMPARE(row.look(), QString("loading"));
        UiContext::reset();
    }

    void avatarByIdKeepsTheLatest()
    {
        User a("aaaa", "Anna", "Anna"), b("bbbb", "Boris", "Boris");
        LaterLoader loader;
        loader.install();
        AvatarLogic av;
        av.setUserId("aaaa");
        av.setUserId("bbbb");
        loader.pending.take("bbbb")(&b);
        QCOMPARE(av.url(), QString("Boris"));
        // The answer for the first id comes last and must not overwrite the picture of the second.
        loader.pending.take("aaaa")(&a);
        QCOMPARE(av.url(), QString("Boris"));
        QCOMPARE(av.look(), QString("normal"));
        QVERIFY(!av.click()); // no user: the click passes on
        QSignalSpy urls(&av, &AvatarLogic::urlChanged);
        // The address is already "Boris", so no change may be signalled.
        av.setUrl("Boris");
        QCOMPARE(urls.count(), 0);
        UiContext::reset();
    }

    // The loading look is the plain fill, never the previous user's face; a failed picture
    // leaves no older one behind; an anonymous user shows the anonymous picture only.
    void avatarLooks()
    {
        Timers::setVirtual(true);
        User b("bbbb", "Boris", "Boris");
        AvatarLogic av;
        av.setUser(&b);
        QCOMPARE(av.source(), AvatarGenerator::generate("Boris", 100, 100));
        av.setUrl("http://127.0.0.1:1/p.png"); // nothing listens there
        QCOMPARE(av.look(), QString("loading"));
        // The source is empty as soon as the new address is set, before the connection fails.
        QVERIFY(av.source().isNull());

        ImageSimple simple;
        simple.setUrl("Boris");
        QVERIFY(!simple.image().isNull());
        simple.setUrl("http://127.0.0.1:1/p.png");
        // Each poll moves the virtual clock by a second while the real connection attempts fail in
        // between, so the waits of 2, 4 and 6 seconds pass quickly. Once the loader gives up, the
        // older picture must be gone.
        QTRY_VERIFY((Timers::advance(1000), simple.image().isNull())); // every retry fails

        MaskedUser masked;
        AvatarLogic anon;
        anon.setUser(&masked);
        QCOMPARE(anon.look(), QString("normal"));
        QCOMPARE(anon.source(), AvatarGenerator::anonymous(100, 100));
        QVERIFY(anon.source() != AvatarGenerator::generate("Dana", 100, 100));
        // The real address must not be readable either, since it would tell who is behind the
        // mask.
        QVERIFY(anon.url().isEmpty());
        masked.isAnonim = false;
        // The member was written directly, so the signal has to be sent by hand; the avatar then
        // switches to the real picture without another setUser().
        emit masked.isAnonimChanged();
        QCOMPARE(anon.source(), AvatarGenerator::generate("Dana", 100, 100));
        Timers::reset();
    }

    void spinnerRestartsItsFade()
    {
        SpinnerLogic s;
        s.setOnStage(true);
        for (int i = 0; i < 10; ++i)
            s.step();
        // Each step adds 0.05 to the opacity and 4 degrees to the angle; the small tolerance
        // allows for the rounding of ten additions.
        QVERIFY(qAbs(s.groupOpacity() - 0.5) < 1e-9);
        QCOMPARE(s.angle(), 40.0);
        s.setOnStage(false);
        s.setOnStage(true);
        // Coming back on stage starts the fade again, but the angle goes on from where it stopped.
        QCOMPARE(s.groupOpacity(), 0.0);
        QCOMPARE(s.angle(), 40.0);
        for (int i = 0; i < 30; ++i)
            s.step();
        // Twenty steps reach full opacity, and the other ten must not push it past 1.
        QCOMPARE(s.groupOpacity(), 1.0);
    }
};

QTEST_MAIN(TestKitLogic)
#include "test_kitlogic.moc"
