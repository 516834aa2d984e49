/*
 * Turns an RTMP URL into connection settings and converts stream statuses to and from the maps
 * that travel in AMF messages. fromUrl() builds a local Endpoint and copies it to *out as its last
 * step, so a failed call leaves *out as it was. Status keeps the received map beside its three
 * named fields.
 */
#include "platform/rtmp/endpoint.h"
#include "platform/rtmp/status.h"

#include <QHostAddress>

namespace rtmp {

Status Status::make(const QString& level, const QString& code, const QString& description)
{
    Status s;
    s.level = level;
    s.code = code;
    s.description = description;
    s.info = s.toInfo();
    return s;
}

Status Status::fromInfo(const QVariantMap& info)
{
    Status s;
    s.level = info.value(QStringLiteral("level")).toString();
    s.code = info.value(QStringLiteral("code")).toString();
    s.description = info.value(QStringLiteral("description")).toString();
    s.info = info;
    return s;
}

QVariantMap Status::toInfo() const
{
    // Starts from info so that extra keys of a received status survive; the three fields are
    // written last and win over old values under the same keys.
    QVariantMap m = info;
    m.insert(QStringLiteral("level"), level);
    m.insert(QStringLiteral("code"), code);
    m.insert(QStringLiteral("description"), description);
    return m;
}

bool Endpoint::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

bool Endpoint::fromUrl(const QUrl& url, bool allowPlain, Endpoint* out, QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    const QString scheme = url.scheme().toLower();
    Endpoint e;
    if (scheme == QLatin1String("rtmp"))
        e.transport = Tcp;
    else if (scheme == QLatin1String("rtmps") || scheme == QLatin1String("rtmpe"))
        e.transport = Tls;
    else if (scheme == QLatin1String("rtmpt"))
        e.transport = Tunnel;
    else if (scheme == QLatin1String("rtmpte") || scheme == QLatin1String("rtmpts"))
        e.transport = TunnelTls;
    else
        return fail(QStringLiteral("unknown RTMP scheme \"%1\"").arg(url.scheme()));
    e.host = url.host();
    if (e.host.isEmpty())
        return fail(QStringLiteral("RTMP URL without host"));
    if (!allowPlain && !isLoopbackHost(e.host)) {
        if (e.transport == Tcp)
            e.transport = Tls;
        else if (e.transport == Tunnel)
            e.transport = TunnelTls;
    }
    // Chosen after the upgrade above: "rtmpt" to a remote host without a port has become TunnelTls
    // and gets 443, not 80. Tcp and Tls share 1935.
    const int def = e.transport == Tunnel ? 80 : e.transport == TunnelTls ? 443 : 1935;
    e.port = quint16(url.port(def));
    QString path = url.path();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    e.app = path;
    // Built from the given URL, so tcUrl keeps the original scheme even when the transport was
    // upgraded; query, fragment and user info are left out.
    QUrl tc = url;
    tc.setQuery(QString());
    tc.setFragment(QString());
    tc.setUserInfo(QString());
    e.tcUrl = tc.toString();
    *out = e;
    return true;
}

} // namespace rtmp
