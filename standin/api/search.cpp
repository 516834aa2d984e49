// Finding users: pages of the directory's records by nick, sex, birth-year bracket and
// language. Everything is matched in memory; nothing of the request builds a query.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace standin {

namespace {

constexpr int kPageSize = 20;
constexpr int kEraYears = 5; // a bracket of "era": birth years era .. era + 4
constexpr int kMaxNick = 64;

bool matches(const User& u, const QString& nick, int sex, int era, const QString& lang)
{
    if (!World::isUserId(u.id) || !u.anonymousOf.isEmpty() || u.blocked)
        return false;
    if (!nick.isEmpty() && !u.nick.contains(nick, Qt::CaseInsensitive))
        return false;
    if ((sex == 1 && u.sex) || (sex == 2 && !u.sex))
        return false;
    if (lang != QLatin1String("any") && !lang.isEmpty() && (u.lang.isEmpty() ? QStringLiteral("ru") : u.lang) != lang)
        return false;
    if (era != 0) {
        if (!u.dob)
            return false;
        const int year = QDateTime::fromMSecsSinceEpoch(u.dob, Qt::UTC).date().year();
        if (year < era || year >= era + kEraYears)
            return false;
    }
    return true;
}

} // namespace

void addSearchMethods(ApiMethods& api)
{
    api.add("search_users", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const QString nick = r.var("nick").trimmed().left(kMaxNick);
        const int sex = r.var("sex").toInt();
        const int era = r.var("era").toInt();
        const QString lang = r.var("lang");
        // The cursor is the offset of the page's first match; anything else starts over.
        bool ok = false;
        const int offset = qMax(0, r.var("start_cursor").toInt(&ok));
        QJsonArray page;
        int seen = 0;
        bool more = false;
        for (const User& u : s.world().users()) {
            if (!matches(u, nick, sex, era, lang))
                continue;
            if (seen++ < (ok ? offset : 0))
                continue;
            if (page.size() == kPageSize) {
                more = true;
                break;
            }
            QJsonObject record = QJsonObject::fromVariantMap(s.world().directoryRecord(u, s.contentBase()));
            record.insert("id", u.id);
            page.append(record);
        }
        const int next = (ok ? offset : 0) + int(page.size());
        return QJsonObject{{"users", page}, {"next_curs", QString::number(next)}, {"more", more ? "True" : "False"}};
    });
}

} // namespace standin
