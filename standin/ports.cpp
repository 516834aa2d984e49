/*
 * Finds a port to listen on and leaves the listening itself to the caller's callback.
 * listenOnPort() ties the parts together: the kernel's range is read, PortCandidates turns the
 * ports around it into one wrapping sequence, and isPortReserved() drops locked ones before the
 * callback tries them.
 */
#include "standin/ports.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace standin {

namespace {
constexpr int kFirstUnprivileged = 1024;
constexpr int kLastPort = 65535;
const PortRange kLinuxDefault{32768, 60999};
} // namespace

PortRange ephemeralRange(const QString& rangeText)
{
    // simplified() turns the tab into one space and drops the final newline, so "32768\t60999\n"
    // splits into two parts.
    const QStringList parts = rangeText.simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return kLinuxDefault;
    bool okFirst = false;
    bool okLast = false;
    const int first = parts[0].toInt(&okFirst);
    const int last = parts[1].toInt(&okLast);
    if (!okFirst || !okLast || first < 1 || last > kLastPort || first > last)
        return kLinuxDefault;
    return {first, last};
}

PortRange systemEphemeralRange()
{
    QFile f(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!f.open(QIODevice::ReadOnly))
        return kLinuxDefault;
    return ephemeralRange(QString::fromLatin1(f.read(64)));
}

PortCandidates::PortCandidates(PortRange ephemeral, quint32 seed)
    : m_below{kFirstUnprivileged, std::min(ephemeral.first - 1, kLastPort)}
    , m_above{std::max(ephemeral.last + 1, kFirstUnprivileged), kLastPort}
{
    // Keeps size() from counting a negative length: a range starting at 500 would give 499 - 1024
    // + 1 = -524, and this makes it 0.
    if (m_below.last < m_below.first)
        m_below = {kFirstUnprivileged, kFirstUnprivileged - 1};
    if (m_above.last < m_above.first)
        m_above = {kLastPort + 1, kLastPort};
    const int n = size();
    m_start = n > 0 ? int(seed % quint32(n)) : 0;
}

quint16 PortCandidates::at(int i) const
{
    // With 32768 to 60999 excluded, the lower part has 31744 ports, so k = 31743 gives 32767 and k
    // = 31744 gives 61000.
    const int belowSize = m_below.last - m_below.first + 1;
    const int k = (m_start + i) % size();
    return quint16(k < belowSize ? m_below.first + k : m_above.first + (k - belowSize));
}

QString portReservationFile(quint16 port)
{
    return QDir::tempPath() + QStringLiteral("/zt-standin-ports/") + QString::number(port);
}

bool isPortReserved(quint16 port)
{
    const QByteArray path = QFile::encodeName(portReservationFile(port));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock can't be had while another holds the exclusive one. If it is granted, closing
    // the descriptor releases it again.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool listenOnPort(quint16 wanted, const std::function<bool(quint16 port)>& tryListen)
{
    if (wanted)
        return tryListen(wanted);
    const PortCandidates candidates(systemEphemeralRange(), QRandomGenerator::system()->generate());
    if (candidates.size() == 0)
        return tryListen(0);
    const int tries = std::min(candidates.size(), kMaxPortTries);
    for (int i = 0; i < tries; ++i) {
        const quint16 port = candidates.at(i);
        if (!isPortReserved(port) && tryListen(port))
            return true;
    }
    return false;
}

} // namespace standin
