/*
 * Runs a core in a child process and talks to it over a Unix socket pair, one request and one
 * answer at a time. start spawns the host, passes core and game as sealed memory files and maps
 * the frame buffer that comes back; tick, save, load and setMuted then go through call. A failed
 * exchange ends in fail, which stops the child, keeps the reason in m_error and emits died if a
 * host was connected. Pictures travel through the shared mapping, sound and saved states through
 * the socket.
 */
#include "platform/emulator/corehost.h"

#include "platform/emulator/coreprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace coreproto;

namespace {

QString g_program;

// The seals keep both sides from resizing or rewriting the bytes once the file is handed over.
// Returns -1 on failure; otherwise the caller owns the descriptor, whose offset is left at the end
// of the data.
int sealedMemfd(const char* name, const QByteArray& bytes)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return -1;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (r <= 0) {
            ::close(fd);
            return -1;
        }
        done += r;
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The time left is worked out anew each round, so interrupted waits do not lengthen the deadline:
// with 2500 ms left, a silent socket is polled for about 1000, 1000 and 500 ms. A hang-up also
// returns true, and the send or receive that follows finds it.
bool waitFd(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool sendAll(int fd, const char* p, size_t n, const QDeadlineTimer& deadline)
{
    while (n > 0) {
        if (!waitFd(fd, POLLOUT, deadline))
            return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could
        // end the application. MSG_DONTWAIT keeps a full socket from blocking past the deadline;
        // the loop goes on after the bytes that were taken.
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// Reads exactly n bytes, since a stream may deliver a message in pieces. Descriptors can come with
// any piece: the first goes to fdBack if that still holds a negative value, and others are closed,
// as each is an open file of this process.
bool recvAll(int fd, char* p, size_t n, const QDeadlineTimer& deadline, int* fdBack)
{
    while (n > 0) {
        if (!waitFd(fd, POLLIN, deadline))
            return false;
        char control[CMSG_SPACE(sizeof(int) * 2)];
        iovec iov{p, n};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof(control);
        const ssize_t r = ::recvmsg(fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (r <= 0)
            return false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int got;
                std::memcpy(&got, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                if (fdBack && *fdBack < 0)
                    *fdBack = got;
                else
                    ::close(got);
            }
        }
        p += r;
        n -= size_t(r);
    }
    return true;
}

QString codeText(int code)
{
    switch (code) {
    case BadCore:
        return QStringLiteral("the core module does not load");
    case BadGame:
        return QStringLiteral("the core does not run this game");
    case Refused:
        return QStringLiteral("refused");
    default:
        return QStringLiteral("the core host refused the request");
    }
}

} // namespace

CoreHost::CoreHost(QObject* parent)
    : QObject(parent)
{}

CoreHost::~CoreHost() { stop(); }

void CoreHost::setProgram(const QString& path) { g_program = path; }

QString CoreHost::program()
{
    if (!g_program.isEmpty())
        return g_program;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zt-corehost");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(ZT_COREHOST_PATH);
}

bool CoreHost::start(const Game& game)
{
    stop();
    m_error.clear();
    if (game.core.isEmpty() || qsizetype(game.core.size()) > qsizetype(kMaxCore)) {
        m_error = QStringLiteral("no core module");
        return false;
    }
    if (game.rom.isEmpty() || qsizetype(game.rom.size()) > qsizetype(kMaxRom)) {
        m_error = game.rom.isEmpty() ? QStringLiteral("no game") : QStringLiteral("the game is too large");
        return false;
    }
    if (game.buttons.size() > kMaxButtons) {
        m_error = QStringLiteral("too many buttons");
        return false;
    }
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        m_error = QStringLiteral("no socket pair: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 has no close-on-exec flag, so it survives in the child while the
    // original ends close there.
    posix_spawn_file_actions_adddup2(&actions, sv[1], kHostFd);
    const QByteArray path = program().toLocal8Bit();
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        m_error = QStringLiteral("the core host does not start: %1").arg(QString::fromLocal8Bit(strerror(rc)));
        return false;
    }
    // Stored before the memory files are made, so that fail can close the socket and end the child
    // if a later step goes wrong.
    m_fd = sv[0];
    m_pid = pid;

    const int coreFd = sealedMemfd("zt-core", game.core);
    const int romFd = sealedMemfd("zt-rom", game.rom);
    if (coreFd < 0 || romFd < 0) {
        if (coreFd >= 0)
            ::close(coreFd);
        if (romFd >= 0)
            ::close(romFd);
        fail(QStringLiteral("no memory for the core"));
        return false;
    }
    LoadRequest req{};
    req.ntsc = game.ntsc ? 1 : 0;
    req.buttonCount = uint8_t(game.buttons.size());
    for (int i = 0; i < game.buttons.size(); ++i)
        req.buttons[i] = int8_t(game.buttons[i]);
    QByteArray payload(reinterpret_cast<const char*>(&req), sizeof(req));
    payload += game.region.left(1).toLatin1();
    QByteArray reply;
    int frameFd = -1;
    const bool ok = call(Load, payload, &reply, START_DEADLINE_MS, {coreFd, romFd}, &frameFd);
    ::close(coreFd);
    ::close(romFd);
    if (!ok)
        return false;
    LoadAnswer a{};
    if (reply.size() != qsizetype(sizeof(a))) {
        if (frameFd >= 0)
            ::close(frameFd);
        fail(QStringLiteral("the core host broke the protocol"));
        return false;
    }
    std::memcpy(&a, reply.constData(), sizeof(a));
    // The sizes are checked before they set the length of the mapping. This branch calls stop
    // rather than fail, so a refused game is told by the return value and m_error, without died.
    if (a.code != Ok || frameFd < 0 || a.maxWidth == 0 || a.maxHeight == 0 || a.maxWidth > uint32_t(kMaxSide)
        || a.maxHeight > uint32_t(kMaxSide)) {
        if (frameFd >= 0)
            ::close(frameFd);
        const QString reason = a.code != Ok ? codeText(a.code) : QStringLiteral("the core host broke the protocol");
        stop();
        m_error = reason;
        return false;
    }
    // Room for the largest picture at 4 bytes a pixel: 320 by 240 takes 307200 bytes. The mapping
    // stays valid after frameFd is closed.
    m_frameBytes = qsizetype(a.maxWidth) * a.maxHeight * 4;
    void* map = ::mmap(nullptr, size_t(m_frameBytes), PROT_READ, MAP_SHARED, frameFd, 0);
    ::close(frameFd);
    if (map == MAP_FAILED) {
        m_frameBytes = 0;
        fail(QStringLiteral("the frame buffer does not map"));
        return false;
    }
    m_frame = static_cast<uchar*>(map);
    m_width = int(a.width);
    m_height = int(a.height);
    m_maxWidth = int(a.maxWidth);
    m_maxHeight = int(a.maxHeight);
    m_frameWidth = qMin(m_width, m_maxWidth);
    m_frameHeight = qMin(m_height, m_maxHeight);
    m_stateSize = int(a.stateSize);
    m_fps = a.fps > 0 ? a.fps : 60;
    m_sampleRate = a.sampleRate > 0 ? a.sampleRate : 44100;

    // Anything the host says outside a call is its end.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (!m_inCall)
            fail(QStringLiteral("the core host ended"));
    });
    if (m_muted)
        setMuted(true);
    return isRunning();
}

// One exchange: a header with optional descriptors, the payload, then the answer's header and
// body, all under one deadline. The answer must repeat the request's type and hold at least one
// byte, which lets save and load read the first byte without a size check. A failed exchange stops
// the host, because a half-read message would leave the stream out of step.
bool CoreHost::call(quint32 type, const QByteArray& payload, QByteArray* answer, int deadlineMs,
                    const QList<int>& fds, int* fdBack)
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the core host is not running");
        return false;
    }
    m_inCall = true;
    const QDeadlineTimer deadline(deadlineMs);
    Header h{type, uint32_t(payload.size())};
    bool ok = waitFd(m_fd, POLLOUT, deadline);
    if (ok) {
        iovec iov{&h, sizeof(h)};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        char control[CMSG_SPACE(sizeof(int) * 2)];
        if (!fds.isEmpty()) {
            msg.msg_control = control;
            msg.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
            for (int i = 0; i < fds.size(); ++i)
                std::memcpy(CMSG_DATA(c) + i * sizeof(int), &fds[i], sizeof(int));
        }
        ok = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL) == ssize_t(sizeof(h));
    }
    ok = ok && sendAll(m_fd, payload.constData(), size_t(payload.size()), deadline);
    Header back{};
    ok = ok && recvAll(m_fd, reinterpret_cast<char*>(&back), sizeof(back), deadline, fdBack);
    ok = ok && back.type == type && back.length >= 1 && back.length <= kMaxPayload;
    if (ok) {
        answer->resize(back.length);
        ok = recvAll(m_fd, answer->data(), back.length, deadline, fdBack);
    }
    m_inCall = false;
    if (!ok) {
        int status = 0;
        // A child that has already exited is reaped here and its id cleared; stop would otherwise
        // signal a number the system may have given to another process.
        const bool ended = m_pid > 0 && ::waitpid(pid_t(m_pid), &status, WNOHANG) == m_pid;
        if (ended)
            m_pid = 0;
        fail(ended || !deadline.hasExpired() ? QStringLiteral("the core host ended")
                                             : QStringLiteral("the core host did not answer in time"));
    }
    return ok;
}

