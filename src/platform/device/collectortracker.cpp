/*
 * Each tracking call builds an ordered list of fields and hands it to send(), which adds the
 * tracking id, the type and the stored tracker fields and posts the whole once. Setting a tracker
 * field sends nothing by itself; the value goes out with the reports that follow. Nothing is
 * queued or retried, so a report made while the tracker is inactive, or one that fails, is lost.
 */
#include "platform/device/collectortracker.h"

#include "platform/device/formpost.h"

#include <QNetworkAccessManager>

CollectorTracker::CollectorTracker(QUrl collector, QString trackingId, QString caFile, QString referrer, QObject* parent)
    : QObject(parent)
    , m_net(new QNetworkAccessManager(this))
    , m_collector(std::move(collector))
    , m_trackingId(std::move(trackingId))
    , m_caFile(std::move(caFile))
    , m_referrer(std::move(referrer))
{}

void CollectorTracker::trackScreenView(const QString& name)
{
    send(QStringLiteral("screenview"), {{QStringLiteral("cd"), name}});
}

// A second value for the same name replaces the first.
void CollectorTracker::setTrackerField(const QString& name, const QString& value) { m_fields.insert(name, value); }

void CollectorTracker::trackTransaction(const QString& id, const QString& affiliation, double revenue, double tax,
                                        double shipping, const QString& currency)
{
    // QString::number writes a decimal point whatever the locale, so 4.99 stays 4.99 where a comma
    // is usual.
    send(QStringLiteral("transaction"), {{QStringLiteral("ti"), id},
                                         {QStringLiteral("ta"), affiliation},
                                         {QStringLiteral("tr"), QString::number(revenue)},
                                         {QStringLiteral("tt"), QString::number(tax)},
                                         {QStringLiteral("ts"), QString::number(shipping)},
                                         {QStringLiteral("cu"), currency}});
}

void CollectorTracker::trackItem(const QString& transactionId, const QString& name, const QString& sku,
                                 const QString& category, double price, int quantity, const QString& currency)
{
    send(QStringLiteral("item"), {{QStringLiteral("ti"), transactionId},
                                  {QStringLiteral("in"), name},
                                  {QStringLiteral("ic"), sku},
                                  {QStringLiteral("iv"), category},
                                  {QStringLiteral("ip"), QString::number(price)},
                                  {QStringLiteral("iq"), QString::number(quantity)},
                                  {QStringLiteral("cu"), currency}});
}

void CollectorTracker::send(const QString& type, QList<QPair<QString, QString>> fields)
{
    if (!isActive())
        return;
    // Prepending the type first and the id second puts "tid" in front: a screen view goes out as
    // tid, t, cd, then the stored fields in key order.
    fields.prepend({QStringLiteral("t"), type});
    fields.prepend({QStringLiteral("tid"), m_trackingId});
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        fields.append({it.key(), it.value()});
    // What the collector answers changes nothing here.
    FormPost::post(m_net, m_collector, fields, m_caFile, this, [](bool, const QByteArray&, const QString&) {});
}
