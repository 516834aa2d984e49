/*
 * Holds the interface and chat language lists, reduces language codes to offered ones, and
 * converts between country letters and numbers. The tables are function-local statics built on
 * first use, and the lookup maps are derived from the row lists, so a row is added in one place
 * only. correctLang checks codes against the same rows the chooser lists, and install hands it to
 * the preloader settings. The chooser popup reports the picked id to the portal, switches the
 * texts and then closes the popups.
 */
#include "app/lang/langtable.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/preloaderconfig.h"
#include "core/appcontext.h"
#include "utils/str.h"

#include <QJSEngine>
#include <QLocale>
#include <QVariantMap>

std::function<void(const QString&)> PopUpSelectLanguage::changeLocale;

// langsList keeps this row order for QML, while map() is sorted by id.
const QList<LangTable::Row>& LangTable::langs()
{
    static const QList<Row> rows = {
        {en_US, QStringLiteral("English")},
        {ru_RU, QStringLiteral("Русский")},
        {es_ES, QStringLiteral("Español (España)")},
        {pt_PT, QStringLiteral("Português (Portugal)")},
        {de_DE, QStringLiteral("Deutsch")},
        {it_IT, QStringLiteral("Italiano")},
        {fr_FR, QStringLiteral("Français")},
        {tr_TR, QStringLiteral("Türkçe")},
        {ar_AE, QStringLiteral("العربية")},
        {es_LA, QStringLiteral("Español")},
        {pt_BR, QStringLiteral("Português (Brasil)")},
        {ko_KR, QStringLiteral("한국어")},
        {ja_JP, QStringLiteral("日本語")},
        {th_TH, QStringLiteral("ภาษาไทย")},
        {zh_CN, QStringLiteral("中文(简体)")},
        {zh_TW, QStringLiteral("中文(台灣)")},
        {id_ID, QStringLiteral("Bahasa")},
    };
    return rows;
}

// Has no rows for "es", "pt-br" and "zh-tw", so an interface language id need not occur here.
const QList<LangTable::Row>& LangTable::chats()
{
    static const QList<Row> rows = {
        {en_US, QStringLiteral("English")},   {ru_RU, QStringLiteral("Русский")}, {es_ES, QStringLiteral("Español")},
        {pt_PT, QStringLiteral("Português")}, {de_DE, QStringLiteral("Deutsch")}, {it_IT, QStringLiteral("Italiano")},
        {fr_FR, QStringLiteral("Français")},  {tr_TR, QStringLiteral("Türkçe")},  {ar_AE, QStringLiteral("العربية")},
        {ko_KR, QStringLiteral("한국어")},    {ja_JP, QStringLiteral("日本語")},  {th_TH, QStringLiteral("ภาษาไทย")},
        {zh_CN, QStringLiteral("中文")},      {id_ID, QStringLiteral("Bahasa")},
    };
    return rows;
}

const QMap<QString, QString>& LangTable::map()
{
    static const QMap<QString, QString> m = [] {
        QMap<QString, QString> out;
        for (const Row& r : langs())
            out.insert(r.id, r.title);
        return out;
    }();
    return m;
}

// Tries the whole code, then its first two letters, then falls back to English. "pt_BR" becomes
// "pt-br" and matches whole, "fr_CA" becomes "fr-ca" and matches as "fr", "sv_SE" ends as "en".
QString LangTable::correctLang(const QString& code)
{
    QString c = code.toLower();
    const int underscore = c.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        c[underscore] = QLatin1Char('-');
    if (c.startsWith(zh_HK))
        c = zh_TW;
    // None of these prefixes has a row, so without this step they would end as English; "uk_UA"
    // gives "ru".
    for (const char* p : {"az", "be", "kk", "tg", "tk", "uk", "uz"}) {
        if (c.startsWith(QLatin1String(p))) {
            c = ru_RU;
            break;
        }
    }
    if (map().contains(c))
        return c;
    if (map().contains(c.left(2)))
        return c.left(2);
    return en_US;
}

void LangTable::install() { PreloaderConfig::setLangNormalizer(&LangTable::correctLang); }

LangTable* LangTable::create(QQmlEngine*, QJSEngine*)
{
    static LangTable* t = [] {
        auto* o = new LangTable;
        // C++ ownership keeps a QML engine from deleting the object, which C++ callers share
        // through the same static.
        QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        return o;
    }();
    return t;
}

QVariantList LangTable::langsList() const
{
    QVariantList out;
    for (const Row& r : langs())
        out.append(QVariantMap{{QStringLiteral("id"), r.id}, {QStringLiteral("title"), r.title}});
    return out;
}

namespace {
struct CountryRow
{
    const char* code;
    int iso;
};
const CountryRow kCountries[] = {
#include "app/lang/countryrows.inc"
};
// Keeps only the part before the underscore: "pt_BR" gives "pt".
QString systemLanguage() { return QLocale::system().name().section(QLatin1Char('_'), 0, 0); }
} // namespace

QString (*CountryTable::deviceLanguage)() = systemLanguage;

const QMap<QString, int>& CountryTable::country2iso()
{
    static const QMap<QString, int> m = [] {
        QMap<QString, int> out;
        for (const CountryRow& r : kCountries)
            out.insert(QString::fromLatin1(r.code), r.iso);
        return out;
    }();
    return m;
}

// If several rows share a number, the last one wins, because insert replaces the earlier value.
const QMap<int, QString>& CountryTable::iso2country()
{
    static const QMap<int, QString> m = [] {
        QMap<int, QString> out;
        for (const CountryRow& r : kCountries)
            out.insert(r.iso, QString::fromLatin1(r.code));
        return out;
    }();
    return m;
}

QString CountryTable::getCountryLang(int code)
{
    if (code != 0 && iso2country().contains(code))
        return iso2country().value(code).toLower();
    // The pointer can be replaced or cleared; when null, the result is an empty string.
    return deviceLanguage ? deviceLanguage() : QString();
}

PopUpSelectLanguage::PopUpSelectLanguage(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setTitle(Str::getBase(QStringLiteral("choose_language")));
}

QVariantList PopUpSelectLanguage::langs() const { return LangTable::create(nullptr, nullptr)->langsList(); }

void PopUpSelectLanguage::choose(const QString& id)
{
    AppContext* app = AppContext::get();
    if (app && app->api) {
        if (changeLocale)
            changeLocale(id);
        else
            AppContext::callBridge("changeLocale", id);
    }
    if (app)
        app->setLangModule(id);
    // A popup that is not on the layer has no holder, so the application's manager is used.
    // Closing also dismisses this popup, but its deletion is deferred, so the method can still
    // return normally.
    if (ZTPopuper* p = holder())
        p->hideAll();
    else if (app)
        app->popuper->hideAll();
}
