/*
 * Keeps the API's methods in a table by name, each with the area that added it, and builds the
 * special answers they share. Areas fill the table through add() first; the route then calls
 * find() and unwraps plain text answers.
 */
#include "standin/apimethods.h"

#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

void ApiMethods::add(const QString& name, Method method)
{
    const auto it = m_methods.constFind(name);
    // The first method keeps the name. The clash is only noted, so error() can report all of them
    // together.
    if (it != m_methods.constEnd()) {
        m_errors << QString("the method \"%1\" is added by %2 and by %3").arg(name, it->area, m_area);
        return;
    }
    m_methods.insert(name, {m_area, std::move(method)});
}

const ApiMethods::Method* ApiMethods::find(const QString& name) const
{
    const auto it = m_methods.constFind(name);
    // The pointer leads into the table, so it must not be kept across a later add().
    return it == m_methods.constEnd() ? nullptr : &it->method;
}

User* ApiMethods::sessionUser(const HttpRequest& r, Standin& s) { return s.world().userBySession(r.sessionId()); }

namespace {
// The control character at the front keeps this key apart from the field names of ordinary
// answers.
const QString kPlainText = QStringLiteral("\u0001plain_text");
} // namespace

QJsonValue ApiMethods::plainText(const QString& text) { return QJsonObject{{kPlainText, text}}; }

std::optional<QString> ApiMethods::plainTextOf(const QJsonValue& answer)
{
    const QJsonObject o = answer.toObject();
    // The marker must be the only key. An answer that is not an object becomes an empty one here
    // and gives none.
    if (o.size() != 1 || !o.contains(kPlainText))
        return std::nullopt;
    return o.value(kPlainText).toString();
}

QJsonValue ApiMethods::refused() { return QJsonObject{{"error", true}, {"message", "no session"}}; }

} // namespace standin
