// Game reports and the shared console-game catalogue: its pages by rating, and deleting a game
// (only by the user who first played it).

#include "standin/apimethods.h"
#include "standin/standin.h"

#include <QJsonObject>
#include <algorithm>

namespace standin {

namespace {
constexpr int kCataloguePage = 4;

// The catalogue by rating, highest first, then by id.
QList<const TvGame*> catalogueOrder(World& w)
{
    QList<const TvGame*> all;
    for (const TvGame& g : std::as_const(w.tvGames()))
        all.append(&g);
    std::stable_sort(all.begin(), all.end(), [](const TvGame* a, const TvGame* b) { return a->rating > b->rating; });
    return all;
}
} // namespace

void addGamesMethods(ApiMethods& api)
{
    api.add("game_finish", [](const HttpRequest&, Standin&) -> QJsonValue { return QString("ok"); });
    // kCataloguePage games a page; the cursor is the place of the next page's first game.
    api.add("get_tvgames_top", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const QList<const TvGame*> all = catalogueOrder(s.world());
        bool ok = true;
        const QString cursor = r.var("start_cursor");
        const int from = cursor.isEmpty() ? 0 : cursor.toInt(&ok);
        if (!ok || from < 0)
            return QJsonObject{{"error", true}, {"message", "bad cursor"}};
        QJsonObject games, users;
        for (const TvGame* g : all.mid(from, kCataloguePage)) {
            games.insert(g->id,
                         QJsonObject{{"ownerId", g->ownerId},
                                     {"preview", "games/" + g->id + ".png"},
                                     {"rom", "games/" + g->id + "." + g->system},
                                     {"data", QJsonObject{{"title", g->title}, {"system", g->system}, {"region", g->region}}},
                                     {"rating", g->rating}});
            if (const User* u = s.world().user(g->ownerId); u && !users.contains(u->id))
                users.insert(u->id, QJsonObject::fromVariantMap(s.world().directoryRecord(*u, s.contentBase())));
        }
        QJsonObject o{{"users", users}, {"games", games}};
        if (from + kCataloguePage < all.size())
            o.insert("next_curs", QString::number(from + kCataloguePage));
        return o;
    });
    // Where a game started from a file is uploaded to the catalogue (the upload is recorded).
    api.add("get_upload_game_url", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        if (!ApiMethods::sessionUser(r, s))
            return ApiMethods::refused();
        return ApiMethods::plainText(s.httpBase() + "cloud/upload/game");
    });
    api.add("game_delete", [](const HttpRequest& r, Standin& s) -> QJsonValue {
        const User* me = ApiMethods::sessionUser(r, s);
        if (!me)
            return ApiMethods::refused();
        const auto it = s.world().tvGames().find(r.var("gameId"));
        if (it == s.world().tvGames().end() || it->ownerId != me->id)
            return QJsonObject{{"error", true}, {"message", "not your game"}};
        s.world().tvGames().erase(it);
        return QString("ok");
    });
}

} // namespace standin
