#pragma once

#include <QObject>
#include <QString>

// The video-server connection (camera streams). Connecting and reconnecting live in the
// video subsystem; this is its interface to the application object.
class ZTVideoConnector : public QObject
{
    Q_OBJECT
public:
    explicit ZTVideoConnector(QObject* parent = nullptr);

    void start();
    void stop();
    void connect(const QString& host, const QString& appPath, bool tunnel = false);

    bool isStarted() const { return m_started; }
    QString host() const { return m_host; }
    QString appPath() const { return m_appPath; }

signals:
    void started();
    void stopped();

private:
    bool m_started = false;
    QString m_host;
    QString m_appPath;
};