void CoreHost::fail(const QString& reason)
{
    // Read first, because stop sets m_fd to -1; died goes out for a host that was connected and
    // not for one already stopped.
    const bool wasRunning = m_fd >= 0;
    stop();
    m_error = reason;
    if (wasRunning)
        emit died(reason);
}

// Can be called repeatedly, as parts already released are skipped. The notifier is switched off
// before its descriptor closes, and deleted later because stop may run from its own signal.
// SIGKILL needs no cooperation from the host, and waitpid then leaves no zombie. m_error is kept
// for the caller.
void CoreHost::stop()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        ::waitpid(pid_t(m_pid), nullptr, 0);
        m_pid = 0;
    }
    if (m_frame) {
        ::munmap(m_frame, size_t(m_frameBytes));
        m_frame = nullptr;
        m_frameBytes = 0;
    }
    m_samples.clear();
}

bool CoreHost::tick(quint32 word)
{
    QByteArray reply;
    if (!call(Tick, QByteArray(reinterpret_cast<const char*>(&word), 4), &reply, TICK_DEADLINE_MS))
        return false;
    TickAnswer a{};
    if (reply.size() < qsizetype(sizeof(a))) {
        fail(QStringLiteral("the core host broke the protocol"));
        return false;
    }
    std::memcpy(&a, reply.constData(), sizeof(a));
    const qsizetype sampleBytes = reply.size() - qsizetype(sizeof(a));
    // A sound frame is two 16-bit samples, 4 bytes: 735 frames need 2940 bytes and fill 1470
    // samples. The limits on width and height keep frame within the mapping.
    if (a.code != Ok || sampleBytes != qsizetype(a.frames) * 4 || a.width > uint32_t(m_maxWidth)
        || a.height > uint32_t(m_maxHeight)) {
        fail(QStringLiteral("the core host broke the protocol"));
        return false;
    }
    m_frameWidth = int(a.width);
    m_frameHeight = int(a.height);
    m_samples.resize(qsizetype(a.frames) * 2);
    if (sampleBytes)
        std::memcpy(m_samples.data(), reply.constData() + sizeof(a), size_t(sampleBytes));
    return true;
}

