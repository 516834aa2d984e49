#pragma once

#include "platform/clock/timers.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Loads the locale files of a chain of languages (the wanted one first) into the texts of
// the bundle "base", one file at a time, English first, then makes the chain the lookup
// order. A load asked for while another runs waits for it, so each reply fills the
// language it was asked for and every load completes once. Each fetch has a time limit.
class JSONSimpleResourceLoader : public QObject
{
    Q_OBJECT
public:
    static inline const QString STARTED = QStringLiteral("resourceLoadStarted");
    static inline const QString COMPLETED = QStringLiteral("resourceLoadCompleted");
    static inline const QString ERROR = QStringLiteral("resourceLoadError");
    static constexpr qint64 FETCH_TIMEOUT = 15000;
    static constexpr qint64 MAX_FILE_SIZE = 4 * 1024 * 1024;

    explicit JSONSimpleResourceLoader(const QString& fileSetId, QObject* parent = nullptr);
    ~JSONSimpleResourceLoader() override;

    void load(const QStringList& locales);

    // The address of a language's file: <base><file set>/<lang>.json?v=23; empty for an id
    // that is not a language id.
    QUrl fileUrl(const QString& lang) const;
    // The base address (a setting ending in "/"); the settings' locale address by default.
    void setBaseAddress(const QString& base) { m_base = base; }
    QString baseAddress() const { return m_base; }

    bool isLoading() const { return m_busy; }
    QStringList currentLocaleChain() const { return m_chain; }
    // The ids whose file could not be fetched in the last completed load.
    QStringList lastFailed() const { return m_lastFailed; }
    // Languages whose file was read at least once (they have the truncation mark "…").
    static bool hasCoreBundle(const QString& lang);
    // Languages that got an empty "application" bundle for a failed fetch.
    static bool hasApplicationBundle(const QString& lang);
    static void resetBundles();

signals:
    void resourceLoadStarted();
    // Once per load, with the ids that failed (empty when all arrived).
    void resourceLoadCompleted(const QStringList& failed);

private:
    void startNext();
    void fetchNext();
    void finished(QNetworkReply* reply, const QString& lang);
    void failed(const QString& lang);

    QString m_fileSet;
    QString m_base;
    QNetworkAccessManager* m_net = nullptr;
    QList<QStringList> m_jobs;
    QStringList m_chain;
    QStringList m_pending;
    QString m_currentLang;
    QStringList m_failed;
    QStringList m_lastFailed;
    QPointer<QNetworkReply> m_reply;
    bool m_busy = false;
};
