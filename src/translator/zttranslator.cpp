#include "translator/zttranslator.h"

ZTTranslator::ZTTranslator(QObject* parent)
    : QObject(parent)
{
}

void ZTTranslator::start()
{
    m_started = true;
    emit started();
}

void ZTTranslator::stop()
{
    m_started = false;
    m_connected = false;
    emit stopped();
}

void ZTTranslator::connectTo(const QString& host, const QString& appPath, bool tunnelled)
{
    Q_UNUSED(tunnelled);
    m_url = host + appPath;
}

void ZTTranslator::call(const QString& name, Responder responder, const QVariantList& args)
{
    Q_UNUSED(name);
    Q_UNUSED(responder);
    Q_UNUSED(args);
}
