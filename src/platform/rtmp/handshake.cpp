/*
 * Builds and checks the packets of the RTMP handshake and runs it for either side over byte
 * buffers, without doing any input or output itself. Client::start() must come before
 * Client::feed(), whose answer to S1 completes the client's part; the server answers C0 and C1 in
 * one go and then waits for C2. Both sides use findDigest() to choose between the digest form and
 * the plain echo. Bytes after the handshake stay in the input buffer for the next reader.
 */
#include "platform/rtmp/handshake.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace rtmp::handshake {

namespace {
const uchar kCommonTail[32] = {0xF0, 0xEE, 0xC2, 0x4A, 0x80, 0x68, 0xBE, 0xE8, 0x2E, 0x00, 0xD0,
                               0xD1, 0x02, 0x9E, 0x7E, 0x57, 0x6E, 0xEC, 0x5D, 0x2D, 0x29, 0x80,
                               0x6F, 0xAB, 0x93, 0xB8, 0xE6, 0x36, 0xCF, 0xEB, 0x31, 0xAE};
constexpr int kPlayerOpen = 30;
constexpr int kServerOpen = 36;
constexpr quint32 kClientVersion = 0x09007c02;
constexpr quint32 kServerVersion = 0x04050001;

// The message is a followed directly by b, which lets digestOf() skip a gap in the packet without
// copying it together.
QByteArray hmac(QByteArrayView key, QByteArrayView a, QByteArrayView b = {})
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key.toByteArray());
    mac.addData(a.data(), a.size());
    if (!b.isEmpty())
        mac.addData(b.data(), b.size());
    return mac.result();
}

QByteArray randomBytes(int n)
{
    QByteArray r(n, Qt::Uninitialized);
    QRandomGenerator* g = QRandomGenerator::global();
    for (int i = 0; i < n; ++i)
        r[i] = char(g->generate() & 0xff);
    return r;
}

void putBE32(char* p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}
} // namespace

QByteArray playerKey()
{
    return QByteArray("Genuine Adobe Flash Player 001") + QByteArray(reinterpret_cast<const char*>(kCommonTail), 32);
}

QByteArray serverKey()
{
    return QByteArray("Genuine Adobe Flash Media Server 001") + QByteArray(reinterpret_cast<const char*>(kCommonTail), 32);
}

int digestOffset(QByteArrayView packet, int schema)
{
    const int base = schema == 0 ? 8 : 772;
    const uchar* p = reinterpret_cast<const uchar*>(packet.data()) + base;
    // Four bytes sum to 0..1020, and the remainder keeps the 32 digest bytes inside the packet:
    // schema 0 gives 12..739, schema 1 gives 776..1503, so the last digest byte is at most 1534.
    // Bytes 200, 200, 200, 200 under schema 0 give 800 % 728 + 8 + 4 = 84.
    return (p[0] + p[1] + p[2] + p[3]) % 728 + base + 4;
}

QByteArray digestOf(QByteArrayView packet, int offset, QByteArrayView key)
{
    // The digest cannot cover itself, so its own 32 bytes are left out.
    return hmac(key, packet.first(offset), packet.sliced(offset + 32));
}

int findDigest(QByteArrayView packet, QByteArrayView key, QByteArray* digest)
{
    if (packet.size() != kPacketSize)
        return -1;
    // Nothing in the packet tells the schema, so both are tried, and a match of the computed
    // digest decides.
    for (int schema : {0, 1}) {
        const int off = digestOffset(packet, schema);
        const QByteArray d = digestOf(packet, off, key);
        if (QByteArrayView(d) == packet.sliced(off, 32)) {
            if (digest)
                *digest = d;
            return schema;
        }
    }
    return -1;
}

QByteArray makePacket(quint32 time, quint32 version, QByteArrayView key, int schema)
{
    // The order matters: the random fill supplies the bytes that decide the offset, and time and
    // version must be in place before the digest that covers them.
    QByteArray p = randomBytes(kPacketSize);
    putBE32(p.data(), time);
    putBE32(p.data() + 4, version);
    if (version != 0) {
        const int off = digestOffset(p, schema);
        const QByteArray d = digestOf(p, off, key);
        memcpy(p.data() + off, d.constData(), 32);
    }
    return p;
}

