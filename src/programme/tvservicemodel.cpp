/*
 * Turns replies of the cloud API into service and order objects that QML can bind to. The
 * factories read each field leniently, so a missing one becomes an empty text or 0, and numbers
 * pass through one clamping conversion. Sellers and buyers are looked up by the id inside their
 * own record, and an order without both is refused while a service without a seller is kept.
 */
#include "programme/tvservicemodel.h"

#include "core/preloaderconfig.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QVariantMap>
#include <cmath>
#include <limits>

namespace {
// A directory record's user, by the record's own "id"; none without one.
ZTUser* userOf(const QVariant& record)
{
    const QVariantMap r = record.toMap();
    const QString id = r.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return nullptr;
    return ZTUser::createFromGAE(r, id);
}
} // namespace

TVServiceModel::TVServiceModel(QObject* parent)
    : QObject(parent)
{}

// Drops the fraction towards zero and clamps: 9.9 gives 9, -9.9 gives -9, and 3000000000 gives
// 2147483647. Anything that is not a number gives 0.
int TVServiceModel::toInt32(const QVariant& number)
{
    bool ok = false;
    const double d = number.toDouble(&ok);
    if (!ok || std::isnan(d))
        return 0;
    const double cut = std::trunc(d);
    // The range is tested on the double, before the cast, because converting an out-of-range
    // double to int is undefined. Infinities end here too.
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

TVServiceModel* TVServiceModel::createFromJSON(const QVariant& service, const QString& id, QObject* parent)
{
    const QVariantMap m = service.toMap();
    auto* s = new TVServiceModel(parent);
    s->setId(id);
    s->setTitle(m.value(QStringLiteral("title")).toString());
    s->setPrice(toInt32(m.value(QStringLiteral("price"))));
    s->setSeller(userOf(m.value(QStringLiteral("seller"))));
    return s;
}

void TVServiceModel::setSeller(ZTUser* user)
{
    if (m_seller == user)
        return;
    m_seller = user;
    emit sellerChanged();
}

QString TVServiceModel::clientToken()
{
    if (m_clientToken.isEmpty()) {
        const quint64 a = QRandomGenerator::system()->generate64();
        const quint64 b = QRandomGenerator::system()->generate64();
        // Each half is padded with zeros to 16 hex digits, so the token is 32 characters long
        // whatever the numbers: 255 becomes 00000000000000ff.
        m_clientToken = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
    }
    return m_clientToken;
}

TVOrderModel::TVOrderModel(QObject* parent)
    : QObject(parent)
{}

TVOrderModel* TVOrderModel::createFromGAE(const QVariant& order, const QString& id, QObject* parent)
{
    const QVariantMap m = order.toMap();
    ZTUser* buyer = userOf(m.value(QStringLiteral("buyer")));
    ZTUser* seller = userOf(m.value(QStringLiteral("seller")));
    // Tested before the order is created, so a refused record leaves no object behind.
    if (!buyer || !seller)
        return nullptr;
    auto* o = new TVOrderModel(parent);
    o->setId(id);
    o->setTitle(m.value(QStringLiteral("title")).toString());
    o->setBuyer(buyer);
    o->setSeller(seller);
    o->setPrice(TVServiceModel::toInt32(m.value(QStringLiteral("price"))));
    o->setTvServiceId(m.value(QStringLiteral("tvServiceId")).toString());
    o->setNote(m.value(QStringLiteral("note")).toString());
    // The milliseconds are read as a double, the form JSON numbers take, and counted from the
    // start of 1970 in UTC.
    o->setDate(QDateTime::fromMSecsSinceEpoch(qint64(m.value(QStringLiteral("date")).toDouble()), Qt::UTC));
    return o;
}

QString TVOrderModel::getDateString(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    const QLocale locale(PreloaderConfig::LANG());
    // Converted before the day and time are split, so both belong to the same local moment: 23:30
    // UTC on the 5th is shown as the 6th one hour further east.
    const QDateTime local = date.toLocalTime();
    // Qt names no medium style: the month's short name with the day and the year stands for it.
    const QString dayFormat = locale.language() == QLocale::English ? QStringLiteral("MMM d, yyyy")
                                                                    : QStringLiteral("d MMM yyyy");
    return locale.toString(local.date(), dayFormat) + QLatin1Char(' ') + locale.toString(local.time(), QLocale::ShortFormat);
}

void TVOrderModel::setBuyer(ZTUser* user)
{
    if (m_buyer == user)
        return;
    m_buyer = user;
    emit buyerChanged();
}

void TVOrderModel::setSeller(ZTUser* user)
{
    if (m_seller == user)
        return;
    m_seller = user;
    emit sellerChanged();
}
