#include "platform/storage/secretenv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SecretEnv {

namespace {

// Unsetting a variable only drops it from the list: the bytes stay where the process's
// environment was handed over, readable in /proc/PID/environ and in a core dump. They are
// overwritten first.
void wipe(const char* variable)
{
    if (char* value = ::getenv(variable))
        std::memset(value, 0, std::strlen(value));
    ::unsetenv(variable);
}

// A process that holds a secret leaves no core dump and cannot be read by a debugger of the
// same user.
void holdSecret() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

QByteArray readPrivateFile(const QByteArray& path, const char* fileVariable, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // No link is followed, and what is checked is the file that was opened, so nothing can
    // be swapped in between.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return refuse(errno == ELOOP ? QStringLiteral("the file %1 names is a link").arg(QString::fromLatin1(fileVariable))
                                     : QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077)) {
        ::close(fd);
        return refuse(QStringLiteral("the file %1 names is not private to this user").arg(QString::fromLatin1(fileVariable)));
    }
    QByteArray data(MAX_SIZE, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < MAX_SIZE) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(MAX_SIZE - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
        if (std::memchr(data.constData() + got - n, '\n', size_t(n)))
            break;
    }
    ::close(fd);
    data.truncate(got);
    const qsizetype eol = data.indexOf('\n');
    return (eol >= 0 ? data.left(eol) : data).trimmed();
}

} // namespace

QByteArray take(const char* valueVariable, const char* fileVariable, QString* error)
{
    QByteArray value = qgetenv(valueVariable);
    if (!value.isEmpty()) {
        holdSecret();
        wipe(valueVariable);
        wipe(fileVariable);
        return value.left(MAX_SIZE).trimmed();
    }
    const QByteArray file = qgetenv(fileVariable);
    if (file.isEmpty())
        return {};
    wipe(fileVariable);
    holdSecret();
    return readPrivateFile(file, fileVariable, error);
}

} // namespace SecretEnv
