// Letters: the mailbox page by page, the unread letters, one letter, marking read and
// deleting. Every method acts as the session's user: a letter is shown or deleted only for
// one of its two parties, and marked read only by its addressee.

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <algorithm>

namespace standin {

namespace {

constexpr int kPageSize = 10;

QJsonObject noLetter() { return QJsonObject{{"error", true}, {"message", "no such letter"}}; }

bool isParty(const Letter& l, const User& u) { return l.fromId == u.id || l.toId == u.id; }

// "users" (the other parties) and "letters" (id to object) for these letters.
QJsonObject listReply(const QList<const Letter*>& letters, const User& me, Standin& s)
{
    QJsonObject users;
    QJsonObject byId;
    for (const Letter* l : letters) {
        byId.insert(l->id, QJsonObject::fromVariantMap(l->toObject()));
        for (const QString& id : {l->fromId, l->toId}) {
            if (id == me.id || users.contains(id))
                continue;
            if (const User* u = s.world().user(id))
                users.insert(id, QJsonObject::fromVariantMap(s.world().directoryRecord(*u, s.contentBase())));
        }
    }
    return QJsonObject{{"users", users}, {"letters", byId}};
}

} // namespace

void addLettersMethods(ApiMethods& api)
{
    // Newest first, kPageSize a page; the cursor is the id of the first letter of the next page.
    api.add("get_tvletters", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        QList<const Letter*> mine;
        for (const Letter& l : std::as_const(s.world().letters()))
            if (isParty(l, *me))
                mine.append(&l);
        std::reverse(mine.begin(), mine.end());
        const QString cursor = r.var("start_cursor");
        qsizetype from = 0;
        if (!cursor.isEmpty()) {
            from = std::find_if(mine.begin(), mine.end(), [&](const Letter* l) { return l->id <= cursor; }) - mine.begin();
        }
        const QList<const Letter*> page = mine.mid(from, kPageSize);
        QJsonObject o = listReply(page, *me, s);
        if (from + kPageSize < mine.size())
            o.insert("next_cursor", mine.at(from + kPageSize)->id);
        return o;
    });
    api.add("get_letters_unread", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        QList<const Letter*> unread;
        for (const Letter& l : std::as_const(s.world().letters()))
            if (l.toId == me->id && !l.readDate)
                unread.append(&l);
        return listReply(unread, *me, s);
    });
    api.add("get_letter", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        const auto it = s.world().letters().constFind(r.var("letter_id"));
        if (it == s.world().letters().constEnd() || !isParty(*it, *me))
            return noLetter();
        return QJsonObject::fromVariantMap(it->toObject());
    });
    api.add("read_letter", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        auto it = s.world().letters().find(r.var("letter_id"));
        if (it == s.world().letters().end() || it->toId != me->id)
            return noLetter();
        if (!it->readDate)
            it->readDate = s.world().now();
        return QString("ok");
    });
    api.add("delete_letter", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        auto it = s.world().letters().find(r.var("letter_id"));
        if (it == s.world().letters().end() || !isParty(*it, *me))
            return noLetter();
        s.world().letters().erase(it);
        return QString("ok");
    });
}

} // namespace standin
