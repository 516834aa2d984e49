#pragma once

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "platform/amf/amf.h"

namespace rtmp {

// Settings of a client connection. Every wait has an explicit time-out; a time-out ends in a
// status event, never in a hang.
struct Options
{
    int connectTimeoutMs = 10000; // TCP, TLS and the tunnel's open request
    int handshakeTimeoutMs = 10000; // handshake plus the reply to "connect"
    int idleTimeoutMs = 60000; // silence from the peer: a ping after half, closed after all
    int messageTimeoutMs = 60000; // a message begun and not completed within this
    // Plain TCP or HTTP to a host that is not a loopback address is upgraded to TLS (HTTPS for
    // the tunnel) unless this is set.
    bool allowPlain = false;
    // TLS: certificates are always checked. caFile (PEM) adds trusted authorities; sslConfiguration
    // replaces the whole configuration when it is not null.
    QString caFile;
    QSslConfiguration sslConfiguration;
    // TLS to a peer known only by its certificate's SHA-256 (raw bytes): that certificate is
    // taken whoever signed it and whatever names it carries, and no other is.
    QByteArray pinnedCertificateSha256;
    int chunkSize = 4096; // outgoing chunk size, 128..65536
    qint32 maxMessageSize = 16 * 1024 * 1024; // incoming; the wire format cannot exceed 16 MB
    amf::Limits amfLimits;
};

// Where a URL leads. "rtmp://" TCP, "rtmps://" and "rtmpe://" TLS, "rtmpt://" the HTTP tunnel,
// "rtmpte://" the tunnel over HTTPS. Default ports 1935, 80 (tunnel) and 443 (tunnel over
// HTTPS); the URL's port wins.
struct Endpoint
{
    enum Transport { Tcp, Tls, Tunnel, TunnelTls };
    Transport transport = Tcp;
    QString host;
    quint16 port = 1935;
    QString app; // the path without its leading "/", e.g. "kite7/s2"
    QString tcUrl; // the URL as the connect command names it

    bool isTls() const { return transport == Tls || transport == TunnelTls; }
    bool isTunnel() const { return transport == Tunnel || transport == TunnelTls; }

    // Maps the URL, upgrading plain transports to non-loopback hosts unless allowPlain.
    // Returns false with *error for an unknown scheme or a URL without host.
    static bool fromUrl(const QUrl& url, bool allowPlain, Endpoint* out, QString* error = nullptr);
    static bool isLoopbackHost(const QString& host);
};

} // namespace rtmp
