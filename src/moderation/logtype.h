#pragma once

#include <QString>

// The kinds of logs the message-log service keeps, the type argument of a log request.
namespace LogType {
inline const QString PRIVS = QStringLiteral("privs");
inline const QString BUY = QStringLiteral("buy");
inline const QString TRANSACTION = QStringLiteral("transaction");
inline const QString LOGINS = QStringLiteral("logins");
inline const QString LOGS = QStringLiteral("logs");
inline const QString CAMERA_ACCEPT = QStringLiteral("camera_accept");
inline const QString BAN = QStringLiteral("ban");
inline const QString BAN_CONNECT = QStringLiteral("ban_connect");
inline const QString REMOVE_MESSAGE = QStringLiteral("remove_message");
} // namespace LogType
