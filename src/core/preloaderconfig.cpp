/*
 * Stores the language code as given and normalises it on each read, so a normaliser installed
 * later also applies to a code set earlier. GAE_URL is a copy of a setting that reset() refreshes,
 * while the site and API getters read the settings on each call.
 */
#include "core/preloaderconfig.h"
#include "core/appsettings.h"

namespace {
QString& storedLang()
{
    static QString s = QStringLiteral("en");
    return s;
}
std::function<QString(const QString&)>& normalizer()
{
    static std::function<QString(const QString&)> f;
    return f;
}
} // namespace

QString PreloaderConfig::VIDEO_HOST;
QString PreloaderConfig::GAE_URL = AppSettings::get().cloudApiBase;

QString PreloaderConfig::LANG() { return correctLang(storedLang()); }
void PreloaderConfig::setLANG(const QString& code) { storedLang() = code; }
void PreloaderConfig::setLangNormalizer(std::function<QString(const QString&)> fn) { normalizer() = std::move(fn); }

QString PreloaderConfig::correctLang(const QString& code)
{
    if (normalizer())
        return normalizer()(code);
    return code.toLower();
}

QString PreloaderConfig::ZELVARA_SITE_URL() { return AppSettings::get().platformSite; }
QString PreloaderConfig::ZELVARA_API_URL() { return AppSettings::get().platformApi; }

// The installed normaliser stays in place, so LANG() still passes "en" through it.
void PreloaderConfig::reset()
{
    storedLang() = QStringLiteral("en");
    VIDEO_HOST.clear();
    GAE_URL = AppSettings::get().cloudApiBase;
}
