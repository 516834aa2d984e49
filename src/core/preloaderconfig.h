#pragma once

#include <QString>
#include <functional>

// The interface language and the addresses of the outside HTTP services.
class PreloaderConfig
{
public:
    // Reading passes the stored code through the language normaliser; writing stores it as given.
    static QString LANG();
    static void setLANG(const QString& code);
    // The language table installs its correctLang here; until then codes read lower-cased.
    static void setLangNormalizer(std::function<QString(const QString&)> fn);
    static QString correctLang(const QString& code);

    static QString VIDEO_HOST;
    static QString GAE_URL;
    static QString ZELVARA_SITE_URL();
    static QString ZELVARA_API_URL();

    // GAE_URL and VIDEO_HOST from the settings, LANG back to "en".
    static void reset();
};
