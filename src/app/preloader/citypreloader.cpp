/*
 * Holds back the start of the application until two independent things are done, the texts and the
 * initialisation, in whichever order they finish. start() picks the language and queues the first
 * load; the loader's answer, or the user's choice after a failure, settles the texts, and
 * initComplete() settles the rest. Both paths end in maybeComplete(), which emits completeEvent
 * once. Kite7PreloaderLogic is separate: it computes the placing of the graphic and the progress
 * line from the values set on it.
 */
#include "app/preloader/citypreloader.h"

#include "core/staticreset.h"
#include "app/preloader/jsonsimpleresourceloader.h"
#include "core/preloaderconfig.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "app/lang/langtable.h"
#include "utils/str.h"

#include <QDateTime>
#include <QJSEngine>
#include <QLocale>
#include <cmath>

namespace {
QPointer<JSONSimpleResourceLoader> g_loader;
QMetaObject::Connection g_langConnection;
} // namespace

CityPreloader* CityPreloader::instance()
{
    static CityPreloader* p = [] {
        auto* o = new CityPreloader;
        QJSEngine::setObjectOwnership(o, QJSEngine::CppOwnership);
        return o;
    }();
    return p;
}

CityPreloader* CityPreloader::create(QQmlEngine*, QJSEngine*) { return instance(); }

JSONSimpleResourceLoader* CityPreloader::jsonResourceLoader()
{
    // The QPointer turns null when reset() deletes the loader, so the next call makes a new one.
    if (!g_loader)
        g_loader = new JSONSimpleResourceLoader(FILE_SET, instance());
    return g_loader;
}

QStringList CityPreloader::chainOf(const QString& lang)
{
    // The loader fetches a chain from its end, so for "de" the English file comes first and the
    // German one second.
    return lang == QLatin1String("en") ? QStringList{lang} : QStringList{lang, QStringLiteral("en")};
}

void CityPreloader::pickLanguage(bool hasLangParam, const QString& langParam, const QString& deviceLang)
{
    LangTable::install();
    if (hasLangParam)
        PreloaderConfig::setLANG(langParam.isEmpty() ? QStringLiteral("en") : langParam);
    else if (!deviceLang.isEmpty())
        PreloaderConfig::setLANG(deviceLang);
    else
        PreloaderConfig::setLANG(QStringLiteral("en"));
}

void CityPreloader::start()
{
    const QString device = QLocale::system().name();
    ZT* app = ZT::app();
    if (app && app->config) {
        const LaunchParams& p = app->config->launchParams();
        const QString key = QStringLiteral("lang");
        start(p.has(key), p.value(key), device);
        return;
    }
    start(false, {}, device);
}

void CityPreloader::start(bool hasLangParam, const QString& langParam, const QString& deviceLang)
{
    // A second start would connect onLoaderCompleted again and queue another load; only reset()
    // allows a new one.
    if (m_started)
        return;
    m_started = true;
    pickLanguage(hasLangParam, langParam, deviceLang);
    JSONSimpleResourceLoader* loader = jsonResourceLoader();
    // Later language changes of the application go through the same loader.
    if (ZT* app = ZT::app()) {
        QObject::disconnect(g_langConnection);
        g_langConnection = connect(app, &ZT::localeLoadRequested, loader, &JSONSimpleResourceLoader::load);
    }
    // Set before load(), because the loader can report completion from inside that call when it
    // finds no valid URL to fetch.
    m_waitingFirst = true;
    connect(loader, &JSONSimpleResourceLoader::resourceLoadCompleted, this, &CityPreloader::onLoaderCompleted);
    emit changed();
    loader->load(chainOf(PreloaderConfig::LANG()));
}

void CityPreloader::onLoaderCompleted(const QStringList& failedIds)
{
    // The same loader serves later language changes, whose completions must not alter the start-up
    // state.
    if (!m_waitingFirst)
        return;
    m_waitingFirst = false;
    // A language without a file of its own falls back on English; without the English file
    // there are no texts at all, and the user is asked.
    if (failedIds.contains(QStringLiteral("en"))) {
        m_failed = true;
        emit changed();
        return;
    }
    m_failed = false;
    m_localeComplete = true;
    emit changed();
    maybeComplete();
}

