#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

class QNetworkAccessManager;

// Fetches the core module of a system key from the content host ("kite7/libs/<key>.so") and
// hands over its bytes only when their SHA-256 equals the key's pin in the settings ([cores]).
// A checked module is kept in the user's private cache folder and checked again each time it
// is read from there. Keys outside the system table, or without a core, are never fetched.
//
//   CoreLoader::fetch("nes", this, [](const QByteArray& core, const QString& error) { ... });
//
// The callback runs once, later, with the bytes or with the reason there are none (the text the
// box shows). The transfer has a time limit and a size cap.
namespace CoreLoader {

constexpr qint64 FETCH_TIMEOUT_MS = 60000;
constexpr qint64 MAX_CORE_BYTES = 64 * 1024 * 1024;

using Done = std::function<void(const QByteArray& core, const QString& error)>;

void fetch(const QString& systemKey, QObject* context, Done done);
// The cache folder (the user's application data folder unless a test sets one).
QString cacheFolder();
void setCacheFolder(const QString& folder);
void setNetworkAccessManager(QNetworkAccessManager* nam);
QByteArray sha256Hex(const QByteArray& bytes);

} // namespace CoreLoader
