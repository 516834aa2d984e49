#pragma once

// The RTMP handshake (version 3) in its plain form and in the digest form that Flash peers
// send: C1/S1 carry an HMAC-SHA256 digest at a position derived from the packet (schema 0: the
// offset bytes follow the version; schema 1: they sit in the second half), and C2/S2 are keyed
// by the peer's digest. The RC4-encrypted form (version 6) is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace rtmp::handshake {

constexpr int kPacketSize = 1536;

// The public constants of the digest handshake (the first 30 and 36 bytes are the keys of C1
// and S1; all 62 and 68 bytes key the C2 and S2 digests).
QByteArray playerKey();
QByteArray serverKey();

int digestOffset(QByteArrayView packet, int schema);
QByteArray digestOf(QByteArrayView packet, int offset, QByteArrayView key);
// Finds a valid digest under either schema; returns the schema or -1. *digest gets it.
int findDigest(QByteArrayView packet, QByteArrayView key, QByteArray* digest = nullptr);
// A C1 or S1: time, version (zero for the plain form), random bytes, and the digest (schema).
QByteArray makePacket(quint32 time, quint32 version, QByteArrayView key, int schema);
// A C2 or S2 answering a digested packet: random bytes and HMAC(HMAC(fullKey, peerDigest)).
QByteArray makeResponse(QByteArrayView peerDigest, QByteArrayView fullKey);
bool checkResponse(QByteArrayView response, QByteArrayView ownDigest, QByteArrayView fullKey);
quint32 readVersion(QByteArrayView packet); // bytes 4..7 of C1/S1

// Incremental state machines. feed() consumes input and appends what to send to out.
class Client
{
public:
    explicit Client(bool digest = true)
        : m_digest(digest)
    {}
    QByteArray start(); // C0 and C1
    enum Result { NeedMore, Done, Error };
    Result feed(QByteArray& in, QByteArray& out);
    QString error() const { return m_error; }
    bool peerUsedDigest() const { return m_peerDigest; }

private:
    bool m_digest;
    bool m_peerDigest = false;
    QByteArray m_c1;
    QByteArray m_c1Digest;
    QString m_error;
};

class Server
{
public:
    enum Result { NeedMore, Done, Error };
    Result feed(QByteArray& in, QByteArray& out);
    QString error() const { return m_error; }
    bool clientUsedDigest() const { return m_clientDigest; }

private:
    int m_state = 0; // 0: waiting for C0+C1, 1: waiting for C2
    bool m_clientDigest = false;
    QString m_error;
};

} // namespace rtmp::handshake
