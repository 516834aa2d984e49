#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Named key-value stores kept across runs ("zt", "zt/<instance>", "zt/settings",
// "ztsound_<slot>", ...). A store is one JSON file under root(); its name is percent-encoded
// into the file name, so no name reaches the file system as a path. Values are what JSON
// holds (text, numbers, flags, lists, maps). Every operation that can fail says so and fills
// `error` with a message; a failed read yields no value, a failed write stores nothing.
class LocalStore
{
public:
    // The shared store of that name (opened on first use).
    static LocalStore* get(const QString& name);

    QString name() const { return m_name; }

    bool contains(const QString& key, QString* error = nullptr);
    // An invalid QVariant when the key is absent or the store cannot be read.
    QVariant value(const QString& key, QString* error = nullptr);
    QVariant value(const QString& key, const QVariant& fallback, QString* error);
    bool setValue(const QString& key, const QVariant& value, QString* error = nullptr);
    bool remove(const QString& key, QString* error = nullptr);
    bool clear(QString* error = nullptr);
    QVariantMap all(QString* error = nullptr);
    // Every key at once, written once.
    bool replaceAll(const QVariantMap& values, QString* error = nullptr);
    // Empties the store and takes its file away.
    bool removeStore(QString* error = nullptr);

    // Where the stores live: the user's application data folder, unless set (tests).
    static void setRoot(const QString& dir);
    static QString root();
    // The file name of a store ("" for a name that cannot be a store).
    static QString fileNameFor(const QString& name);

    // Forgets every opened store and the root override (tests).
    static void reset();

private:
    explicit LocalStore(const QString& name);
    bool load(QString* error);
    bool save(QString* error);

    QString m_name;
    QVariantMap m_data;
    bool m_loaded = false;
};
