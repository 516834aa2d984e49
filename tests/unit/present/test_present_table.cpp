// The presents catalogue: the id table, the price table with its guard against items on sale
// for nothing, bonuses, the letter presents and their drawing, titles after a language
// change, and the present kinds the chat lines ask for.

#include "unit/session/sessionfixture.h"

#include "layout/chat/messagerender.h"
#include "present/ztpresenttable.h"
#include "utils/str.h"

#include <QtTest>
#include <memory>

// Checks the catalogue by feeding price tables to importFromFMS and reading the slots back, then
// follows the same slots into their drawn letters and the chat lines. Most tests use the session's
// table, which init makes anew from onInitConfig once the texts are set. Those that need an
// untouched table, or one made at a known moment, build their own. Slots from getSlot belong to
// the table, while those from getSymbolSlot are new and are held in a unique_ptr here.
class TestPresentTable : public QObject
{
    Q_OBJECT
    SessionFixture f;

    // Read from the session on each call, because init replaces the table before every test.
    ZTPresentTable* table() const { return f.zt->presentTable; }

    // The lowest row holding an opaque pixel of exactly `rgb`; -1 for none.
    static int lowestRow(const QImage& img, QRgb rgb)
    {
        // Goes up from the bottom row, so the first match is the lowest one.
        for (int y = img.height() - 1; y >= 0; --y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Full opacity is required because smoothed edge pixels are partly transparent.
                // The mask removes alpha, so callers pass the plain colour.
                if (qAlpha(p) == 255 && (p & 0xFFFFFF) == rgb)
                    return y;
            }
        }
        return -1;
    }

