#pragma once

// A secret handed to the process beside its command line (which every local user can read
// in the process list): the value of an environment variable, or the first line of a file
// that another variable names, which must belong to this user and be closed to everybody
// else (opened without following a link, checked on the open file). Both variables leave the
// environment once read, their bytes overwritten, so neither child processes nor
// /proc/PID/environ see them, and a process that took a secret is made non-dumpable.
//
//   QString error;
//   const QByteArray token = SecretEnv::take("ZT_HOST_TOKEN", "ZT_HOST_TOKEN_FILE", &error);
//   // empty: neither variable was set (error stays empty) or the file was refused (error says why)

#include <QByteArray>
#include <QString>

namespace SecretEnv {
constexpr int MAX_SIZE = 4096;
QByteArray take(const char* valueVariable, const char* fileVariable, QString* error = nullptr);
} // namespace SecretEnv
