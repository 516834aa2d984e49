// The chat markup engine: the parser of typed markup, nicks and their formats, templates,
// layout caching and link regions, and the smiles and stickers tables it reads.
#include "chatfixture.h"

#include "layout/chat/smilestable.h"
#include "layout/chat/stickerstable.h"
#include "core/ztconfig.h"
#include "platform/clock/timers.h"
#include "ui/linkmodel.h"
#include "ui/packedpictures.h"
#include "user/userloadergae.h"

#include <QFontMetricsF>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

using namespace zt::test;

// Feeds typed text, nicks, templates and links into SmartText blocks and checks the elements that
// come out or the layout made from them. describe() writes a block's elements as one string, so a
// table row can state a whole result. Elements come first and layout second: render() and
// layoutInto() place them for a given width, and text added after the first layout is ignored.
// Users come from the fixture and the pool, and roles from the shared ServerState. The last tests
// check the smile and sticker tables behind the codes.
class TestMarkup : public QObject
{
    Q_OBJECT
    ChatFixture c;

    // 32 equal characters; with a "c" in front they make the 33 that a watch link needs between
    // its asterisks.
    static QString id32(char fill) { return QString(32, QChar(fill)); }

private slots:
    // The tests count on a fresh start: nickTokenIsAMention() renames Ann, while the others expect
    // her to be "Ann".
    void init() { c.start(); }
    void cleanup() { c.stop(); }

