#pragma once

#include <QObject>
#include <QString>

// The page address's fragment (the text after "#"): the launch gives the first one, the host
// hands new ones (address typed, back and forward), and every change made inside the client
// is reported to the host when there is one.
class BrowserManager : public QObject
{
    Q_OBJECT
public:
    static BrowserManager* instance();

    QString fragment() const { return m_fragment; }
    bool isInitialized() const { return m_initialized; }
    // The fragment the launch named, before deep links start.
    void setInitialFragment(const QString& fragment) { m_fragment = fragment; }
    // Starts reporting; an empty default leaves the launch's fragment as it is.
    void init(const QString& defaultFragment = {});
    // A change made inside the client: reported, no changed() signal.
    void setFragment(const QString& fragment);
    // A change from outside (host, second launch): changed() when it differs.
    void receive(const QString& fragment);

    static void reset(); // tests

signals:
    void changed(const QString& fragment);

private:
    BrowserManager() = default;
    QString m_fragment;
    bool m_initialized = false;
};
