/*
 * Keeps named key-value stores, each a JSON file in one folder with a copy in memory. get() hands
 * out one shared object per name, and its file is read on first use by load(), which the reading
 * and changing methods call first. A change is made in memory, written out whole by save() and
 * taken back if that fails, so memory and disk stay in step. removeStore() is the exception and
 * works without loading.
 */
#include "platform/storage/localstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <map>
#include <memory>

namespace {
struct Registry
{
    // Empty means the default folder below the application's data directory.
    QString root;
    std::map<QString, std::unique_ptr<LocalStore>> stores;
};
Registry& registry()
{
    static Registry r;
    return r;
}
constexpr qint64 kMaxStoreBytes = 4 * 1024 * 1024;
constexpr qsizetype kMaxEncodedName = 200; // bytes, before ".json"
// Hex digits kept of the digest, so 128 of its 256 bits.
constexpr qsizetype kDigestChars = 32;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

LocalStore::LocalStore(const QString& name)
    : m_name(name)
{}

// Creates the object without touching the disk. The registry owns it, so the pointer is valid
// until setRoot() or reset().
LocalStore* LocalStore::get(const QString& name)
{
    auto& r = registry();
    auto it = r.stores.find(name);
    if (it == r.stores.end())
        it = r.stores.emplace(name, std::unique_ptr<LocalStore>(new LocalStore(name))).first;
    return it->second.get();
}

void LocalStore::setRoot(const QString& dir)
{
    registry().root = dir;
    // Cached stores hold data from the old folder, so they are dropped. Pointers obtained from
    // get() before this are invalid.
    registry().stores.clear();
}

QString LocalStore::root()
{
    const auto& r = registry();
    if (!r.root.isEmpty())
        return r.root;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/stores");
}

QString LocalStore::fileNameFor(const QString& name)
{
    // Counted in UTF-16 units before encoding. "a.b" is accepted and becomes "a%2Eb.json".
    if (name.isEmpty() || name.size() > 200)
        return {};
    // Only [A-Za-z0-9_-] and %XX survive: no separator, no dot, no "..".
    QByteArray encoded = QUrl::toPercentEncoding(name, QByteArray(), ".~");
    // A name of many letters outside ASCII encodes past what a file name may hold (255 bytes):
    // its tail becomes a digest of the whole name, after a "~" that no encoding yields.
    if (encoded.size() > kMaxEncodedName) {
        // 200 - 32 - 1 leaves 167 characters, so name, "~" and digest come to 200 at most, or 205
        // with ".json". Names with the same long start still differ in their digest.
        qsizetype cut = kMaxEncodedName - kDigestChars - 1;
        // An escape starting at 165 or 166 would be split by a cut at 167, so the cut moves back
        // to its "%". One starting at 164 ends at 166 and stays whole.
        const qsizetype escape = encoded.lastIndexOf('%', cut - 1);
        if (escape >= 0 && escape > cut - 3)
            cut = escape; // never inside a %XX
        encoded = encoded.left(cut) + '~'
                  + QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(kDigestChars);
    }
    return QString::fromLatin1(encoded) + QStringLiteral(".json");
}

void LocalStore::reset()
{
    registry().stores.clear();
    registry().root.clear();
}

// Reads the file once. A failure leaves m_loaded false, so the next call tries again, and since
// the changing methods stop here, a damaged file is not overwritten.
bool LocalStore::load(QString* error)
{
    if (m_loaded)
        return true;
    const QString file = fileNameFor(m_name);
    if (file.isEmpty()) {
        setError(error, QStringLiteral("invalid store name"));
        return false;
    }
    QFile f(root() + QLatin1Char('/') + file);
    // A store without a file is simply empty; the file appears with the first save().
    if (!f.exists()) {
        m_data.clear();
        m_loaded = true;
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, f.errorString());
        return false;
    }
    if (f.size() > kMaxStoreBytes) {
        setError(error, QStringLiteral("store too large"));
        return false;
    }
    QJsonParseError perr;
    const auto doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject()) {
        setError(error, QStringLiteral("store is damaged: ") + perr.errorString());
        return false;
    }
    m_data = doc.object().toVariantMap();
    m_loaded = true;
    return true;
}

bool LocalStore::save(QString* error)
{
    const QString dir = root();
    // The folder and the stores are the user's alone: they hold ids and recent contacts.
    if (!QDir().mkpath(dir)
        || !QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        setError(error, QStringLiteral("cannot create the storage folder"));
        return false;
    }
    // The name is valid by now, because callers have passed load(). The old file stays in place
    // until commit().
    QSaveFile f(dir + QLatin1Char('/') + fileNameFor(m_name));
    // Permissions are narrowed before any content is written.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setError(error, f.errorString());
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    f.write(QJsonDocument(QJsonObject::fromVariantMap(m_data)).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        setError(error, f.errorString());
        return false;
    }
    return true;
}

// False also when the store cannot be loaded; only error tells the two apart.
bool LocalStore::contains(const QString& key, QString* error) { return load(error) && m_data.contains(key); }

QVariant LocalStore::value(const QString& key, QString* error)
{
    if (!load(error))
        return {};
    return m_data.value(key);
}

QVariant LocalStore::value(const QString& key, const QVariant& fallback, QString* error)
{
    // A store that cannot be read gives an invalid QVariant, not the fallback, which is only for a
    // missing key.
    if (!load(error))
        return {};
    return m_data.contains(key) ? m_data.value(key) : fallback;
}

bool LocalStore::setValue(const QString& key, const QVariant& value, QString* error)
{
    if (!load(error))
        return false;
    // Cheap, since QVariantMap shares its data until one side changes.
    const QVariantMap before = m_data;
    m_data.insert(key, value);
    if (!save(error)) {
        m_data = before;
        return false;
    }
    return true;
}

bool LocalStore::remove(const QString& key, QString* error)
{
    if (!load(error))
        return false;
    // Nothing to change counts as success and skips the write.
    if (!m_data.contains(key))
        return true;
    const QVariantMap before = m_data;
    m_data.remove(key);
    if (!save(error)) {
        m_data = before;
        return false;
    }
    return true;
}

bool LocalStore::clear(QString* error)
{
    if (!load(error))
        return false;
    const QVariantMap before = m_data;
    // The file stays and holds an empty object; removeStore() is what deletes it.
    m_data.clear();
    if (!save(error)) {
        m_data = before;
        return false;
    }
    return true;
}

QVariantMap LocalStore::all(QString* error)
{
    if (!load(error))
        return {};
    return m_data;
}

bool LocalStore::replaceAll(const QVariantMap& values, QString* error)
{
    // Needed even though all values are replaced: it refuses an invalid name and keeps an
    // unreadable file from being overwritten.
    if (!load(error))
        return false;
    const QVariantMap before = m_data;
    m_data = values;
    if (!save(error)) {
        m_data = before;
        return false;
    }
    return true;
}

// Does not call load(), so a damaged or oversized store can still be removed. The object remains
// usable as an empty store, and a later setValue() creates the file again.
bool LocalStore::removeStore(QString* error)
{
    const QString file = fileNameFor(m_name);
    if (file.isEmpty()) {
        setError(error, QStringLiteral("invalid store name"));
        return false;
    }
    QFile f(root() + QLatin1Char('/') + file);
    if (f.exists() && !f.remove()) {
        setError(error, f.errorString());
        return false;
    }
    m_data.clear();
    m_loaded = true;
    return true;
}
