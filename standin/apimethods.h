#pragma once

// The methods of the cloud JSON API ("cloud/api/<name>": form or query variables in, JSON
// out), by feature area.
//
//   // standin/api/letters.cpp
//   void addLettersMethods(ApiMethods& api)
//   {
//       api.add("get_letters_unread", [](const HttpRequest& r, Standin& s) -> QJsonValue {
//           const User* me = ApiMethods::sessionUser(r, s);
//           return me ? QJsonValue(0) : ApiMethods::refused();
//       });
//   }
//
//   // standin/api/methods.cpp, one more line in the list:
//       X(Letters)
//
// The route records every request (the session id masked) and applies a forced reply
// (control verb "setReply", service "api") before it looks the method up; an unknown method
// is answered 404. A method that acts as the own user takes the user from the session
// (`sessionUser`), never from a "uid" variable. A name added twice, by one area or by two,
// stops the stand-in at start-up with both areas named.

#include "standin/httpserver.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace standin {

class Standin;
struct User;

class ApiMethods
{
public:
    using Method = std::function<QJsonValue(const HttpRequest&, Standin&)>;

    // Every area of the list in standin/api/methods.cpp.
    static ApiMethods standard();

    // The area that the next add() calls belong to (the list sets it).
    void setArea(const QString& area) { m_area = area; }
    void add(const QString& name, Method method);
    const Method* find(const QString& name) const;
    // Why the methods cannot start (a name added twice); empty when they can.
    QString error() const { return m_errors.join("; "); }

    // The user of the request's session, or none.
    static User* sessionUser(const HttpRequest& r, Standin& s);
    // The answer to a method that needs a session and has none.
    static QJsonValue refused();
    // An answer sent as plain text, not as JSON (the route unwraps it).
    static QJsonValue plainText(const QString& text);
    // The text of a plainText() answer, or none for any other.
    static std::optional<QString> plainTextOf(const QJsonValue& answer);

private:
    struct Entry
    {
        QString area;
        Method method;
    };
    QString m_area;
    QHash<QString, Entry> m_methods;
    QStringList m_errors;
};

} // namespace standin
