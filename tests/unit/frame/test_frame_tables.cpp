/*
 * Checks lookup tables and small calculations: language codes, country numbers, screen density
 * classes and the preloader's clip and progress line. The tests share no fixture and mostly call
 * static functions, with the inputs and expected results listed in the _data functions. Those that
 * change static settings, such as the preloader language or the device language, put them back at
 * the end.
 */
#include "app/lang/langtable.h"
#include "app/preloader/citypreloader.h"
#include "core/preloaderconfig.h"
#include "app/zt.h"
#include "utils/screendensity.h"

#include <QtTest>

class TestFrameTables : public QObject
{
    Q_OBJECT
private slots:
    // Case and separator do not matter: EN-gb and en_US both give en. A region without an entry
    // can fall back to its base language, as es_MX does to es, but pt and zh alone give en
    // although pt-br and zh-cn exist. An empty or unknown code gives en.
    void correctLang_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lang");
        const QList<QPair<const char*, const char*>> rows = {
            {"en_US", "en"},    {"EN-gb", "en"}, {"pt_BR", "pt-br"}, {"pt-PT", "pt-pt"},   {"pt", "en"},
            {"pt-ao", "en"},    {"es_MX", "es"}, {"es-ES", "es-es"}, {"zh_HK", "zh-tw"},   {"zh-Hant-HK", "en"},
            {"zh_CN", "zh-cn"}, {"zh-sg", "en"}, {"zh", "en"},       {"uk-UA", "ru"},      {"be", "ru"},
            {"kk_KZ", "ru"},    {"tk", "ru"},    {"tr", "tr"},       {"id-ID", "id"},      {"in", "en"},
            {"ar-EG", "ar"},    {"", "en"},      {"xu", "en"},       {"zh_Hans_CN", "en"}, {"ru", "ru"},
            {"uzbek", "ru"}};
        // The empty code gets a readable row name in its place.
        for (const auto& [c, l] : rows)
            QTest::newRow(c[0] ? c : "(empty)") << QString::fromUtf8(c) << QString::fromUtf8(l);
    }
    void correctLang()
    {
        QFETCH(QString, code);
        QTEST(LangTable::correctLang(code), "lang");
    }

    void languageLists()
    {
        QCOMPARE(LangTable::langs().size(), 17);
        QCOMPARE(LangTable::chats().size(), 14);
        QCOMPARE(LangTable::map().size(), 17);
        // The fixed positions pin the order of the list as well as its content.
        QCOMPARE(LangTable::langs().at(14).title, QString("中文(简体)"));
        QCOMPARE(LangTable::langs().at(9).id, QString("es"));
        // If an offered id changed here, a user's choice would turn into another language when it
        // is normalised on reading.
        for (const auto& r : LangTable::langs()) // every offered id normalises to itself
            QCOMPARE(LangTable::correctLang(r.id), r.id);
        // zh_HK is accepted as input and turned into zh-tw, so it has no entry of its own in the
        // map.
        QVERIFY(!LangTable::map().contains(LangTable::zh_HK));
    }

    void interfaceLanguageReadsNormalised()
    {
        // Comes first, so that the codes set below are read back through the language table.
        LangTable::install();
        PreloaderConfig::setLANG("pt_BR");
        QCOMPARE(PreloaderConfig::LANG(), QString("pt-br"));
        CityPreloader::pickLanguage(true, "", "de");
        QCOMPARE(PreloaderConfig::LANG(), QString("en"));
        CityPreloader::pickLanguage(false, "", "uk");
        QCOMPARE(PreloaderConfig::LANG(), QString("ru"));
        // Texts are looked up in the language itself and then in English; English alone is not
        // listed twice.
        QCOMPARE(CityPreloader::chainOf("en"), QStringList{"en"});
        QCOMPARE(CityPreloader::chainOf("ru"), (QStringList{"ru", "en"}));
        PreloaderConfig::reset();
    }

    void countryTables()
    {
        const auto& c2i = CountryTable::country2iso();
        const auto& i2c = CountryTable::iso2country();
        QCOMPARE(c2i.size(), 251);
        QCOMPARE(i2c.size(), 251);
        // With equal sizes, the way back from every number to its code shows that no two countries
        // share a number.
        for (auto it = c2i.cbegin(); it != c2i.cend(); ++it)
            QCOMPARE(i2c.value(it.value()), it.key());
        const QList<QPair<const char*, int>> known = {{"RU", 643}, {"SS", 728}, {"BQ", 535}, {"CW", 531},
                                                      {"SX", 534}, {"AX", 248}, {"PS", 275}, {"AB", 895},
                                                      {"OS", 896}, {"US", 840}, {"AF", 4}};
        for (const auto& [code, iso] : known)
            QCOMPARE(c2i.value(QString::fromLatin1(code)), iso);
    }

    void countryLang()
    {
        // Held as a plain function pointer. It is replaced by a fixed answer, so the fallback
        // below does not depend on the machine, and is put back at the end.
        auto* before = CountryTable::deviceLanguage;
        CountryTable::deviceLanguage = [] { return QStringLiteral("pt_BR"); };
        QCOMPARE(CountryTable::getCountryLang(643), QString("ru"));
        QCOMPARE(CountryTable::getCountryLang(895), QString("ab"));
        // A number without a language gives the device language just as the device reports it:
        // pt_BR is not normalised to pt-br here.
        QCOMPARE(CountryTable::getCountryLang(0), QString("pt_BR"));
        QCOMPARE(CountryTable::getCountryLang(999), QString("pt_BR"));
        CountryTable::deviceLanguage = before;
    }

    void density_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("cls");
        QTest::addColumn<double>("scale");
        // The nearest class wins and a tie goes down: 140 lies midway between 120 and 160 and
        // gives 120, while 141 gives 160. The scale is the class divided by 160 but not less than
        // 1, so 240 gives 1.5 and 120 gives 1.0 instead of 0.75.
        QTest::newRow("96") << 96.0 << 120 << 1.0;
        QTest::newRow("140") << 140.0 << 120 << 1.0;
        QTest::newRow("141") << 141.0 << 160 << 1.0;
        QTest::newRow("160") << 160.0 << 160 << 1.0;
        QTest::newRow("240") << 240.0 << 240 << 1.5;
        QTest::newRow("281") << 281.0 << 320 << 2.0;
        QTest::newRow("480") << 480.0 << 480 << 3.0;
        QTest::newRow("600") << 600.0 << 640 << 4.0;
    }
    void density()
    {
        QFETCH(double, dpi);
        QFETCH(int, cls);
        QFETCH(double, scale);
        QCOMPARE(ScreenDensity::densityClass(dpi), cls);
        // ZT has its own entry point for the class, which must agree with the one in
        // ScreenDensity.
        QCOMPARE(ZT::densityClass(dpi), cls);
        QCOMPARE(ScreenDensity::scaleFactor(dpi), scale);
    }

    void preloaderClip_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("clip");
        QTest::addColumn<double>("offset");
        // The clips repeat over the day: hours 3, 13 and 23 share clip 4, and hours 9 and 19 share
        // clip 0. Of the clips listed, 4 alone is shifted.
        QTest::newRow("0") << 0 << 1 << 0.0;
        QTest::newRow("3") << 3 << 4 << -15.0;
        QTest::newRow("9") << 9 << 0 << 0.0;
        QTest::newRow("13") << 13 << 4 << -15.0;
        QTest::newRow("19") << 19 << 0 << 0.0;
        QTest::newRow("23") << 23 << 4 << -15.0;
    }
    void preloaderClip()
    {
        QFETCH(int, hour);
        QFETCH(int, clip);
        QCOMPARE(Kite7PreloaderLogic::clipNumberForHour(hour), clip);
        QTEST(Kite7PreloaderLogic::clipOffset(clip), "offset");
    }

    void preloaderLayout()
    {
        Kite7PreloaderLogic k;
        k.setProperty("w", 800);
        k.setProperty("h", 600);
        k.setProperty("scaleFactor", 2.0);
        // the clip's longer side becomes 150 x scale
        QCOMPARE(k.clipScale() * std::max(Kite7PreloaderLogic::CLIP_W, Kite7PreloaderLogic::CLIP_H), 300.0);
        QCOMPARE(k.lineY(), std::round(k.clipY() + 330));
        QCOMPARE(k.lineWidth(), 372.0);

        // Without a total there is no fraction to work out, so draw() keeps the line hidden.
        k.setProperty("bytesTotal", 0);
        k.draw();
        QVERIFY(!k.lineVisible());
        k.setProperty("bytesTotal", 100);
        k.setProperty("bytesLoaded", 40);
        k.draw();
        QVERIFY(k.lineVisible());
        // The fraction is fixed by draw(), here 40 / 100, and is not worked out again from the
        // properties when read. Once all bytes are in, a further draw() leaves it at 0.4.
        QCOMPARE(k.fraction(), 0.4);
        k.setProperty("bytesLoaded", 100);
        k.draw(); // complete: the line stays as last drawn
        QCOMPARE(k.fraction(), 0.4);
    }
};

QTEST_MAIN(TestFrameTables)
#include "test_frame_tables.moc"