void CityPreloader::retry()
{
    if (!m_failed || m_waitingFirst)
        return;
    // Cleared at once, so a second click while the fetch is running returns at the check above.
    m_failed = false;
    m_waitingFirst = true;
    emit changed();
    jsonResourceLoader()->load(chainOf(PreloaderConfig::LANG()));
}

void CityPreloader::continueAnyway()
{
    if (!m_failed)
        return;
    m_failed = false;
    m_localeComplete = true;
    emit changed();
    maybeComplete();
}

void CityPreloader::initComplete()
{
    if (m_initComplete)
        return;
    m_initComplete = true;
    emit changed();
    maybeComplete();
}

void CityPreloader::whenComplete(QObject* context, std::function<void()> fn)
{
    CityPreloader* p = instance();
    if (p->m_completeSent) {
        fn();
        return;
    }
    // The lambda needs its own connection handle, which exists only after connect() returns, so
    // the handle is shared through a pointer. Disconnecting before the call limits fn to one run,
    // even if completeEvent is sent again after a reset.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(p, &CityPreloader::completeEvent, context, [connection, fn = std::move(fn)] {
        QObject::disconnect(*connection);
        fn();
    });
}

void CityPreloader::progress(int loaded, int total)
{
    m_loaded = loaded;
    m_total = total;
    emit changed();
}

void CityPreloader::maybeComplete()
{
    if (m_completeSent || !m_localeComplete || !m_initComplete)
        return;
    // Set before the signals, so a listener that calls whenComplete() from one of them is run at
    // once instead of waiting for an event already being sent.
    m_completeSent = true;
    emit changed();
    emit completeEvent();
}

QString CityPreloader::statusText() const
{
    if (m_failed)
        return Str::getBase(QStringLiteral("locale_load_failed"));
    return Str::getBase(QStringLiteral("loading"));
}

void CityPreloader::reset()
{
    CityPreloader* p = instance();
    QObject::disconnect(g_langConnection);
    // Deleting the loader also removes its connection to onLoaderCompleted, so the next start
    // connects just once.
    if (g_loader)
        delete g_loader.data();
    p->m_started = p->m_localeComplete = p->m_initComplete = p->m_completeSent = p->m_failed = false;
    p->m_waitingFirst = false;
    p->m_loaded = p->m_total = 0;
    emit p->changed();
}

int Kite7PreloaderLogic::clipNumber()
{
    // Fixed for the run, as the CONSTANT property requires, even when the hour changes. At 13
    // o'clock it is (13 + 1) % 10 = 4, the clip that clipOffset moves by -15.
    static const int n = clipNumberForHour(QTime::currentTime().hour());
    return n;
}

Kite7PreloaderLogic::Kite7PreloaderLogic(QObject* parent)
    : QObject(parent)
{}

// The longer side fills 150 units: at scale 1 that is 150 / 120 = 1.25, so the clip measures 150
// by 130.
double Kite7PreloaderLogic::clipScale() const { return 150 * m_scale / std::max(CLIP_W, CLIP_H); }
double Kite7PreloaderLogic::clipX() const
{
    return (m_w - CLIP_W * clipScale()) / 2 + clipOffset(clipNumber()) * m_scale;
}
double Kite7PreloaderLogic::clipY() const { return (m_h - CLIP_H * clipScale()) / 2; }
// For a height of 600 at scale 1, clipY is (600 - 130) / 2 = 235 and the line lies at 235 + 165 =
// 400, rounded to a whole pixel.
double Kite7PreloaderLogic::lineY() const { return std::round(clipY() + 165 * m_scale); }

double Kite7PreloaderLogic::fraction() const { return m_drawnFraction; }

void Kite7PreloaderLogic::draw()
{
    if (m_total <= 0)
        return;
    // 30 of 120 bytes draws 0.25. A load that jumps straight to its total never shows the line.
    const double f = std::min(double(m_loaded) / m_total, 1.0);
    if (f >= 1)
        return; // the line stays as last drawn
    m_drawnFraction = f;
    m_lineShown = true;
    emit layoutChanged();
}

ZT_STATIC_RESET(CityPreloader::reset)
