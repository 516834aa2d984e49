#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class JSONSimpleResourceLoader;

// The preloader display: picks the interface language, has its texts and the English ones
// loaded, and reports complete once both the texts and the application's initialisation
// are done. A language whose file cannot be fetched falls back on English; when the English
// texts cannot be fetched it says so and offers a retry (or to go on with the texts built
// into the client) instead of waiting forever.
class CityPreloader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLocaleComplete READ isLocaleComplete NOTIFY changed)
    Q_PROPERTY(bool isInitComplete READ isInitComplete NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(int bytesLoaded READ bytesLoaded NOTIFY changed)
    Q_PROPERTY(int bytesTotal READ bytesTotal NOTIFY changed)
public:
    static inline const QString FILE_SET = QStringLiteral("10104");

    static CityPreloader* instance();
    static CityPreloader* create(QQmlEngine*, QJSEngine*);
    // The one texts loader of the run, made when the preloader starts.
    static JSONSimpleResourceLoader* jsonResourceLoader();

    // The locale chain of an interface language: ["en"] or [lang, "en"].
    static QStringList chainOf(const QString& lang);
    // The interface language: the launch parameter "lang" when present (even empty), else
    // the device language; stored raw, read normalised.
    static void pickLanguage(bool hasLangParam, const QString& langParam, const QString& deviceLang);

    // Added to the stage: language, graphic text, the first load.
    Q_INVOKABLE void start(bool hasLangParam, const QString& langParam, const QString& deviceLang);
    Q_INVOKABLE void start();
    // The application's initialisation has finished.
    Q_INVOKABLE void initComplete();
    // Runs fn once the preloader has completed (at once when it has): the application starts
    // only when its texts are in. Nothing runs once `context` is gone.
    static void whenComplete(QObject* context, std::function<void()> fn);
    // After a failed load of the English texts: fetch again, or go on with the built-in ones.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void continueAnyway();
    Q_INVOKABLE void progress(int loaded, int total);

    bool isLocaleComplete() const { return m_localeComplete; }
    bool isInitComplete() const { return m_initComplete; }
    bool complete() const { return m_completeSent; }
    bool failed() const { return m_failed; }
    QString statusText() const;
    int bytesLoaded() const { return m_loaded; }
    int bytesTotal() const { return m_total; }

    static void reset();

signals:
    void changed();
    // Sent once, when both the texts and the initialisation are done.
    void completeEvent();

private:
    CityPreloader() = default;
    void onLoaderCompleted(const QStringList& failedIds);
    void maybeComplete();

    bool m_started = false;
    bool m_localeComplete = false;
    bool m_initComplete = false;
    bool m_completeSent = false;
    bool m_failed = false;
    bool m_waitingFirst = false;
    int m_loaded = 0;
    int m_total = 0;
};

// The numbers of the preloader graphic: the clip of the run, its placing, the progress line
// and the status text, for an area of w by h at a density scale.
class Kite7PreloaderLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double w MEMBER m_w NOTIFY layoutChanged)
    Q_PROPERTY(double h MEMBER m_h NOTIFY layoutChanged)
    Q_PROPERTY(double scaleFactor MEMBER m_scale NOTIFY layoutChanged)
    Q_PROPERTY(int bytesLoaded MEMBER m_loaded NOTIFY progressChanged)
    Q_PROPERTY(int bytesTotal MEMBER m_total NOTIFY progressChanged)
    Q_PROPERTY(int clipNumber READ clipNumber CONSTANT)
    Q_PROPERTY(double clipScale READ clipScale NOTIFY layoutChanged)
    Q_PROPERTY(double clipX READ clipX NOTIFY layoutChanged)
    Q_PROPERTY(double clipY READ clipY NOTIFY layoutChanged)
    Q_PROPERTY(double lineY READ lineY NOTIFY layoutChanged)
    Q_PROPERTY(double lineWidth READ lineWidth NOTIFY layoutChanged)
    Q_PROPERTY(double fraction READ fraction NOTIFY layoutChanged)
    Q_PROPERTY(bool lineVisible READ lineVisible NOTIFY layoutChanged)
    Q_PROPERTY(double textY READ textY NOTIFY layoutChanged)
public:
    static constexpr double CLIP_W = 120;
    static constexpr double CLIP_H = 104;
    static constexpr double LINE_H = 9;
    static int clipNumberForHour(int hour) { return (hour + 1) % 10; }
    static double clipOffset(int clip) { return clip == 4 ? -15 : 0; }
    static int clipNumber(); // of this run, fixed at first use

    explicit Kite7PreloaderLogic(QObject* parent = nullptr);
    double clipScale() const;
    double clipX() const;
    double clipY() const;
    double lineY() const;
    double lineWidth() const { return 200 * m_scale - 14 * m_scale; }
    double fraction() const;
    bool lineVisible() const { return m_lineShown; }
    double textY() const { return lineY() + LINE_H * m_scale + 15 * m_scale; }
    // Updates the progress line (hidden until a fraction below 1 is drawn).
    Q_INVOKABLE void draw();

signals:
    void layoutChanged();
    void progressChanged();

private:
    double m_w = 0, m_h = 0, m_scale = 1;
    int m_loaded = 0, m_total = 0;
    bool m_lineShown = false;
    double m_drawnFraction = 0;
};
