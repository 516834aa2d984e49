/*
 * Posts to paths below one site and splits a failure in two: the error text goes out through
 * logged(), while the caller's answer gets only ok = false and an empty body.
 */
#include "platform/device/formsite.h"

#include <QNetworkAccessManager>

FormSite::FormSite(QUrl site, QString caFile, QString logName, QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_site(std::move(site))
    , m_caFile(std::move(caFile))
    , m_logName(std::move(logName))
{}

void FormSite::postBelow(const QString& path, const FormPost::Fields& fields, Answer done)
{
    FormPost::post(m_net, FormPost::below(m_site, path), fields, m_caFile, this,
                   [this, done](bool ok, const QByteArray& body, const QString& error) {
        if (!ok)
            emit logged(m_logName + QStringLiteral(": ") + error);
        done(ok, body);
    });
}
