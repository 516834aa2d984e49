#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Launch parameters as a page would pass them: key=value arguments. A key given with an
// empty value is present (and empty). Options ("--settings FILE") are kept apart.
struct LaunchParams
{
    QMap<QString, QString> values;
    QString settingsFile;

    bool has(const QString& key) const { return values.contains(key); }
    QString value(const QString& key) const { return values.value(key); }

    static LaunchParams parse(const QStringList& args); // args without the program name

    // The session id never comes on a command line (every local user can read it in the
    // process list): it comes from SESSION_ENV, or a private file that SESSION_FILE_ENV names.
    static inline const char* SESSION_ENV = "ZT_SESSION_ID";
    static inline const char* SESSION_FILE_ENV = "ZT_SESSION_ID_FILE";
    // The parameters of a program's command line (args without the program name) with the
    // session id from the environment; false, with a message naming the safe way, for a
    // "session_id" argument or a session file that is not private.
    static bool fromCommandLine(const QStringList& args, LaunchParams* out, QString* error);
};
