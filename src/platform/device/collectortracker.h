#pragma once

#include "platform/device/analytics.h"

#include <QMap>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

// The desktop form of the analytics tracker: each report is one form POST to the collector
// (its type "t" and its fields, with the tracking id "tid" and the tracker's fields). Without a
// collector address or tracking id nothing is sent. The module reports its screen views
// through trackScreenView, by name.
class CollectorTracker : public QObject, public Analytics
{
    Q_OBJECT
public:
    CollectorTracker(QUrl collector, QString trackingId, QString caFile, QString referrer, QObject* parent = nullptr);

    bool isActive() const { return m_collector.isValid() && !m_trackingId.isEmpty(); }

    Q_INVOKABLE void trackScreenView(const QString& name);
    QString installReferrer() const override { return m_referrer; }
    void setTrackerField(const QString& name, const QString& value) override;
    void trackTransaction(const QString& id, const QString& affiliation, double revenue, double tax, double shipping,
                          const QString& currency) override;
    void trackItem(const QString& transactionId, const QString& name, const QString& sku, const QString& category,
                   double price, int quantity, const QString& currency) override;

private:
    void send(const QString& type, QList<QPair<QString, QString>> fields);

    QNetworkAccessManager* m_net;
    QUrl m_collector;
    QString m_trackingId;
    QString m_caFile;
    QString m_referrer;
    QMap<QString, QString> m_fields;
};
