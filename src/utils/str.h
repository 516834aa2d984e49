#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Texts of the bundle "base": one key map per locale, looked up along the locale chain (the
// interface language first). Placeholders are indices in braces from "{0}".
class Str
{
public:
    // The text of the key with its placeholders filled; the key itself when no locale of
    // the chain has the key or its text is empty.
    static QString getBase(const QString& key, const QVariantList& args = {});
    // The number cut toward zero to a 32-bit whole number, grouped as the chain's first
    // locale groups ("en_US" when the chain is empty).
    static QString formNum(double n);

    static void setBundle(const QString& locale, const QVariantMap& texts);
    // Adds the keys to the locale's map (later keys win).
    static void mergeBundle(const QString& locale, const QVariantMap& texts);
    static bool loadBundleJson(const QString& locale, const QByteArray& json, QString* error = nullptr);
    static bool loadBundleFile(const QString& locale, const QString& path, QString* error = nullptr);
    static bool hasBundle(const QString& locale);

    static void setLocaleChain(const QStringList& chain);
    static QStringList localeChain();
    // True when the chain's first locale does not contain "ru".
    static bool isEN();

    // Raised on every change of texts or chain, so views can rebind.
    static int revision();
    // Called after every change (the QML side listens here).
    static void setChangeListener(void (*listener)());

    static void reset();
};
