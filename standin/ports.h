#pragma once

// Where the stand-in listens when no port is given. The kernel hands out the ports of its
// ephemeral range (/proc/sys/net/ipv4/ip_local_port_range) to every outgoing connection on the
// machine, so a listening port taken from that range can be gone by the time the stand-in
// starts again on it after a restart. Ports are chosen outside the range instead, from a random
// start (so stand-ins started side by side rarely try the same one), each tried by listening
// on it: a port some other socket holds is skipped.
//
//   bool ok = standin::listenOnPort(wanted, [&](quint16 p) { return server.listen(lo, p); });
//   quint16 port = server.serverPort();
//
// A wanted port (from --ports-from) is tried alone: clients expect the service there.

#include <QString>

#include <functional>

namespace standin {

struct PortRange
{
    int first = 0;
    int last = -1;
    bool contains(int port) const { return port >= first && port <= last; }
};

// The ephemeral range in the form of ip_local_port_range ("32768\t60999"); Linux's default
// when the text cannot be read.
PortRange ephemeralRange(const QString& rangeText);
PortRange systemEphemeralRange();

// The ports to try, in order: every unprivileged port outside `ephemeral`, starting at the
// one `seed` picks and wrapping around. Empty when the range leaves none.
class PortCandidates
{
public:
    PortCandidates(PortRange ephemeral, quint32 seed);
    int size() const { return m_below.last - m_below.first + 1 + m_above.last - m_above.first + 1; }
    // The i-th port to try (0 <= i < size()).
    quint16 at(int i) const;

private:
    PortRange m_below;
    PortRange m_above;
    int m_start = 0;
};

// A stand-in that is down while it restarts keeps its ports through whoever restarts it: each
// is a file <temp>/zt-standin-ports/<port> that the holder keeps locked (flock, exclusive).
// A port held so is not chosen afresh.
QString portReservationFile(quint16 port);
bool isPortReserved(quint16 port);

// Listens through `tryListen` (false when the port is taken) on `wanted`, or with `wanted` 0
// on the first free port of PortCandidates that is not reserved (at most kMaxPortTries of them; on one the system
// picks when the ephemeral range leaves no other). False when none worked; the server's own
// error then tells why the last try failed.
inline constexpr int kMaxPortTries = 500;
bool listenOnPort(quint16 wanted, const std::function<bool(quint16 port)>& tryListen);

} // namespace standin
