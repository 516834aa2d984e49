/*
 * Turns program arguments into a key-to-value map and a settings path, then adds the session id
 * taken from outside the command line. parse never fails and skips what it cannot use.
 * fromCommandLine runs it first, refuses an id found among the arguments, and writes to the output
 * only after both checks pass.
 */
#include "core/launchparams.h"

#include "platform/storage/secretenv.h"

LaunchParams LaunchParams::parse(const QStringList& args)
{
    LaunchParams p;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--settings")) {
            if (i + 1 < args.size())
                p.settingsFile = args.at(++i);
            continue;
        }
        if (a.startsWith(QLatin1String("--settings="))) {
            p.settingsFile = a.mid(11);
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            continue; // options of the runtime itself
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // The first '=' splits, so "a=b=c" gives key "a" and value "b=c"; a missing or leading '='
        // leaves no key.
        if (eq <= 0)
            continue;
        p.values.insert(a.left(eq), a.mid(eq + 1));
    }
    return p;
}

bool LaunchParams::fromCommandLine(const QStringList& args, LaunchParams* out, QString* error)
{
    LaunchParams p = parse(args);
    if (p.has(QStringLiteral("session_id"))) {
        *error = QStringLiteral("session_id on the command line can be read by every user of this computer; give "
                                "the session id in the environment variable %1, or in a file only you can read "
                                "whose path is in %2")
                     .arg(QLatin1String(SESSION_ENV), QLatin1String(SESSION_FILE_ENV));
        return false;
    }
    QString why;
    const QByteArray session = SecretEnv::take(SESSION_ENV, SESSION_FILE_ENV, &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    // An empty result adds no key, so has("session_id") stays false.
    if (!session.isEmpty())
        p.values.insert(QStringLiteral("session_id"), QString::fromUtf8(session));
    *out = p;
    return true;
}
