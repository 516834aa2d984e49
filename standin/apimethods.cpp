#include "standin/apimethods.h"

#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void ApiMethods::add(const QString& name, Method method)
{
    const auto it = m_methods.constFind(name);
    if (it != m_methods.constEnd()) {
        m_errors << QString("the method \"%1\" is added by %2 and by %3").arg(name, it->area, m_area);
        return;
    }
    m_methods.insert(name, {m_area, std::move(method)});
}

const ApiMethods::Method* ApiMethods::find(const QString& name) const
{
    const auto it = m_methods.constFind(name);
    return it == m_methods.constEnd() ? nullptr : &it->method;
}

User* ApiMethods::sessionUser(const HttpRequest& r, Standin& s) { return s.world().userBySession(r.sessionId()); }

QJsonValue ApiMethods::refused() { return QJsonObject{{"error", true}, {"message", "no session"}}; }

} // namespace standin
