#include "platform/storage/secretenv.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace SecretEnv {

QByteArray take(const char* valueVariable, const char* fileVariable, QString* error)
{
    QByteArray value = qgetenv(valueVariable);
    if (!value.isEmpty()) {
        qunsetenv(valueVariable);
        qunsetenv(fileVariable);
        return value.left(MAX_SIZE).trimmed();
    }
    const QString file = QFile::decodeName(qgetenv(fileVariable));
    if (file.isEmpty())
        return {};
    qunsetenv(fileVariable);
    struct stat st;
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077)) {
        if (error)
            *error = QStringLiteral("the file %1 names is not private to this user").arg(QString::fromLatin1(fileVariable));
        return {};
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    return f.readLine(MAX_SIZE).trimmed();
}

} // namespace SecretEnv
