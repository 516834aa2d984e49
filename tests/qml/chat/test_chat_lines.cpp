// A room with a line of every message type on screen, smiles and stickers playing, saved to
// ZT_SCREENS_DIR/chat_lines.png.
#include "../../unit/chat/chatfixture.h"

#include "assets/assets.h"
#include "ui/packedpictures.h"
#include "ui/smarttextitem.h"
#include "ui/uicontext.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <memory>

// The QML modules are linked statically. Without these references the linker may drop their
// plugins, and the imports in the loaded QML would then fail at run time.
Q_IMPORT_QML_PLUGIN(ZT_UiPlugin)
Q_IMPORT_QML_PLUGIN(ZT_UtilsPlugin)

using namespace zt::test;

// Checks chat lines at three levels: whole rooms shown through ChatLines.qml, single SmartText
// blocks drawn by a SmartTextItem, and the arithmetic that cuts a block into pieces. The window
// tests wait for a real window, read geometry from the item's current layout, and most of them
// then compare that geometry with the pixels of a grab. The fixture is started before each test
// and stopped after it. Rooms that a test puts into the shared list are deleted in between, once
// the test's own view is gone.
class TestChatLines : public QObject
{
    Q_OBJECT
    ChatFixture c;
    // Made anew by the tests that use them, so they are not to be read before such a test has set
    // them. cleanup() does not delete them.
    ZTUser* vera = nullptr;
    ZTUser* queen = nullptr;
    // Rooms listed here belong to the test object: cleanup() deletes them.
    QList<ChatRoom*> rooms;

    // Builds a message by its numeric type. Lines without an author pass null for from. The
    // options hold whatever that type needs: mostly a map of named values, but a bare number for
    // type 14.
    ZTChatMessage* msg(int type, ZTUser* from, ZTUser* to, const QString& text, const QVariant& options = {})
    {
        auto* m = new ZTChatMessage(from, text);
        m->type = type;
        m->to = to;
        m->options = options;
        return m;
    }
    // Stored as a plain QObject pointer, so the variant's type is QObject* and not ZTUser*.
    static QVariant user(ZTUser* u) { return QVariant::fromValue<QObject*>(u); }

    // Walks the visual tree depth first, so a line comes before the items inside it and siblings
    // keep their child order. craftedLineCannotPassForAnother() relies on this when it takes item
    // 0 as the first message and item 1 as the second.
    static QList<SmartTextItem*> lineItems(QQuickItem* root)
    {
        QList<SmartTextItem*> out;
        const QList<QQuickItem*> children = root->childItems();
        for (QQuickItem* child : children) {
            if (auto* s = qobject_cast<SmartTextItem*>(child))
                out << s;
            out << lineItems(child);
        }
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(Assets::install()); }
    void init()
    {
        c.start();
        // Done after c.start(), so the timers run on real time in these tests; the check that a
        // clip moves on to another frame waits for real time to pass.
        Timers::setVirtual(false);
        QString error;
        QVERIFY2(Str::loadBundleFile("en", QStringLiteral(ZT_BUILD_DIR "/assets/base/en.json"), &error), qPrintable(error));
        Str::setLocaleChain({"en"});
    }
    void cleanup()
    {
        // The rooms go before the fixture, because their messages point to the fixture's users.
        // Clearing the list keeps the next cleanup from deleting the same rooms again.
        qDeleteAll(rooms);
        rooms.clear();
        c.stop();
    }

