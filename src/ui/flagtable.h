#pragma once

#include <QString>
#include <QStringList>

// The flag pictures, keyed by lower-case two-letter codes (country codes, with "zh" for
// China, "el" beside "gr", and "uk" and "en" beside "gb"). Lookups give the key of the
// flag to show, or an empty text for none; url() makes its picture address.
class FlagTable
{
public:
    static const QStringList& keys();
    static bool has(const QString& key);
    static QString getFlag(const QString& countryCode);
    static QString getLangFlag(const QString& langCode);
    static QString url(const QString& key); // "qrc:/zt/flags/<key>.png", empty for empty
};
