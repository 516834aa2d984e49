#pragma once

// The push service of the mobile shell: a token per registered device and application, the
// notifications waiting for each token (taken by the device's poll), and the tokens the
// application's cloud API was told of ("push/save_apid_by_sid"), by user. Tests send
// notifications through the control verb "push".

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace standin {

struct PushHub
{
    static constexpr int kMaxWaiting = 200; // per token; older ones go first
    static constexpr int kMaxPerPoll = 50;

    QHash<QString, QString> tokens; // "<app id>/<device>" -> token
    QHash<QString, QList<QJsonObject>> waiting; // token -> notifications, oldest first
    QHash<QString, QString> savedByUser; // user id -> the last token saved with their session

    bool knows(const QString& token) const;
    // Queues for the token; false when it is not one the service gave out.
    bool send(const QString& token, const QJsonObject& notification);
    void reset()
    {
        tokens.clear();
        waiting.clear();
        savedByUser.clear();
    }
};

} // namespace standin
