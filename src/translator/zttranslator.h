#pragma once

#include <QObject>
#include <QVariant>
#include <functional>

class ZTTranslator : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(const QVariant&)>;

    explicit ZTTranslator(QObject* parent = nullptr);

    void start();
    void stop();
    void connectTo(const QString& host, const QString& appPath, bool tunnelled = false);
    void call(const QString& name, Responder responder = {}, const QVariantList& args = {});

    QString url() const { return m_url; }
    bool isStarted() const { return m_started; }
    bool isConnected() const { return m_connected; }

signals:
    void started();
    void stopped();

private:
    QString m_url;
    bool m_started = false;
    bool m_connected = false;
};