QByteArray makeResponse(QByteArrayView peerDigest, QByteArrayView fullKey)
{
    QByteArray r = randomBytes(kPacketSize);
    // The key depends on the peer's digest, which ties the response to that one packet. The
    // signature fills bytes 1504..1535 and covers the 1504 before them.
    const QByteArray key = hmac(fullKey, peerDigest);
    const QByteArray sig = hmac(key, QByteArrayView(r).first(kPacketSize - 32));
    memcpy(r.data() + kPacketSize - 32, sig.constData(), 32);
    return r;
}

bool checkResponse(QByteArrayView response, QByteArrayView ownDigest, QByteArrayView fullKey)
{
    if (response.size() != kPacketSize)
        return false;
    const QByteArray key = hmac(fullKey, ownDigest);
    return QByteArrayView(hmac(key, response.first(kPacketSize - 32))) == response.sliced(kPacketSize - 32);
}

QByteArray Client::start()
{
    const quint32 now = quint32(QDateTime::currentMSecsSinceEpoch());
    const QByteArray pk = playerKey();
    m_c1 = makePacket(m_digest ? now : 0, m_digest ? kClientVersion : 0, QByteArrayView(pk).first(kPlayerOpen), 0);
    if (m_digest)
        m_c1Digest = m_c1.mid(digestOffset(m_c1, 0), 32);
    return QByteArray(1, char(3)) + m_c1;
}

Client::Result Client::feed(QByteArray& in, QByteArray& out)
{
    // S0, S1 and S2 are taken together, at 1 + 2 * 1536 = 3073 bytes; until then the input is left
    // untouched and the caller calls again with more.
    if (in.size() < 1 + 2 * kPacketSize)
        return NeedMore;
    if (quint8(in[0]) != 3) {
        m_error = QStringLiteral("handshake version %1 is not supported").arg(quint8(in[0]));
        return Error;
    }
    const QByteArray s1 = in.mid(1, kPacketSize);
    in.remove(0, 1 + 2 * kPacketSize); // S2 is not checked: peers differ in what they echo
    QByteArray s1Digest;
    const QByteArray sk = serverKey();
    // Loose: a server that answers in the plain form gets its S1 echoed.
    if (m_digest && readVersion(s1) != 0 && findDigest(s1, QByteArrayView(sk).first(kServerOpen), &s1Digest) >= 0) {
        m_peerDigest = true;
        out.append(makeResponse(s1Digest, playerKey()));
    } else {
        out.append(s1);
    }
    return Done;
}

Server::Result Server::feed(QByteArray& in, QByteArray& out)
{
    if (m_state == 0) {
        if (in.size() < 1)
            return NeedMore;
        if (quint8(in[0]) != 3) {
            m_error = QStringLiteral("handshake version %1 is not supported").arg(quint8(in[0]));
            return Error;
        }
        if (in.size() < 1 + kPacketSize)
            return NeedMore;
        const QByteArray c1 = in.mid(1, kPacketSize);
        in.remove(0, 1 + kPacketSize);
        QByteArray c1Digest;
        const QByteArray pk = playerKey();
        const int schema = readVersion(c1) != 0 ? findDigest(c1, QByteArrayView(pk).first(kPlayerOpen), &c1Digest) : -1;
        out.append(char(3));
        const quint32 now = quint32(QDateTime::currentMSecsSinceEpoch());
        if (schema >= 0) {
            m_clientDigest = true;
            const QByteArray sk = serverKey();
            // S1 uses the schema in which the client's digest was found.
            out.append(makePacket(now, kServerVersion, QByteArrayView(sk).first(kServerOpen), schema));
            out.append(makeResponse(c1Digest, sk));
        } else {
            out.append(makePacket(0, 0, {}, 0));
            out.append(c1);
        }
        m_state = 1;
    }
    // Reached in the same call that answered C1, so a C2 already in the buffer is consumed at
    // once. The state stays 1 after Done: another call would remove 1536 bytes of the data that
    // follows, so the caller must stop feeding here.
    if (in.size() < kPacketSize)
        return NeedMore;
    in.remove(0, kPacketSize);
    return Done;
}

quint32 readVersion(QByteArrayView packet)
{
    const uchar* p = reinterpret_cast<const uchar*>(packet.data()) + 4;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

} // namespace rtmp::handshake