    void everyTypeOnScreen()
    {
        c.me->setNick("Alice");
        c.me->setIcon("fame_9");
        c.me->setRecs(12);
        c.ann->setNick("Boris");
        c.ann->setIcon("fame_6");
        c.ann->setIsPro(true);
        c.ann->setOnline(true);
        c.bob->setNick("Egor");
        c.bob->setIcon("fame_2");
        vera = ChatFixture::named(4, "Vera");
        vera->setIcon("fame_4");
        vera->setOnline(true);
        queen = ChatFixture::named(5, "Zhanna");
        queen->setIcon("fame_13");
        // The ids match the numbers given to ChatFixture::named: 5 is Zhanna and 6 is Sheriff
        // Bill. Changing a number in one place means changing it in the other.
        ServerState::instance()->setRoles(uid(5), {}, {{uid(6), 102}});
        ZTUser* sheriff = ChatFixture::named(6, "Sheriff Bill");

        // A reference to the shared lookups, so these assignments change what message rendering
        // uses. They are in place before the first message is added. The present and food lookups
        // ignore their arguments, so an id such as "7" below still gets a picture.
        MessageRender::Services& s = MessageRender::services();
        s.presentKind = [](const QString&, const QString&) {
            return MessageRender::PresentKind{true, 250, SmartPicture{"s_love03", QSize(44, 40)}};
        };
        s.foodKind = [](const QString&) {
            return MessageRender::PresentKind{true, 10, SmartPicture{"s_cats07", QSize(44, 40)}};
        };
        s.petFromFMS = &zt::test::petFromFMS;
        s.roomOwner = [this] { return c.bob; };

        auto* left = new ChatRoom("GEN_ru", "General");
        auto* right = new ChatRoom("r_524901", "City");
        rooms = {left, right};
        using M = QVariantMap;
        // One effect is shared by three messages: the frog line in the left room and the lines of
        // types 17 and 18 in the right one. Its slot is filled before any of them is added.
        auto* effect = new EffectFake(this);
        effect->from = vera;
        effect->slot = {
            {"template", "Croak! I am a little frog *blush*"}, {"rodTitle", "a frog"}, {"time", 300}, {"title", "Frog"}};

        left->addMessage(msg(1, c.ann, nullptr, "Hi everyone *hi* how is the evening going? *dance*"));
        left->addMessage(msg(1, c.bob, vera, "look, popcorn time |cats_popcorn| who is with me?"));
        // msg() has no argument for the private flag, so it is set on the message before the room
        // receives it.
        ZTChatMessage* priv = msg(1, vera, c.me, "psst, tonight at nine *secret*");
        priv->isPriv = true;
        left->addMessage(priv);
        left->addMessage(msg(1, queen, nullptr, "Good evening, my people *playboy*"));
        // The typed text differs from the effect's template on purpose of the picture: looking at
        // it tells which of the two was drawn.
        ZTChatMessage* frog = msg(1, c.bob, nullptr, "whatever was typed");
        frog->effect = QVariant::fromValue<QObject*>(effect);
        left->addMessage(frog);
        left->addMessage(msg(8, c.ann, nullptr, "Concert at 9 pm in my room! *music* *clapping*"));
        // After arg() the first token reads "*Vera, 5", then Vera's id, then "*". The crafted line
        // test uses the same form and finds it drawn as "@Vera". The second token holds only a
        // letter and an id, with no name typed.
        left->addMessage(msg(1, c.me, nullptr, QString("*Vera, 5%1* come and *c%2* |love_heart|").arg(uid(4), uid(2))));
        left->addMessage(msg(1, sheriff, nullptr, "<b>not bold</b> is typed text, and so is <img src=x>"));
        left->addMessage(msg(2, c.ann, c.bob, {}, M{{"banTime", 600}}));
        left->addMessage(msg(3, c.ann, c.me, {}, M{{"presentId", "7"}}));
        left->addMessage(msg(4, nullptr, nullptr, "%name% gets +5 fame for the activity", M{{"name", "Vera"}}));
        left->addMessage(msg(5, nullptr, nullptr, "Quest done: %name%", M{{"name", "Egor"}}));
        left->addMessage(msg(6, c.ann, c.me, {}, M{{"penaltyType", 1}, {"fame", 20}}));
        left->addMessage(msg(7, vera, nullptr, {}, M{{"bank", 700}, {"jackpot", 5000}}));
        left->addMessage(
            msg(9, nullptr, nullptr, "%name% found a treasure: %coins% coins", M{{"name", "Boris"}, {"coins", 40}}));
        left->addMessage(msg(10, c.bob, nullptr, "What is the capital of France?"));
        left->addMessage(msg(11, vera, nullptr, {}, M{{"stack", 120}, {"fame", 30}, {"hit", true}, {"winWord", "Paris"}}));

        right->addMessage(msg(13, nullptr, vera, {}, M{{"isBuy", false}, {"delta", 3}}));
        right->addMessage(msg(14, nullptr, nullptr, {}, 2));
        right->addMessage(msg(15, nullptr, nullptr, "Moderator's stake: %coins% coins", M{{"coins", 90}}));
        right->addMessage(msg(16, nullptr, nullptr, "The police watch %name%", M{{"name", "Egor"}}));
        ZTChatMessage* cast = msg(17, c.me, nullptr, {});
        cast->effect = QVariant::fromValue<QObject*>(effect);
        right->addMessage(cast);
        ZTChatMessage* ended = msg(18, c.me, nullptr, {});
        ended->effect = QVariant::fromValue<QObject*>(effect);
        right->addMessage(ended);
        right->addMessage(msg(19, c.ann, nullptr, "%nick% is your friend now"));
        right->addMessage(msg(20, c.ann, c.me, {}, M{{"type", "cat_1"}, {"fame", 15}}));
        right->addMessage(
            msg(21, vera, c.me, {},
                M{{"pet", M{{"type", "cat_1"}, {"title", "Tom"}}}, {"presentType", "milk"}, {"exps", 3}, {"isDrunk", true}}));
        right->addMessage(msg(22, nullptr, nullptr, {}, M{{"winWord", "Paris"}}));
        right->addMessage(msg(24, nullptr, nullptr, "%name% loses 5 fame", M{{"name", "Egor"}}));
        right->addMessage(msg(25, nullptr, nullptr, {},
                              M{{"reward", 300}, {"oldRoundNum", 2}, {"newRoundNum", 3}, {"RoundOwner", uid(9)}}));
        right->addMessage(msg(26, nullptr, nullptr, "Votes collected: %coins%", M{{"coins", 12}}));
        // Built in two steps: getBase() fills the sentence with the prize text, and the %1% and
        // %2% added after it are left for the options, whose keys "1" and "2" hold the users
        // themselves and not their names.
        right->addMessage(msg(0, nullptr, nullptr,
                              Str::getBase("weekly_top_results", {"50 000 " + Str::getBase("many_coin")}) + ": %1%, %2%",
                              M{{"1", user(vera)}, {"2", user(c.ann)}}));
        ZTChatMessage* gone = msg(1, c.bob, nullptr, "this goes");
        // The time is fixed because removeMessage() is given it as text: "123" has to match this
        // message.
        gone->time = 123;
        right->addMessage(gone);
        right->removeMessage("123");
        right->addMessage(msg(6, c.bob, vera, {}, M{{"penaltyType", 4}, {"fame", 20}}));
        right->addFan(vera);
        right->addBirthDayMessage(c.ann, true);
        right->addMessage(msg(1, vera, nullptr, "|king_horse| here I come *yahoo*"));

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        QVariantList list;
        for (ChatRoom* r : rooms)
            list << QVariant::fromValue<QObject*>(r);
        // Set before setSource(), so the name already exists when the QML's bindings are first
        // evaluated.
        view.rootContext()->setContextProperty("chatRooms", list);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1260, 790);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(ZT_SOURCE_DIR "/tests/qml/chat/ChatLines.qml")));
        QVERIFY2(view.status() == QQuickView::Ready,
                 qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QList<SmartTextItem*> lines = lineItems(view.rootObject());
        // One item for each line of both rooms, including lines scrolled out of sight. A view that
        // created items only for visible rows would fail here.
        QCOMPARE(lines.size(), left->lines().size() + right->lines().size());
        int playing = 0;
        int pictures = 0;
        for (SmartTextItem* l : lines) {
            QVERIFY(l->height() > 0);
            for (QObject* p : l->pictureItems()) {
                ++pictures;
                // A picture without a "playing" property gives an invalid variant, which reads as
                // false, so it counts as a picture but not as a playing one.
                playing += p->property("playing").toBool() ? 1 : 0;
            }
        }
        // Lower bounds and not exact counts, so adding a line with more smiles does not break the
        // test.
        QVERIFY(pictures > 30);
        QVERIFY(playing >= 10);
        QVERIFY(PackedPictures::decodedCount() > 5);
        // Clips move: a playing picture shows another frame a little later.
        QObject* clip = nullptr;
        for (SmartTextItem* l : lines) {
            for (QObject* p : l->pictureItems()) {
                if (!clip && p->property("playing").toBool())
                    clip = p;
            }
        }
        // The clip cannot be null here: at least 10 playing pictures were counted just above, and
        // no events are processed between the two loops.
        const int frame = clip->property("frame").toInt();
        QTRY_VERIFY_WITH_TIMEOUT(clip->property("frame").toInt() != frame, 30000);
        QTest::qWait(200);

        const QImage shot = view.grabWindow();
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        // The file is written only when ZT_SCREENS_DIR is set; without it the test still requires
        // a grab that is not null.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + "/chat_lines.png"));
        }
    }

    // A body that names Vera by a token and wraps her to the start of a row must not read as
    // Vera's own line: her real line starts with her fame picture and her nick in the nick
    // colour; the token is drawn as a mention, "@" and the nick in its own colour, with no
    // picture before it. Saved as chat_crafted_line.png.
    void craftedLineCannotPassForAnother()
    {
        c.ann->setNick("Boris");
        c.ann->setIcon("fame_6");
        vera = ChatFixture::named(4, "Vera");
        vera->setIcon("fame_4");
        vera->setOnline(true);
        auto* room = new ChatRoom("GEN_ru", "General");
        rooms = {room};
        // Added first, so the real line is item 0 below and the crafted one item 1.
        room->addMessage(msg(1, vera, nullptr, "hi all"));
        // The blanks collapse; a filler of the right length wraps the token to a row's start
        // all the same (the column is 220 px wide).
        auto craftedText = [&](int filler) {
            return "lol" + QString(120, ' ') + QString(filler, 'w') + " *Vera, 5" + uid(4) + "* hi all";
        };
        // The length that pushes the token to a new row depends on the font's widths, so it is
        // searched for and not fixed. Lengths 4 to 59 are tried, and the loop ends at the first
        // that works; 0 means none was found.
        int filler = 0;
        for (int n = 4; n < 60 && !filler; ++n) {
            // The trial is laid out without being added to the room, so failed lengths leave no
            // lines behind. The render belongs to the caller, hence the unique_ptr.
            std::unique_ptr<MessageRender> trial(ChatRoom::getMessageRender(msg(1, c.ann, nullptr, craftedText(n))));
            SmartTextLayout l;
            trial->layoutInto(l, 220);
            for (const auto& r : l.links) {
                // A left edge below 2 means the start of a row, and a top above 4 rules out the
                // first row.
                if (trial->elements().at(r.element).format == SmartText::mentionFormat() && r.rect.left() < 2
                    && r.rect.top() > 4)
                    filler = n;
            }
        }
        QVERIFY(filler > 0);
        room->addMessage(msg(1, c.ann, nullptr, craftedText(filler)));
        QCOMPARE(room->lines().size(), 2);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.rootContext()->setContextProperty("chatRooms", QVariantList{QVariant::fromValue<QObject*>(room)});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The column in this window must come out at the 220 px used by the trial layout, or the
        // text would wrap elsewhere. The mention's position is therefore checked again on the real
        // item.
        view.resize(240, 160);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(ZT_SOURCE_DIR "/tests/qml/chat/ChatLines.qml")));
        QVERIFY(view.status() == QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QList<SmartTextItem*> items = lineItems(view.rootObject());
        QCOMPARE(items.size(), 2);
        // An item may have no layout yet when the window is first exposed, so both are awaited
        // before their regions are read.
        QTRY_VERIFY(items.at(0)->currentLayout() && items.at(1)->currentLayout());
        QTest::qWait(200);
        const QImage shot = view.grabWindow();
        const QString dir = qEnvironmentVariable("ZT_SCREENS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + "/chat_crafted_line.png"));
        }
        const qreal dpr = shot.devicePixelRatio();
        // Looks for one pixel with all three channels within 30 of the wanted colour, which allows
        // for smoothed glyph edges. Scene units are multiplied by the pixel ratio, as the grab is
        // in device pixels: at ratio 2 a left edge of 10 is read from pixel column 20.
        auto colourIn = [&](SmartTextItem* item, const QRectF& r, QRgb want) {
            const QRectF scene = item->mapRectToScene(r);
            for (int y = int(scene.top() * dpr); y < int(scene.bottom() * dpr); ++y) {
                for (int x = int(scene.left() * dpr); x < int(scene.right() * dpr); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    const QColor w(want);
                    if (qAbs(p.red() - w.red()) < 30 && qAbs(p.green() - w.green()) < 30 && qAbs(p.blue() - w.blue()) < 30)
                        return true;
                }
            }
            return false;
        };
        // Vera is set online in this test, so her real nick is expected in the online user format.
        // Both colours are read from the formats, so a change of theme does not break the test.
        const QRgb nickColour = SmartText::onlineUserFormat()->color().rgb();
        const QRgb mentionColour = SmartText::mentionFormat()->color().rgb();

        // The real line: a picture, then her nick in the nick colour.
        SmartTextItem* real = items.at(0);
        const SmartTextLayout* realLayout = real->currentLayout();
        QVERIFY(!realLayout->pictures.isEmpty());
        QCOMPARE(realLayout->pictures.first().rect.left(), 0.0);
        const SmartTextLayout::Region* realNick = nullptr;
        for (const auto& r : realLayout->links) {
            // The exact text tells the nick from a mention, whose text would be "@Vera".
            if (real->block()->elements().at(r.element).text == "Vera")
                realNick = &r;
        }
        QVERIFY(realNick);
        QVERIFY(colourIn(real, realNick->rect, nickColour));

        // The crafted line: the mention starts a row of its own, with no picture on that row
        // and none of the nick colour, only the mention's.
        SmartTextItem* crafted = items.at(1);
        const SmartTextLayout* layout = crafted->currentLayout();
        QVERIFY(layout->lines.size() >= 2);
        const SmartTextLayout::Region* mention = nullptr;
        for (const auto& r : layout->links) {
            if (crafted->block()->elements().at(r.element).format == SmartText::mentionFormat())
                mention = &r;
        }
        QVERIFY(mention);
        QVERIFY(mention->rect.left() < 2 && mention->rect.top() > 4);
        QCOMPARE(crafted->block()->elements().at(mention->element).text, QString("@Vera"));
        // A picture may reach at most 2 px below the mention's top, which leaves no room for one
        // beside it on the same row.
        for (const auto& p : layout->pictures)
            QVERIFY(p.rect.bottom() < mention->rect.top() + 2); // only Boris's own, on the first row
        // Finding the mention's colour first proves that the region was drawn; otherwise the next
        // check would also pass on an empty rectangle.
        QVERIFY(colourIn(crafted, mention->rect, mentionColour));
        QVERIFY(!colourIn(crafted, mention->rect, nickColour));
    }

    // However tall or wide a block is and whatever the screen's pixel ratio, it is cut into
    // pieces that each fit one texture, side by side, covering the block once.
    void piecesFitATexture_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("an ordinary line") << QSizeF(300, 40) << 1.0;
        QTest::newRow("the tallest laid-out line") << QSizeF(300, 700) << 1.0;
        // Sizes are in item units while the limit is in pixels, so the ratio counts: 300 by 700 at
        // ratio 4 is 1200 by 2800 pixels.
        QTest::newRow("that line on a dense screen") << QSizeF(300, 700) << 4.0;
        QTest::newRow("a line over the limit") << QSizeF(170, 2100) << 1.0;
        QTest::newRow("a picture's full height, wide") << QSizeF(2500, 4196) << 1.5;
        // Here the pixel sizes are not whole: 333.5 × 1.25 is 416.875 and 1500.25 × 1.25 is
        // 1875.3125.
        QTest::newRow("fractional ratio") << QSizeF(333.5, 1500.25) << 1.25;
    }
    void piecesFitATexture()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        const QList<QRectF> pieces = SmartTextItem::pieces(size, ratio);
        QVERIFY(!pieces.isEmpty());
        // Three facts together prove an exact cover: the pieces lie inside the block, no two
        // overlap, and their areas add up to the block's. Drop one of them and a gap or a doubled
        // strip could pass.
        qreal area = 0;
        for (const QRectF& r : pieces) {
            QVERIFY2(qRound(r.width() * ratio) <= SmartTextItem::MAX_TEXTURE_PX, qPrintable(QString::number(r.width())));
            QVERIFY2(qRound(r.height() * ratio) <= SmartTextItem::MAX_TEXTURE_PX, qPrintable(QString::number(r.height())));
            QVERIFY(QRectF(QPointF(0, 0), size).contains(r));
            // The address comparison skips the piece itself. Pieces that only share an edge do not
            // count as intersecting in QRectF, so direct neighbours are accepted.
            for (const QRectF& other : pieces)
                QVERIFY(&other == &r || !other.intersects(r));
            area += r.width() * r.height();
        }
        // The small tolerance takes up floating point error in the sum.
        QVERIFY(qAbs(area - size.width() * size.height()) < 0.01);
        // A block that already fits one texture must come back whole, as a single rectangle, and
        // not be cut needlessly.
        if (size.width() * ratio <= SmartTextItem::MAX_TEXTURE_PX && size.height() * ratio <= SmartTextItem::MAX_TEXTURE_PX)
            QCOMPARE(pieces, QList<QRectF>{QRectF(QPointF(0, 0), size)});
    }

    // A line taller than a texture (a picture at its full height) is drawn by pieces that each
    // fit one, so no driver scales it down: its rows above the picture and below it are drawn
    // where they are, and no painted part of the line is larger than a texture.
    void tallLineIsDrawnInPieces()
    {
        // Declared before the view, so it outlives the item that is given a pointer to it.
        SmartText line(SmartText::NORMAL);
        line.addText("rows above the picture, words wrapping at this width ");
        line.addGraphic(SmartPicture{"s_love03", QSize(40, 2600)});
        line.addText(" and rows below the picture that wrap onto lines of their own");

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::white);
        view.resize(320, 400);
        auto* item = new SmartTextItem(view.contentItem());
        item->setX(10);
        item->setWidth(170);
        item->setBlock(&line);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(item->currentLayout());
        const SmartTextLayout* layout = item->currentLayout();
        QVERIFY(layout->height > SmartTextItem::MAX_TEXTURE_PX);
        QCOMPARE(item->height(), qreal(layout->height));
        // The item itself must paint nothing; if it did, it would need one surface of its full
        // height. The drawing is left to its child items.
        QVERIFY(!item->flags().testFlag(QQuickItem::ItemHasContents));

        const qreal dpr = view.effectiveDevicePixelRatio();
        // When no texture size was set, the texture follows the item's size times the pixel ratio:
        // 170 by 1000 at ratio 2 gives 340 by 2000.
        auto textureOf = [dpr](QQuickPaintedItem* p) {
            return p->textureSize().isEmpty() ? QSize(qRound(p->width() * dpr), qRound(p->height() * dpr))
                                              : p->textureSize();
        };
        // findChildren() searches all levels, so the text pieces and the picture are both held to
        // the limit.
        const QList<QQuickPaintedItem*> painted = item->findChildren<QQuickPaintedItem*>();
        QVERIFY(painted.size() >= 3); // two pieces of text and the picture
        for (QQuickPaintedItem* p : painted) {
            const QSize t = textureOf(p);
            QVERIFY2(t.width() <= SmartTextItem::MAX_TEXTURE_PX && t.height() <= SmartTextItem::MAX_TEXTURE_PX,
                     qPrintable(QString("%1 %2x%3").arg(p->metaObject()->className()).arg(t.width()).arg(t.height())));
        }
        qreal covered = 0;
        // Only the text pieces are summed, without the picture; their area has to equal the
        // item's.
        for (QQuickItem* piece : item->pieceItems())
            covered += piece->width() * piece->height();
        QCOMPARE(covered, item->width() * item->height());

        // Ink of the text on the first row and on the last, each brought into the window.
        auto inkOnRow = [&](const SmartTextLayout::Line& row) {
            // Scrolls the row to y 200 in the window of height 400 by moving the item up, never
            // down: a baseline of 50 leaves the item at 0, while a baseline of 2650 moves it to
            // -2450.
            item->setY(qMin(0.0, 200 - row.baseline));
            const QImage shot = view.grabWindow();
            const int y0 = int((item->y() + row.baseline - row.ascent) * dpr);
            const int y1 = int((item->y() + row.baseline + row.descent) * dpr);
            int ink = 0;
            // Rows are clamped to the grab, so a line partly outside the window is not read beyond
            // the image. The columns 10 to 180 are the item's x plus its width of 170.
            for (int y = qMax(0, y0); y < qMin(shot.height(), y1); ++y) {
                // Dark pixels count as ink, which works because the view's background was set to
                // white.
                for (int x = int(10 * dpr); x < int(180 * dpr); ++x)
                    ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
            }
            return ink;
        };
        QVERIFY(layout->lines.size() >= 3);
        QVERIFY(layout->lines.first().baseline < 100);
        // The last row lies beyond what a single texture could hold, so its ink can only come from
        // a later piece.
        QVERIFY(layout->lines.last().baseline > SmartTextItem::MAX_TEXTURE_PX);
        // The macro calls inkOnRow() again on each try, with a new grab, so a piece that paints a
        // little later is still seen.
        QTRY_VERIFY_WITH_TIMEOUT(inkOnRow(layout->lines.first()) > 20, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(inkOnRow(layout->lines.last()) > 20, 30000);
    }

    // A link is underlined on every line it covers while the pointer is over it, and a click
    // on it stops there; a click on a nick's icon opens the user's actions and goes on.
    void linksFollowThePointer()
    {
        QList<QObject*> actions;
        // Users whose icon is clicked are only recorded here, so the test can compare the list.
        UiContext::setUserActions([&](QObject* u) { actions << u; }, {});
        int clicked = 0;
        SmartText line(SmartText::NORMAL);
        line.addNick(c.ann);
        // The returned index identifies the link below, both in the layout's regions and in
        // hoveredElement(). The nick added before it holds element 0.
        const int link = line.addLink(" a long link that wraps over lines", [&] { ++clicked; });

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.rootContext()->setContextProperty("chatLine", &line);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(ZT_SOURCE_DIR "/tests/qml/chat/OneLine.qml")));
        QVERIFY2(view.status() == QQuickView::Ready,
                 qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* item = view.rootObject()->findChild<SmartTextItem*>("line");
        QVERIFY(item && item->currentLayout());
        // A wrapped link has one region per line it covers. They are moved by the item's position
        // to get window coordinates, and at least two are needed for the underline check to mean
        // anything.
        QList<QRectF> regions;
        for (const auto& r : item->currentLayout()->links) {
            if (r.element == link)
                regions << r.rect.translated(item->position());
        }
        QVERIFY(regions.size() >= 2);

        view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // The pointer first goes to an empty spot, so the next move really enters the link.
        QTest::mouseMove(&view, QPoint(300, 150));
        QTest::mouseMove(&view, regions.first().center().toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(item->hoveredElement(), link, 30000);
        QCOMPARE(item->cursor().shape(), Qt::PointingHandCursor);
        const QImage hovered = view.grabWindow();
        for (const QRectF& r : regions) {
            // Reads the pixel just above the region's bottom edge, where the underline runs. 0xCA
            // is 202, so blue must lie between 163 and 241, with red below 140.
            const QColor under = hovered.pixelColor(QPoint(int(r.center().x()), int(r.bottom()) - 1));
            QVERIFY2(qAbs(under.blue() - 0xCA) < 40 && under.red() < 140, qPrintable(under.name()));
        }
        QTest::mouseMove(&view, QPoint(300, 150));
        QTRY_COMPARE_WITH_TIMEOUT(item->hoveredElement(), -1, 30000);

        // Counts the clicks that pass through the line to what lies under it. The starting value
        // is kept, and later checks compare against it.
        const int below = view.rootObject()->property("clicksBelow").toInt();
        // The last region is clicked while the first was hovered, so the wrapped part of the link
        // is shown to work as well.
        QTest::mouseClick(&view, Qt::LeftButton, {}, regions.last().center().toPoint());
        QCOMPARE(clicked, 1);
        QCOMPARE(view.rootObject()->property("clicksBelow").toInt(), below);
        const QRectF icon = item->currentLayout()->links.first().rect.translated(item->position());
        QCOMPARE(item->currentLayout()->links.first().element, 0);
        QTest::mouseClick(&view, Qt::LeftButton, {}, icon.center().toPoint());
        QCOMPARE(actions, QList<QObject*>{c.ann});
        // The icon's click does both: it reports the user and still reaches the area below, unlike
        // the link's click, which left this count unchanged.
        QCOMPARE(view.rootObject()->property("clicksBelow").toInt(), below + 1);
    }
};

QTEST_MAIN(TestChatLines)
#include "test_chat_lines.moc"