QImage CoreHost::frame() const
{
    if (!m_frame || m_frameWidth <= 0 || m_frameHeight <= 0)
        return {};
    // Rows are packed at the current width, not the largest: 256 pixels give a stride of 1024
    // bytes. The copy is needed because the next tick may overwrite the mapping and stop removes
    // it.
    return QImage(m_frame, m_frameWidth, m_frameHeight, m_frameWidth * 4, QImage::Format_ARGB32).copy();
}

// The first byte of the answer is the code and the rest is the state. An empty result means
// failure; a refusal leaves the host running, while a failed exchange has stopped it.
QByteArray CoreHost::save()
{
    QByteArray reply;
    if (!call(Save, {}, &reply, STATE_DEADLINE_MS))
        return {};
    if (uchar(reply.at(0)) != Ok)
        return {};
    return reply.mid(1);
}

bool CoreHost::load(const QByteArray& state)
{
    if (state.isEmpty() || state.size() > qsizetype(kMaxPayload))
        return false;
    QByteArray reply;
    if (!call(LoadState, state, &reply, STATE_DEADLINE_MS))
        return false;
    return uchar(reply.at(0)) == Ok;
}

// The wish is kept even with no host running, and start passes a mute on to the next one.
void CoreHost::setMuted(bool muted)
{
    m_muted = muted;
    QByteArray reply;
    if (m_fd >= 0)
        call(Mute, QByteArray(1, muted ? 1 : 0), &reply, STATE_DEADLINE_MS);
}
