/*
 * Loads a module without a file on disk: its bytes are written to an anonymous memory file,
 * sealed, opened by the dynamic loader through /proc/self/fd, and its entry is called with a
 * C-style argument list. Each failing step returns false with its reason in error.
 */
#include "mobile/shell/modulestarter.h"

#include <QQuickItem>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

bool failWith(QString* error, const QString& why)
{
    *error = why;
    return false;
}

} // namespace

bool LibraryModuleStarter::start(const QByteArray& module, const QStringList& launchArgs, QQuickItem* slot, QString* error)
{
    const int fd = ::memfd_create("zt-module", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return failWith(error, QStringLiteral("memfd_create: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    qsizetype done = 0;
    // write may take fewer bytes than offered, so the loop goes on from done, and a call
    // interrupted by a signal is repeated.
    while (done < module.size()) {
        const ssize_t n = ::write(fd, module.constData() + done, size_t(module.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return failWith(error, QStringLiteral("the module could not be written to memory"));
        }
        done += n;
    }
    // Must follow the last write and precede the load: from here the content and size are fixed,
    // and F_SEAL_SEAL fixes the set of seals too.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return failWith(error, QStringLiteral("the module's memory could not be sealed"));
    }
    const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    // RTLD_NOW makes an unresolved function fail here with a reason, not later at its first call.
    void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ::close(fd); // the mapping keeps the bytes
    if (!handle)
        return failWith(error, QStringLiteral("the module does not load: %1").arg(QString::fromLocal8Bit(::dlerror())));
    using Entry = int (*)(int, char**, QQuickItem*);
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, "zt_module_start"));
    if (!entry)
        return failWith(error, QStringLiteral("the module has no entry zt_module_start"));

    // argv points into these byte arrays, so storage is complete before the pointers are taken,
    // and they hold only until entry returns. Two launch arguments give a count of 3 and four
    // pointers, the last one null.
    std::vector<QByteArray> storage;
    storage.push_back(QByteArrayLiteral("zt-module"));
    for (const QString& a : launchArgs)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const int rc = entry(int(storage.size()), argv.data(), slot);
    if (rc != 0)
        return failWith(error, QStringLiteral("the module's start failed (%1)").arg(rc));
    return true;
}