private slots:
    void init()
    {
        f.setUp();
        // Texts and locale come before onInitConfig: a flag keeps the title it had when it was
        // made, so texts set later would not reach it.
        Str::setBundle("en", {{"present_cake", "Cake"},
                              {"present_flag_ru", "Flag: Russia"},
                              {"symbol", "Letter {0}"},
                              {"rep_plus", "+{0} reputation"}});
        // Only two titles exist in Russian, enough to tell a title that follows the language from
        // one that does not.
        Str::setBundle("ru", {{"present_cake", "Торт"}, {"present_flag_ru", "Флаг: Россия"}});
        Str::setLocaleChain({"en"});
        f.zt->onInitConfig();
        QVERIFY(table());
    }
    void cleanup() { f.tearDown(); }

    // Checks the built-in catalogue before any price has touched it; the counts have to be changed
    // together with the table.
    void theIdTable()
    {
        // A table of its own, because an import would put unpriced kinds off sale and spoil the
        // counts.
        ZTPresentTable t;
        QCOMPARE(t.hash().size(), 98);
        QCOMPARE(t.flags().size(), 29);
        int onSale = 0, exclusive = 0, first = 0;
        for (ZTPresentSlot* s : t.hash()) {
            onSale += !s->off();
            exclusive += s->exclusive();
            // Kinds of priority 1 start off sale, so none of them is among the 43.
            if (s->priority() == 1) {
                ++first;
                QVERIFY(s->off());
            }
            QCOMPARE(s->iconURL(), s->id() + ".png");
            QCOMPARE(s->miniIconURL(), s->id() + "_44x44.png");
            QCOMPARE(s->descrResKey(), s->id() + "_descr");
        }
        QCOMPARE(onSale, 43);
        QCOMPARE(exclusive, 8);
        QCOMPARE(first, 3);
        // Flags are kept in a map of their own, are on sale from the start and have no description
        // text.
        for (ZTPresentSlot* s : t.flags()) {
            QVERIFY(!s->off());
            QVERIFY(!s->exclusive());
            QVERIFY(s->descrResKey().isEmpty());
        }
        // getSlot looks among the flags as well as the kinds; for an id in neither it gives null.
        QCOMPARE(t.getSlot("present_flag_ru"), t.flags().value("present_flag_ru"));
        QVERIFY(!t.getSlot("present_5"));
    }

    // A value that is no number or cuts to 0 or below counts as missing: 1000 and off sale.
    void prices_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("price");
        QTest::addColumn<bool>("off");
        // The fraction is cut, not rounded: 150.9 gives 150.
        QTest::newRow("150.9") << QVariant(150.9) << 150 << false;
        // An invalid QVariant means that the key is left out of the table.
        QTest::newRow("missing") << QVariant() << 1000 << true;
        QTest::newRow("0") << QVariant(0) << 1000 << true;
        // Above 0 as given, but it cuts to 0 and so counts as missing.
        QTest::newRow("0.5") << QVariant(0.5) << 1000 << true;
        QTest::newRow("-3") << QVariant(-3) << 1000 << true;
        QTest::newRow("abc") << QVariant("abc") << 1000 << true;
    }
    // Imports one value for present_30 beside a good price for the cake, then a second table, to
    // see what a slot keeps.
    void prices()
    {
        QFETCH(QVariant, value);
        QFETCH(int, price);
        QFETCH(bool, off);
        QVariantMap prices{{"present_cake", 30}};
        if (value.isValid())
            prices.insert("present_30", value);
        table()->importFromFMS(prices);
        // The pointer stays in use over the second import, so slots have to be updated in place
        // and not replaced.
        ZTPresentSlot* s = table()->getSlot("present_30");
        QCOMPARE(s->price(), price);
        QCOMPARE(s->off(), off);
        // A bad value spoils only its own kind.
        QCOMPARE(table()->getSlot("present_cake")->price(), 30);
        QVERIFY(table()->getSlot("present_flag_ru")->off()); // no price: off as well
        // Off once is off for the run, even when a later table prices it.
        table()->importFromFMS({{"present_30", 200}});
        // The price follows the newer table even for a kind that stays off sale.
        QCOMPARE(s->price(), 200);
        QCOMPARE(s->off(), off);
    }

    // Letters have a fallback price of 666, against 1000 for other kinds.
    void symbolPrice_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("price");
        QTest::newRow("missing") << QVariant() << 666;
        QTest::newRow("0") << QVariant(0) << 666;
        QTest::newRow("abc") << QVariant("abc") << 666;
        QTest::newRow("40") << QVariant(40) << 40;
    }
    void symbolPrice()
    {
        QFETCH(QVariant, value);
        QFETCH(int, price);
        // getSymbolSlot hands over a new slot on each call, so the caller has to delete it.
        std::unique_ptr<ZTPresentSlot> before(table()->getSymbolSlot("A"));
        QVariantMap prices;
        if (value.isValid())
            prices.insert("present_symbol", value);
        table()->importFromFMS(prices);
        std::unique_ptr<ZTPresentSlot> after(table()->getSymbolSlot("A"));
        QCOMPARE(after->price(), price);
        QCOMPARE(before->price(), 666); // made before: keeps its price
    }

    // Of these entries only present_30 ends with a bonus: a flag gets none, 0 gives no text, and
    // an unknown id is passed over.
    void bonuses()
    {
        table()->importFromFMS({{"bonuses", QVariantMap{{"present_30", QVariantMap{{"rep", 5}, {"x", 1}}},
                                                        {"present_flag_ru", QVariantMap{{"rep", 7}}},
                                                        {"present_cake", QVariantMap{{"rep", 0}}},
                                                        {"nope", QVariantMap{{"rep", 3}}}}}});
        ZTPresentSlot* s = table()->getSlot("present_30");
        QCOMPARE(s->rep_bonus(), 5.0);
        // The number is written without decimals although rep_bonus is a double.
        QCOMPARE(s->getBonusString(), QString("+5 reputation"));
        QCOMPARE(table()->getSlot("present_flag_ru")->rep_bonus(), 0.0);
        QVERIFY(table()->getSlot("present_cake")->getBonusString().isEmpty());
        // A later table without bonuses keeps the bonus.
        table()->importFromFMS({});
        QCOMPARE(s->rep_bonus(), 5.0);
    }

    void sortValue()
    {
        ZTPresentSlot* s = table()->getSlot("present_woodoo");
        s->setPrice(500);
        // 500 - 1000000 = -999500. The shop sorts upwards, so this kind comes before those whose
        // value is positive.
        QCOMPARE(s->sortValue(), -999500);
    }

    // Tells the one shared letter slot, found by id, from the separate slots made for single
    // characters.
    void letterSlots()
    {
        // Shared by its users, so unlike the slots below it is not put in a unique_ptr.
        ZTPresentSlot* shared = table()->getSlot(ZTPresentTable::PRESENT_SYMBOL);
        QCOMPARE(shared, ZTPresentTable::unknownSymbol());
        QCOMPARE(shared->iconURL(), QString("?"));
        QCOMPARE(shared->price(), 0);
        table()->importFromFMS({{"present_symbol", 40}});
        std::unique_ptr<ZTPresentSlot> a(table()->getSymbolSlot("A"));
        std::unique_ptr<ZTPresentSlot> b(table()->getSymbolSlot("A"));
        QVERIFY(a.get() != b.get());
        QCOMPARE(a->id(), QString("present_symbol"));
        QCOMPARE(a->title(), QString("Letter A"));
        QCOMPARE(a->price(), 40);
        QCOMPARE(a->miniIconURL(), QString("A"));
        // Loops over hash() do not meet the letter kind, so code that goes through the kinds has
        // to treat it separately.
        QVERIFY(!table()->hash().contains("present_symbol"));
        QCOMPARE(a->icon(), a->getSymbolBMP(88)); // drawn, never loaded
    }

    // n = ceil(5 * size / 72) copies in 0xC12C01, then one in 0xF25B26 n pixels above the first.
    void letterDrawing_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("copies");
        // 5 * 88 / 72 is about 6.1, rounded up to 7.
        QTest::newRow("88 points") << 88 << 7;
        // 5 * 36 / 72 = 2.5, rounded up to 3.
        QTest::newRow("36 points") << 36 << 3;
    }
    // Measures the depth of the drawing by the distance between the lowest rows of its two
    // colours.
    void letterDrawing()
    {
        QFETCH(int, size);
        QFETCH(int, copies);
        std::unique_ptr<ZTPresentSlot> s(table()->getSymbolSlot("I"));
        const QImage img = s->getSymbolBMP(size);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        const int body = lowestRow(img, 0xC12C01);
        const int top = lowestRow(img, 0xF25B26);
        // Also rejects -1, the answer for a colour that is not in the picture.
        QVERIFY(body > 0 && top > 0);
        // Rows count downwards, so the top copy's foot has the smaller number and the difference
        // is n.
        QCOMPARE(body - top, copies);
        // An empty symbol is drawn as "@".
        std::unique_ptr<ZTPresentSlot> empty(table()->getSymbolSlot(""));
        std::unique_ptr<ZTPresentSlot> at(table()->getSymbolSlot("@"));
        QCOMPARE(empty->getSymbolBMP(size), at->getSymbolBMP(size));
        // The chat picture is cut to what is drawn.
        const QImage cut = s->getSymbolBMPCropped(size);
        QVERIFY(cut.width() < img.width() && cut.height() < img.height());
        QVERIFY(qAlpha(cut.pixel(cut.width() / 2, cut.height() / 2)) > 0);
    }

    // Kinds take their new title when the locale changes, without a new table; flags keep the old
    // one.
    void languageChangeRetitlesKindsOnly()
    {
        ZTPresentTable t; // made with the texts in
        ZTPresentSlot* cake = t.getSlot("present_cake");
        ZTPresentSlot* flag = t.getSlot("present_flag_ru");
        QCOMPARE(cake->title(), QString("Cake"));
        QCOMPARE(flag->title(), QString("Flag: Russia"));
        Str::setLocaleChain({"ru"});
        QCOMPARE(cake->title(), QString("Торт"));
        QCOMPARE(flag->title(), QString("Flag: Russia"));
        QVERIFY(t.getSlot("present_30")->title().isEmpty()); // no text: empty
    }

    // The chat lines' hook: a kind's small picture by address, a letter drawn from the first
    // character of the record's symbol; an unknown kind gives none.
    void presentKindGivesALineItsPicture()
    {
        // Needed for the prices below: without an entry the cake would show the fallback price.
        table()->importFromFMS({{"present_cake", 30}, {"present_symbol", 40}});
        const auto& kind = MessageRender::services().presentKind;
        QVERIFY(kind);
        const MessageRender::PresentKind cake = kind("present_cake", {});
        QVERIFY(cake.found);
        QCOMPARE(cake.price, 30);
        QCOMPARE(cake.icon.source, QString("image://presents/present_cake/mini"));
        QCOMPARE(cake.icon.size, QSize(44, 44));
        // Only the first character counts, so the rest of the symbol must not change the picture.
        const MessageRender::PresentKind letter = kind("present_symbol", QString::fromUtf8("Жzz"));
        QVERIFY(letter.found);
        QCOMPARE(letter.price, 40);
        // 416 is the character's code in hex: Ж is U+0416.
        QCOMPARE(letter.icon.source, QString("image://presents/present_symbol/chat/416"));
        std::unique_ptr<ZTPresentSlot> zhe(table()->getSymbolSlot(QString::fromUtf8("Ж")));
        // The size has to match the cropped drawing at 36 points, or the line would leave the
        // wrong room for it.
        QCOMPARE(letter.icon.size, zhe->getSymbolBMPCropped(36).size());
        QVERIFY(!kind("present_nope", {}).found);
        // The food hook also finds an id that begins like a present's.
        QVERIFY(MessageRender::services().foodKind("present_beer").found);

        // A present line draws it.
        ZTUser* ann = PoolUsers::getUserById(SessionFixture::uid(2));
        ann->setNick("Ann");
        ann->setIsFullInfo(true);
        QVariantMap object{{"msgType", 3},
                           {"fromId", ann->id()},
                           {"toId", f.zt->me->id()},
                           {"options", QVariantMap{{"presentId", "present_cake"}}}};
        std::unique_ptr<ZTChatMessage> m(ZTChatMessage::createFromFMS(object, ann, f.zt->me));
        // The type is read before release() empties the pointer on the next line.
        MessageRender line(m->type);
        line.addMessage(m.release());
        bool drawn = false;
        // Looks through the whole line, so the test does not depend on where in it the picture
        // stands.
        for (const SmartElement& e : line.elements())
            drawn = drawn || (e.isPicture() && e.text == "image://presents/present_cake/mini");
        QVERIFY(drawn);
    }
};

QTEST_MAIN(TestPresentTable)
#include "test_present_table.moc"
