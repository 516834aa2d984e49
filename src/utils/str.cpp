/*
 * Keeps the interface texts per locale and finds and fills them along the locale chain. All state
 * sits in one static object, and each change to texts or chain goes through changed(), which
 * raises the revision and then calls the listener. Bundles from files pass through the JSON
 * loader, which merges them into what the locale already has. Lookups read the maps directly and
 * cache nothing, so a change shows at the next call.
 */
#include "utils/str.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {
struct StrState
{
    QHash<QString, QVariantMap> bundles;
    // In order of preference; the first entry also decides number grouping and isEN().
    QStringList chain;
    int revision = 0;
    void (*listener)() = nullptr;
};
StrState& st()
{
    static StrState s;
    return s;
}
void changed()
{
    // Raised before the listener runs, so a listener that reads revision() sees the new value.
    ++st().revision;
    if (st().listener)
        st().listener();
}
// 8 MiB, counted in bytes of JSON before parsing.
constexpr qint64 kMaxBundleBytes = 8 * 1024 * 1024;
} // namespace

QString Str::getBase(const QString& key, const QVariantList& args)
{
    QString text;
    for (const QString& loc : st().chain) {
        auto it = st().bundles.constFind(loc);
        // The first locale that has the key ends the search, even if its text is empty; the key is
        // then returned and later locales are not tried.
        if (it != st().bundles.constEnd() && it->contains(key)) {
            text = it->value(key).toString();
            break;
        }
    }
    if (text.isEmpty())
        return key;
    if (args.isEmpty() || !text.contains(QLatin1Char('{')))
        return text;
    // One pass, so an argument that itself holds "{1}" is not filled again.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // A placeholder without a matching argument, or with an index too large for int, stays as
        // written: "{0} of {1}" with the single argument 3 gives "3 of {1}".
        if (ok && index < args.size())
            out += args.at(index).toString();
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString Str::formNum(double n)
{
    // NaN becomes 0 and values beyond 32 bits stop at the nearest limit. The comparisons come
    // before the cast, which is undefined out of range; -2.7 becomes -2.
    qint32 v = 0;
    if (std::isnan(n))
        v = 0;
    else if (n >= double(std::numeric_limits<qint32>::max()))
        v = std::numeric_limits<qint32>::max();
    else if (n <= double(std::numeric_limits<qint32>::min()))
        v = std::numeric_limits<qint32>::min();
    else
        v = qint32(std::trunc(n));
    const QString name = st().chain.isEmpty() ? QStringLiteral("en_US") : st().chain.first();
    QLocale loc(name);
    loc.setNumberOptions(QLocale::DefaultNumberOptions);
    return loc.toString(v);
}

void Str::setBundle(const QString& locale, const QVariantMap& texts)
{
    // Replaces the locale's whole map, so keys missing from the new one are gone.
    st().bundles.insert(locale, texts);
    changed();
}

void Str::mergeBundle(const QString& locale, const QVariantMap& texts)
{
    // Creates an empty map for an unknown locale, so hasBundle() is true afterwards even if no key
    // was added.
    QVariantMap& m = st().bundles[locale];
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        m.insert(it.key(), it.value());
    changed();
}

bool Str::loadBundleJson(const QString& locale, const QByteArray& json, QString* error)
{
    if (json.size() > kMaxBundleBytes) {
        if (error)
            *error = QStringLiteral("text bundle too large");
        return false;
    }
    QJsonParseError perr;
    const auto doc = QJsonDocument::fromJson(json, &perr);
    // A failure returns before the merge, so the locale's texts stay as they were and no listener
    // is called.
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = perr.error != QJsonParseError::NoError ? perr.errorString() : QStringLiteral("not an object");
        return false;
    }
    mergeBundle(locale, doc.object().toVariantMap());
    return true;
}

bool Str::loadBundleFile(const QString& locale, const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Reads one byte past the limit, so an oversized file fails the size check instead of being
    // cut and parsed.
    return loadBundleJson(locale, f.read(kMaxBundleBytes + 1), error);
}

bool Str::hasBundle(const QString& locale) { return st().bundles.contains(locale); }

void Str::setLocaleChain(const QStringList& chain)
{
    // Setting the same chain again does not notify, which spares the views a needless rebind.
    if (st().chain == chain)
        return;
    st().chain = chain;
    changed();
}

QStringList Str::localeChain() { return st().chain; }

bool Str::isEN() { return st().chain.isEmpty() || !st().chain.first().contains(QLatin1String("ru")); }

int Str::revision() { return st().revision; }
void Str::setChangeListener(void (*listener)()) { st().listener = listener; }

void Str::reset()
{
    // The listener stays and the revision keeps rising, so bound views notice the reset.
    st().bundles.clear();
    st().chain.clear();
    changed();
}
