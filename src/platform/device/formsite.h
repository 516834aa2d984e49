#pragma once

#include "platform/device/formpost.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// A site the shell talks to by form POSTs below its address (see FormPost); a failure is
// logged under the service's name before the answer.
class FormSite : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void(bool ok, const QByteArray& body)>;

    FormSite(QUrl site, QString caFile, QString logName, QObject* parent = nullptr);
    void postBelow(const QString& path, const FormPost::Fields& fields, Answer done);

signals:
    void logged(const QString& line);

private:
    QNetworkAccessManager* m_net;
    QUrl m_site;
    QString m_caFile;
    QString m_logName;
};
