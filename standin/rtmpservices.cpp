#include "standin/rtmpservices.h"

#include "standin/chatserver.h"
#include "standin/directoryserver.h"
#include "standin/listeners.h"
#include "standin/standin.h"
#include "standin/videoserver.h"

namespace standin {

RtmpServices::RtmpServices(Standin& s)
    : m_s(s)
    , m_chat(std::make_unique<ChatServer>(s))
    , m_directory(std::make_unique<DirectoryServer>(s))
    , m_video(std::make_unique<VideoServer>(s))
{
}

RtmpServices::~RtmpServices() = default;

bool RtmpServices::start(const QSslConfiguration& tls, QString* error)
{
    return m_chat->listen(tls, error) && m_directory->listen(tls, error) && m_video->listen(tls, error);
}

QJsonObject RtmpServices::ports() const
{
    return {{"chat", m_chat->listeners()->ports()},
            {"directory", m_directory->listeners()->ports()},
            {"video", m_video->listeners()->ports()}};
}

QJsonArray RtmpServices::connections(const QString& service) const
{
    QJsonArray all;
    auto add = [&all](const QJsonArray& a) {
        for (const auto& v : a)
            all.append(v);
    };
    if (service.isEmpty() || service == "chat")
        add(m_chat->connectionsJson());
    if (service.isEmpty() || service == "directory")
        add(m_directory->connectionsJson());
    if (service.isEmpty() || service == "video")
        add(m_video->connectionsJson());
    return all;
}

QList<qint64> RtmpServices::callClient(const QString& service, const QString& user, const QString& connection,
                                       const QString& name, const QVariantList& args, QString* error)
{
    if (service == "chat")
        return m_chat->callClient(user, connection, name, args, error);
    if (!user.isEmpty() && user != "*") {
        // The directory and the video server know connections, not users.
        *error = service + " clients are chosen by connection id";
        return {};
    }
    if (service == "directory")
        return m_directory->callClient(connection.isEmpty() ? QString("*") : connection, name, args, error);
    if (service == "video")
        return m_video->callClient(connection.isEmpty() ? QString("*") : connection, name, args, error);
    *error = "unknown service " + service;
    return {};
}

void RtmpServices::setDirectoryFaults(int delayMs, int dropCount)
{
    m_directory->setFaults(delayMs, dropCount);
}

bool RtmpServices::controlListener(const QString& name, const QString& action, int ms, QString* error)
{
    const QString service = name.section('.', 0, 0);
    const QString transport = name.section('.', 1);
    ListenerSet* set = service == "chat"        ? m_chat->listeners()
                       : service == "directory" ? m_directory->listeners()
                       : service == "video"     ? m_video->listeners()
                                                : nullptr;
    if (!set) {
        *error = "unknown listener " + name;
        return false;
    }
    return set->control(transport, action, ms, error);
}

void RtmpServices::reset()
{
    m_chat->reset();
    m_directory->reset();
    m_video->reset();
}

} // namespace standin