    // In the expected strings a bar separates two elements, braces hold a picture, "@" starts a
    // nick, "<>" encloses a link and "#" gives an icon letter's code. Text that was split into
    // several runs therefore shows more bars than were typed.
    void parser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString known = uid(2);
        // An asterisk is both a delimiter and an ordinary character, so one that encloses no known
        // code has to come out as typed.
        QTest::newRow("a lone asterisk stays") << "a * b"
                                               << "a * b";
        QTest::newRow("two asterisks in a row stay") << "a ** b"
                                                     << "a ** b";
        QTest::newRow("trailing asterisk stays") << "wow*"
                                                 << "wow*";
        // No blanks are needed around a smile. The picture's name is the code with "smile_" before
        // it.
        QTest::newRow("smile between words") << "a*kiss*b"
                                             << "a|{smile_kiss}|b";
        // The whole text between the asterisks is looked up, so "kiss3" is not read as "kiss" and
        // a 3.
        QTest::newRow("kiss3 is another smile") << "*kiss3*"
                                                << "{smile_kiss3}";
        QTest::newRow("smile codes keep their case") << "x *Kiss* y"
                                                     << "x *Kiss* y";
        // The code is not trimmed before the lookup, so "kiss " with its blank is unknown.
        QTest::newRow("a blank inside is no smile") << "*kiss *"
                                                    << "*kiss *";
        QTest::newRow("a leading blank hides a smile at the start") << " kiss*x"
                                                                    << " kiss*x";
        QTest::newRow("an asterisk before it shows it") << " *kiss*"
                                                        << " |{smile_kiss}";
        // The link's text starts with a no-break space, which keeps the icon letter and the first
        // word together; the icon is an element of its own.
        QTest::newRow("33 characters with c: a watch link") << "see *c" + id32('z') + "* now"
                                                            << "see |#e804|<\u00a0watch>| now";
        // The length decides: one character fewer or more, and the same text stays plain.
        QTest::newRow("32 characters with c: text") << "*c" + QString(31, 'z') + "*"
                                                    << "*c" + QString(31, 'z') + "*";
        QTest::newRow("34 characters with c: text") << "*c" + QString(33, 'z') + "*"
                                                    << "*c" + QString(33, 'z') + "*";
        // The token is a nick, a comma, a level and then the user's id. Only the id counts, so
        // "Forged" gives way to the nick in the record.
        QTest::newRow("nick token of a known user shows the record's nick") << "hi *Forged, 7" + known + "*!"
                                                                            << "hi |@Ann|!";
        // A comma inside the nick does not end it; the level and the id are still found behind the
        // later one.
        QTest::newRow("a nick may hold a comma") << "*Ann, Lee, 12" + known + "*"
                                                 << "@Ann";
        // 25 letters, 3 characters of ", 7" and a 32-character id make 60. The next row has one
        // letter fewer, 59, and is taken as a nick.
        QTest::newRow("60 characters are never a nick") << "*" + QString(25, 'x') + ", 7" + known + "*"
                                                        << "*" + QString(25, 'x') + ", 7" + known + "*";
        QTest::newRow("59 characters are") << "*" + QString(24, 'x') + ", 7" + known + "*"
                                           << "@Ann";
        QTest::newRow("bars without a code stay") << "a |x| b"
                                                  << "a ||x|| b";
        QTest::newRow("a sticker inside words") << "word|king_horse|word"
                                                << "word|{horse}|word";
        // A sticker's code need not hold its picture's name: love_pink draws pinkGlasses, and the
        // next row shows that the picture's name does not work as a code.
        QTest::newRow("a renamed sticker") << "|love_pink|"
                                           << "{pinkGlasses}";
        QTest::newRow("the picture's name is no code") << "|love_pinkGlasses|"
                                                       << "|love_pinkGlasses||";
        // The pack exists but the number does not, so the text stays and no empty picture is
        // drawn.
        QTest::newRow("a number beyond the pack") << "|cats_99|"
                                                  << "|cats_99||";
        // What the panel offers and what the parser draws are separate: such a code in a received
        // line still shows its picture.
        QTest::newRow("a paid pack no panel offers") << "|ny2015_fir|"
                                                     << "{fir}";
        // Here the asterisk only divides the two words and is not shown, unlike the one in "a *
        // b".
        QTest::newRow("asterisk then sticker segment") << "one*two|cats_hi|"
                                                       << "one|two|{hi}";
        // Tags come out as one run of plain text, so a typed tag can neither style the line nor
        // load a picture.
        QTest::newRow("markup is never HTML") << "<b>bold</b> <img src=x>"
                                              << "<b>bold</b> <img src=x>";
    }
    void parser()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SmartText block(SmartText::NORMAL);
        block.createBaseText(text);
        QCOMPARE(describe(block), shown);
    }

    // A token names a user by id only: the typed nick and level never reach a record; an id
    // the pool does not know shows a placeholder until the directory answers.
    void nickTokenIsAnIdReference()
    {
        // Level 14 in the token would show up as a changed fame if the parser wrote typed values
        // into the record.
        const int fameBefore = c.ann->fame();
        SmartText known;
        known.createBaseText("*Mallory, 14" + uid(2) + "*");
        QCOMPARE(c.ann->nick(), QString("Ann"));
        QCOMPARE(c.ann->fame(), fameBefore);

        SmartText mine;
        mine.createBaseText("*Fake, 3" + uid(1) + "*");
        QCOMPARE(describe(mine), QString("@Me"));

        const QString stranger = uid(9);
        SmartText block;
        block.createBaseText("*Admin, 14" + stranger + "*");
        // The typed "Admin" appears nowhere; until the record is loaded an ellipsis holds the
        // place.
        QCOMPARE(describe(block), QString("@\u2026"));
        // The token has put the stranger into the pool, with the unknown nick and no fame, so
        // nothing typed has stuck to the record.
        ZTUser* record = PoolUsers::getUserById(stranger);
        QCOMPARE(record->nick(), ZTChatMessage::UNKNOWN_NICK);
        QCOMPARE(record->fame(), 0);
        // Has to listen before the answer is given, as the block changes while the answer is
        // handled.
        QSignalSpy changed(&block, &SmartText::contentChanged);
        c.answerDirectory({{stranger, {{"nick", "Zoe"}, {"fame", 50}}}});
        QCOMPARE(record->nick(), QString("Zoe"));
        QVERIFY(changed.count() >= 1);
        // The block was not parsed again; it follows the record and shows the new nick by itself.
        QCOMPARE(describe(block), QString("@Zoe"));
        // Known, own and formerly unknown users all give one element in the mention format, so a
        // token does not show which case it was.
        for (const SmartText* b : {&known, &mine, &block}) {
            QCOMPARE(b->elements().size(), 1);
            QCOMPARE(b->elements().at(0).format, SmartText::mentionFormat());
        }
    }

    // A token inside a body is a mention: no fame or role picture, no nick colour, so a body
    // wrapped to put it at the start of a row cannot read as that user's own line. A nick's
    // own bidi controls never reach the screen.
    void nickTokenIsAMention()
    {
        // Icon and role would both give a real nick a picture, so its absence in the mention below
        // means something.
        c.ann->setIcon("fame_3");
        ServerState::instance()->setRoles(uid(2), {}, {});
        // The right-to-left override would make "nnA" read as "Ann" on the screen. The letters
        // stay in their order and the control character is taken out.
        c.ann->setNick(QString("\u202EnnA"));
        SmartText block;
        block.createBaseText("lol *Vera, 5" + uid(2) + "* hi");
        QCOMPARE(describe(block), QString("lol |@nnA| hi"));
        // Checks the whole block, so the words around the token cannot carry a user's format
        // either.
        for (const SmartElement& e : block.elements()) {
            QVERIFY(!e.isPicture());
            QVERIFY(e.format != SmartText::onlineUserFormat() && e.format != SmartText::offlineUserFormat());
        }
        // A real nick keeps its picture and colour.
        SmartText real;
        real.addNick(c.ann);
        QVERIFY(real.elements().at(0).isPicture());
        // The control character is removed here too; the picture comes first and the nick second.
        QCOMPARE(real.elements().at(1).text, QString("nnA"));
    }

    // Hostile lines: dozens of stickers under the input's cap, thousands of smiles from a
    // server. The block draws a bounded number and area of pictures, gives the codes after
    // them back as text, and lays out no taller than its cap.
    void hostileLinesStayBounded_data()
    {
        QTest::addColumn<QString>("text");
        QString stickers;
        // A code has 12 characters, so the loop stops at 41 of them, 492 characters, as one more
        // would make 504 and pass 496.
        while (stickers.size() + 12 <= 496)
            stickers += "|king_horse|";
        QTest::newRow("stickers under the input cap") << stickers;
        QTest::newRow("ten thousand smiles") << QString("*kiss*").repeated(10000);
        // The asterisk after each sticker mixes the two delimiters, so the parser meets both kinds
        // in each repeat.
        QTest::newRow("ten thousand sticker segments") << QString("|king_horse|*").repeated(10000);
        // Watch links are not pictures, so this row puts pressure on the limit of markup items as
        // well as on that of pictures.
        QTest::newRow("ten thousand watch links and stickers")
            << QString("*c" + id32('z') + "*|king_horse|").repeated(10000);
    }
    void hostileLinesStayBounded()
    {
        QFETCH(QString, text);
        SmartText block(SmartText::NORMAL);
        block.createBaseText(text);
        // Counts and area are taken from the elements, before any layout could leave something
        // out.
        int pictures = 0;
        qint64 area = 0;
        QString rest;
        for (const SmartElement& e : block.elements()) {
            if (e.isPicture()) {
                ++pictures;
                area += e.width * e.height;
            } else {
                rest += e.text;
            }
        }
        // Without this a block that drew no pictures at all would pass the limits below.
        QVERIFY(pictures > 0);
        // Both limits are needed: a few large stickers can fill the area long before the number is
        // reached, while small smiles reach the number first.
        QVERIFY2(pictures <= SmartText::MAX_PICTURES && area <= SmartText::MAX_PICTURE_AREA,
                 qPrintable(QString("%1 pictures, %2 px2").arg(pictures).arg(area)));
        // A few runs per markup item at most, whatever the number of codes.
        QVERIFY2(block.elements().size() <= 3 * SmartText::MAX_MARKUP + 2,
                 qPrintable(QString::number(block.elements().size())));
        // The codes over the cap stay as they were typed.
        QVERIFY(rest.contains(text.contains("horse") ? "|king_horse|" : "*kiss*"));
        // The height limit is separate from those on pictures, since long text alone could make a
        // line very tall. The check leaves 80 px above the cap.
        const int height = block.render(300);
        QVERIFY2(height <= SmartText::MAX_HEIGHT_PX + 80, qPrintable(QString::number(height)));
        SmartTextLayout layout;
        block.layoutInto(layout, 300);
        // Layout may stop at its height and place fewer pictures than the block has elements for,
        // but never more.
        QVERIFY(layout.pictures.size() <= pictures);
    }

    // The first column is a key that the test turns into flags and roles; the format column names
    // an entry of the map at its end.
    void nickFormatsAndPictures_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("name");
        QTest::newRow("offline user") << "ann"
                                      << "offline"
                                      << "icon:fame_3"
                                      << "Ann";
        QTest::newRow("online user") << "online"
                                     << "online"
                                     << "icon:fame_3"
                                     << "Ann";
        // The own user's picture is fame_0, because the test sets the fame_3 icon on Ann only.
        QTest::newRow("own user") << "me"
                                  << "me"
                                  << "icon:fame_0"
                                  << "Me";
        QTest::newRow("own user as admin") << "meAdmin"
                                           << "admin"
                                           << "icon:fame_0"
                                           << "Me";
        QTest::newRow("queen") << "queen"
                               << "offline"
                               << "icon:crown_18x16"
                               << "Ann";
        QTest::newRow("king") << "king"
                              << "offline"
                              << "icon:king_18x16"
                              << "Ann";
        // One user holds both roles here, and the moderator's picture wins over the crown.
        QTest::newRow("queen and moderator: the moderator's picture") << "queenModer"
                                                                      << "offline"
                                                                      << "icon:chat_moder_perm"
                                                                      << "Ann";
        QTest::newRow("sheriff") << "sheriff"
                                 << "offline"
                                 << "icon:chat_moder_sherif"
                                 << "Ann";
        // Being anonymous goes before the role: although this user is a moderator, the picture is
        // the question mark and the name is hidden.
        QTest::newRow("anonymous moderator") << "anonModer"
                                             << "offline"
                                             << "icon:question_white"
                                             << "somebody";
    }
    void nickFormatsAndPictures()
    {
        QFETCH(QString, who);
        QFETCH(QString, format);
        QFETCH(QString, picture);
        QFETCH(QString, name);
        ZTUser* user = c.ann;
        user->setIcon("fame_3");
        ServerState* state = ServerState::instance();
        if (who == "online")
            user->setOnline(true);
        if (who == "me" || who == "meAdmin")
            user = c.me;
        if (who == "meAdmin")
            c.f.zt->config->setInstId(uid(1)); // the instance's own id is an admin
        // The first argument of setRoles is the queen's id, the second the king's, and the third
        // maps user ids to role numbers.
        if (who == "queen" || who == "queenModer")
            state->setRoles(uid(2), {}, who == "queenModer" ? QMap<QString, int>{{uid(2), 101}} : QMap<QString, int>{});
        if (who == "king")
            state->setRoles({}, uid(2), {});
        if (who == "sheriff")
            state->setRoles({}, {}, {{uid(2), 102}});
        if (who == "anonModer") {
            user->setIsAnonim(true);
            state->setRoles({}, {}, {{uid(2), 101}});
        }
        // Whether the own user becomes an admin depends on the configuration, so this row is
        // skipped where it cannot apply.
        if (who == "meAdmin" && !c.me->admin())
            QSKIP("the own user is no admin in this configuration");
        SmartText block;
        block.addNick(user);
        QCOMPARE(block.elements().size(), 2);
        QCOMPARE(block.elements().at(0).text, picture);
        QCOMPARE(block.elements().at(1).text, name);
        const QMap<QString, const SmartTextFormat*> formats{{"offline", SmartText::offlineUserFormat()},
                                                            {"online", SmartText::onlineUserFormat()},
                                                            {"me", SmartText::meFormat()},
                                                            {"admin", SmartText::adminFormat()}};
        // An unknown name in the table would give a null pointer here and fail, so a misspelt
        // format cannot pass unnoticed.
        QCOMPARE(block.elements().at(1).format, formats.value(format));
        // The id goes with the name element in each row, also for the anonymous user, whose shown
        // name says nothing about him.
        QCOMPARE(block.elements().at(1).userData, user->id());
    }

    void proMarkReadsAsTextAndPresenceSwapsFormats()
    {
        c.ann->setIsPro(true);
        SmartText block;
        block.addNick(c.ann);
        block.addText(" hi");
        QCOMPARE(block.getText(), QString()); // nothing is laid out yet
        block.render(300);
        // The mark has a readable form in the plain text, while the icon before the nick leaves no
        // trace in it.
        QCOMPARE(block.getText(), QString("Ann [PRO] hi"));

        // Reports whether any format changed. With Ann's presence as it was, it is false and no
        // new layout is asked for.
        QVERIFY(!block.refreshPresence());
        c.ann->setOnline(true);
        QVERIFY(block.refreshPresence());
        // The swap alone does not lay the block out; it marks it, and the next render() does the
        // work even at the same width.
        QVERIFY(block.isNeedReRender());
        QCOMPARE(block.elements().at(1).format, SmartText::onlineUserFormat());
    }

    // The text is cut at the percent signs and each piece is looked up in the values. A row names
    // its objects by a word, since Qt Test builds the table before init() has set up the users.
    void templates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a user is a nick") << "%user% is here" << QVariantMap{{"user", "ann"}} << "@Ann| is here";
        QTest::newRow("a text value") << "got %n% coins" << QVariantMap{{"n", "5"}} << "got |5| coins";
        // The number 5 has to give the same as the text "5" in the row above.
        QTest::newRow("a number shows its value") << "got %n% coins" << QVariantMap{{"n", 5}} << "got |5| coins";
        QTest::newRow("a missing value shows the key") << "got %n% coins" << QVariantMap{} << "got |n| coins";
        // Cut at the signs, this gives "a" and "b". The first has no value and shows itself; the
        // second was never enclosed, yet it is replaced as well.
        QTest::newRow("words are looked up too") << "%a%b" << QVariantMap{{"b", "B"}} << "a|B";
        // With an icon the link becomes two elements, the icon letter and the text with a blank
        // before it; without one the text has no blank.
        QTest::newRow("a link with an icon") << "%link%" << QVariantMap{{"link", "linkIcon"}} << "#e81c|< read>";
        QTest::newRow("a link without") << "x %link%" << QVariantMap{{"link", "link"}} << "x |<read>";
    }
    void templates()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, values);
        QFETCH(QString, shown);
        // Changes the words into real objects in the local copy of the map, leaving plain texts
        // and numbers as they are.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value() == "ann")
                it.value() = QVariant::fromValue<QObject*>(c.ann);
            else if (it.value() == "linkIcon")
                it.value() = QVariant::fromValue<QObject*>(new LinkModel("read", {}, SmartText::ICON_LETTER, this));
            else if (it.value() == "link")
                it.value() = QVariant::fromValue<QObject*>(new LinkModel("read", {}, {}, this));
        }
        // A system line, while the parser tests use the normal kind.
        SmartText block(SmartText::SYSTEM);
        block.addSmartText(text, values);
        QCOMPARE(describe(block), shown);
    }

    void nicksAtTakeItemsInOrder()
    {
        PetFake pet;
        pet.type = "cat_1";
        pet.title = "Tom";
        SmartText block;
        // Four marks but three items: the items are used up in order, whatever the marks are
        // called, and the last mark shows nothing.
        block.addNicksAt({c.ann, &pet, c.bob}, "%nick% and %pet% meet %nick2% and %nick3%.");
        // The pet gives two elements, a chat icon whose name starts like its type "cat_1" and its
        // title as a link.
        QCOMPARE(describe(block), QString("@Ann| and |{icon:cat_chat_icon}|<Tom>| meet |@Bob| and |."));
    }

    // Layout is skipped at the same width, done again when marked; the first layout fixes
    // the content.
    void layoutIsCachedPerWidth()
    {
        SmartText block;
        block.addText("some words to lay out");
        // Counts real layouts, which the returned height cannot show, as it is the same whether
        // cached or measured again.
        QSignalSpy laid(&block, &SmartText::laidOut);
        const int h = block.render(300);
        QVERIFY(h > 0);
        QCOMPARE(block.render(300), h);
        QCOMPARE(laid.count(), 1);
        // The width stays at 300, so the mark alone has to cause the second layout; that layout
        // also clears the mark.
        block.setNeedReRender(true);
        block.render(300);
        QCOMPARE(laid.count(), 2);
        QVERIFY(!block.isNeedReRender());
        QVERIFY(block.render(40) > h); // narrower: more lines
        QCOMPARE(laid.count(), 3);
        // The block has been laid out already, so this text is ignored and the one element stays.
        block.addText(" more");
        QCOMPARE(block.elements().size(), 1);
    }

    void lineHeightsCountPicturesAndTheGap()
    {
        SmartText text;
        text.addText("x");
        const int plain = text.render(300);
        QFont f = SmartText::baseFormat()->font();
        QFontMetricsF m(f);
        // A line is at least the font's ascent and descent plus a gap of 4 px.
        QVERIFY(plain >= int(m.ascent() + m.descent()) + 4);
        SmartText withSticker;
        withSticker.addText("x");
        withSticker.addGraphic(SmartPicture::packed("horse"));
        const int tall = withSticker.render(300);
        // The sticker is 120 px high and reaches 3 px below the baseline, so 117 px lie above it.
        // Below comes the larger of the font's descent and 3, then the gap of 4. A descent of 4.2
        // would give 125.2, rounded up to 126.
        QCOMPARE(tall, int(std::ceil(120 - 3 + qMax(m.descent(), 3.0) + 4)));
        SmartTextLayout l;
        withSticker.layoutInto(l, 300);
        QCOMPARE(l.pictures.size(), 1);
        QCOMPARE(l.pictures.first().rect.size(), QSizeF(176, 120));
        // The same 3 px seen in the layout: the picture's lower edge lies that far under the
        // baseline.
        QCOMPARE(l.pictures.first().rect.bottom(), l.lines.first().baseline + 3);
    }

    void wrappedLinkHasARegionOnEachLine()
    {
        SmartText block;
        // Returns the link's element index, which the regions and elementAt() use to name it.
        const int link = block.addLink("a long link that wraps over lines", [] {});
        SmartTextLayout l;
        block.layoutInto(l, 90);
        int regions = 0;
        for (const auto& r : l.links)
            regions += r.element == link ? 1 : 0;
        QVERIFY(l.lines.size() >= 2);
        // The link is the block's only element, so each line holds a piece of it and needs a
        // region of its own to be clickable.
        QCOMPARE(regions, int(l.lines.size()));
        QCOMPARE(l.elementAt(l.links.first().rect.center()), link);
    }

    void smilesTable()
    {
        SmilesTable t;
        QCOMPARE(t.hash().size(), SmilesTable::COUNT);
        QCOMPARE(t.pictureOf("air_kiss"), QString("smile_air_kiss"));
        // Codes are case-sensitive in the table itself, which is why the parser leaves "*Kiss*" as
        // text.
        QVERIFY(t.pictureOf("Kiss").isEmpty());
        // Ties the table to the packed pictures: a code whose picture is missing or is no clip
        // fails with its name in the message.
        for (const QString& code : t.codes())
            QVERIFY2(PackedPictures::info(t.pictureOf(code)).isClip(), qPrintable(code));
    }

    void stickersTable()
    {
        QCOMPARE(StickersTable::dataTable().size(), StickersTable::CODES);
        QCOMPARE(StickersTable::pictureNames().size(), StickersTable::PICTURES);
        int clips = 0;
        for (const QString& name : StickersTable::pictureNames()) {
            const PackedPictures::Info info = PackedPictures::info(name);
            QVERIFY2(info.isValid(), qPrintable(name));
            // Each picture has to exist, but the size limits apply to clips alone, from 48 x 54 up
            // to 176 x 120 px.
            if (info.isClip()) {
                ++clips;
                QVERIFY2(info.size.width() >= 48 && info.size.width() <= 176, qPrintable(name));
                QVERIFY2(info.size.height() >= 54 && info.size.height() <= 120, qPrintable(name));
            }
        }
        QCOMPARE(clips, 63);
        // The class is the picture's name and cannot be worked out from the code: cats_hi happens
        // to end in it, while cats_ask turns into ask_cat.
        QCOMPARE(StickersTable::getStickerClass("cats_hi"), QString("hi"));
        QCOMPARE(StickersTable::getStickerClass("cats_ask"), QString("ask_cat"));
        QCOMPARE(StickersTable::getStickerClass("ny2015_ffs"), QString("Father_Frost_Sleep"));
        QCOMPARE(StickersTable::getStickerClass("black_03"), QString("s_black_blowjob"));
        // This code has no class and yet gives a sticker, so an empty class must not be taken for
        // an unknown code.
        QVERIFY(StickersTable::getStickerClass("punish_slap").isEmpty());
        QVERIFY(StickersTable::getSticker("punish_slap"));
        // Some codes give the same object each time, so a caller must not delete it. cats_05 below
        // makes a new item on each call, which the caller has to delete.
        QCOMPARE(StickersTable::getSticker("cats_hi"), StickersTable::getSticker("cats_hi"));
        QQuickItem* a = StickersTable::getSticker("cats_05");
        QQuickItem* b = StickersTable::getSticker("cats_05");
        QVERIFY(a && b && a != b);
        delete a;
        delete b;
        QCOMPARE(StickersTable::getSticker("cats_ask") == StickersTable::getSticker("ask_cat"), false);
        // An unknown code gives null, so callers have to check before they use the result.
        QVERIFY(!StickersTable::getSticker("cats_99"));
    }

    // The cats and king packs need no count. The others need one above 0, and a missing count is
    // the same as 0. An unknown pack stays unusable even when the counts hold something for
    // another pack.
    void packsUsable_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QVariantMap>("counts");
        QTest::addColumn<bool>("usable");
        QTest::newRow("cats free") << "cats" << QVariantMap{} << true;
        QTest::newRow("king free") << "king" << QVariantMap{} << true;
        QTest::newRow("love at 0") << "love" << QVariantMap{{"love", 0}} << false;
        QTest::newRow("love at 3") << "love" << QVariantMap{{"love", 3}} << true;
        QTest::newRow("ny2015 without a count") << "ny2015" << QVariantMap{} << false;
        QTest::newRow("unknown pack") << "zzz" << QVariantMap{{"love", 3}} << false;
    }
    void packsUsable()
    {
        QFETCH(QString, pack);
        QFETCH(QVariantMap, counts);
        QFETCH(bool, usable);
        QCOMPARE(StickersTable::isPackUsable(pack, counts), usable);
    }
};

// Unlike the view tests, these measure fonts and create Quick items, so they need the GUI
// application that this main sets up.
QTEST_MAIN(TestMarkup)
#include "test_markup.moc"
