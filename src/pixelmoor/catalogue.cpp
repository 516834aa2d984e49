/*
 * Lists a shared catalogue of games page by page and turns a click on one into a running
 * broadcast. The popup's constructor sets the fetch function and asks for the first page; addReply
 * builds the owners, then the game rows, and appends them to the paged list. A row's start() and
 * remove() reach the popup through the QObject parent, so rows must be created with the popup as
 * parent. startGame downloads the ROM, checks it, publishes it and opens the own room, with
 * m_starting holding off a second start meanwhile. Answers may come after the popup is gone, so
 * the callbacks hold it by QPointer.
 */
#include "pixelmoor/catalogue.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "pixelmoor/romfiles.h"
#include "platform/clock/timers.h"
#include "platform/net/replylimits.h"
#include "ui/pagedlistmodel.h"
#include "ui/popups/uipopups.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <memory>

namespace {
QString g_lastGameId;
void resetLastGameId() { g_lastGameId.clear(); }

// Without a context or config the map stays empty and the call goes out without these values.
// Deleting a game asks for the session id, listing games does not.
QVariantMap instVars(bool withSession)
{
    QVariantMap vars;
    if (AppContext* a = AppContext::get(); a && a->config) {
        vars.insert(QStringLiteral("inst"), a->config->instId());
        if (withSession)
            vars.insert(QStringLiteral("sid"), a->config->sessionId());
    }
    return vars;
}

// A path under the cloud API's "img/": no scheme, no way up and out of it.
bool isImgPath(const QString& path)
{
    // The ".." test compares whole segments: "a/../b" is refused, while "a..b/c" passes.
    return !path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char(':'))
           && !path.contains(QLatin1Char('\\')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

QString imgBase() { return AppSettings::get().cloudApiBase + QStringLiteral("img/"); }

void errorPopup(const QString& text) { AppHooks::get().systemPopup(text, {}, {}, {}, false, {}); }
} // namespace

ZT_STATIC_RESET(resetLastGameId)

TVGameModel* TVGameModel::fromReply(const QString& id, const QVariantMap& game, const QMap<QString, ZTUser*>& users,
                                    QObject* parent)
{
    const QVariantMap data = game.value(QStringLiteral("data")).toMap();
    const QString rom = game.value(QStringLiteral("rom")).toString();
    // Checked before anything is allocated, so a refused entry leaves no object behind on the
    // popup.
    if (id.isEmpty() || !isImgPath(rom))
        return nullptr;
    auto* g = new TVGameModel(parent);
    g->id = id;
    g->title = data.value(QStringLiteral("title")).toString().left(200);
    g->system = RomFiles::systemKey(data.value(QStringLiteral("system")).toString());
    g->region = data.value(QStringLiteral("region")).toString().toLower();
    g->romURL = rom;
    const QString preview = game.value(QStringLiteral("preview")).toString();
    // A bad preview path costs only the picture: the game stays, with an empty previewURL. A bad
    // ROM path drops the whole game.
    g->previewURL = isImgPath(preview) ? imgBase() + preview : QString();
    // The fraction is cut off, so 33.9 becomes 33 and shows four stars, not five. A missing rating
    // becomes 0 and shows one star.
    g->rating = int(game.value(QStringLiteral("rating")).toDouble());
    // An owner that is not among the reply's users leaves m_owner null.
    g->m_owner = users.value(game.value(QStringLiteral("ownerId")).toString());
    return g;
}

QString TVGameModel::getStars(int rating)
{
    const int n = rating > 33 ? 5 : rating > 24 ? 4 : rating > 15 ? 3 : rating > 6 ? 2 : 1;
    QStringList stars;
    for (int i = 0; i < n; ++i)
        stars << QString(QChar(0xE82A));
    return stars.join(QLatin1Char(' '));
}

QString& TVGameModel::lastGameId() { return g_lastGameId; }

void TVGameModel::start()
{
    if (auto* popup = qobject_cast<PopUpNesGameSelect*>(parent()))
        popup->startGame(this);
}

void TVGameModel::remove()
{
    if (auto* popup = qobject_cast<PopUpNesGameSelect*>(parent()))
        popup->deleteGame(this);
}

// ---- popup

PopUpNesGameSelect::PopUpNesGameSelect(QObject* parent)
    : ZTPopup(parent)
    , m_games(new PagedListModel(this))
{
    setTitle(Str::getBase(QStringLiteral("nesgame_catalogue_title")));
    // Set before loadFirst(), so that the first page already has a way to be asked for.
    m_games->setFetch([this](const QString& cursor) { fetch(cursor); });
    m_games->loadFirst();
}

QObject* PopUpNesGameSelect::gamesList() const { return m_games; }

void PopUpNesGameSelect::fetch(const QString& cursor)
{
    QVariantMap vars = instVars(false);
    if (!cursor.isEmpty())
        vars.insert(QStringLiteral("start_cursor"), cursor);
    QPointer<PopUpNesGameSelect> self(this);
    JSONAPI::GET(
        QStringLiteral("get_tvgames_top"),
        [self](const QVariant& reply) {
        if (self)
            self->addReply(reply);
        },
        vars, true,
        [self] {
        if (self)
            self->m_games->pageFailed();
    });
}

void PopUpNesGameSelect::addReply(const QVariant& reply)
{
    const QVariantMap r = reply.toMap();
    if (r.contains(QStringLiteral("error")))
        return m_games->pageFailed();
    // The users come keyed by id, or as a list of records that carry their "id".
    QMap<QString, ZTUser*> users;
    const QVariant rawUsers = r.value(QStringLiteral("users"));
    auto addUser = [&users](const QVariantMap& rec, QString id) {
        if (id.isEmpty())
            id = rec.value(QStringLiteral("id")).toString();
        // The first record of an id wins, and a repeated one builds no second ZTUser.
        if (!id.isEmpty() && !users.contains(id))
            users.insert(id, ZTUser::createFromGAE(rec, id));
    };
    if (rawUsers.typeId() == QMetaType::QVariantMap) {
        const QVariantMap byId = rawUsers.toMap();
        for (auto it = byId.constBegin(); it != byId.constEnd(); ++it)
            addUser(it.value().toMap(), it.key());
    } else {
        for (const QVariant& u : rawUsers.toList())
            addUser(u.toMap(), {});
    }
    QList<TVGameModel*> page;
    const QVariantMap games = r.value(QStringLiteral("games")).toMap();
    for (auto it = games.constBegin(); it != games.constEnd(); ++it)
        if (TVGameModel* g = TVGameModel::fromReply(it.key(), it.value().toMap(), users, this))
            page << g;
    // The map is walked in id order and the sort is stable, so games of equal rating stay ordered
    // by id. Only this page is sorted; rows of earlier pages keep their places.
    std::stable_sort(page.begin(), page.end(), [](TVGameModel* a, TVGameModel* b) { return a->rating > b->rating; });
    QList<QObject*> rows(page.begin(), page.end());
    // One "more" row at most: the one that asked for this page goes.
    QPointer<QObject> asked = m_games->moreRow();
    // The old "more" row was looked up before this call, because a page with a further cursor can
    // bring a new one that must not be taken for it.
    m_games->addPage(rows, r.value(QStringLiteral("next_curs")).toString());
    if (asked) {
        m_games->takeAt(m_games->indexOf(asked));
        asked->deleteLater();
    }
    setViewState(QStringLiteral("normal"));
}

void PopUpNesGameSelect::loadMoreGames() { m_games->loadNext(); }

void PopUpNesGameSelect::deleteGame(TVGameModel* game)
{
    // A game that is no longer in the list sends nothing, so a second click on the same row makes
    // no second request. The row goes at once, without waiting for the server.
    if (!game || !m_games->takeOut(game))
        return;
    QVariantMap vars = instVars(true);
    vars.insert(QStringLiteral("gameId"), game->id);
    JSONAPI::GET(QStringLiteral("game_delete"), {}, vars);
}

void PopUpNesGameSelect::loadFromFile()
{
    // Read before hide(), because the ROM popup needs the holder after this one has left it.
    ZTPopuper* p = holder();
    hide();
    if (p)
        p->show(new PopUpNesLoadRom(p));
}

void PopUpNesGameSelect::startGame(TVGameModel* game)
{
    ZTPopuper* p = holder();
    // Only the popup on top may start a game, and only one start runs at a time; m_starting is
    // cleared on each failure and when the publishing has answered.
    if (!game || !p || p->currentPopup() != this || m_starting)
        return;
    const QString key = RomFiles::systemKey(game->system);
    if (key.isEmpty())
        return errorPopup(Str::getBase(QStringLiteral("nesgame_not_playable")));
    m_starting = true;
    auto* loading = new PopUpPreloader(p);
    loading->setText(Str::getBase(QStringLiteral("loading_rom")));
    p->show(loading);
    QPointer<PopUpPreloader> wait(loading);
    QPointer<PopUpNesGameSelect> self(this);
    // Shared by the download handler and the timer: whichever ends the download first sets it, and
    // the other then does nothing. This keeps the user from getting two error popups.
    auto done = std::make_shared<bool>(false);
    auto fail = [wait, self, done](const QString& why) {
        if (*done)
            return;
        *done = true;
        if (wait)
            wait->hide();
        if (self)
            self->m_starting = false;
        errorPopup(why);
    };
    // Copied now because the game row belongs to the popup and may be gone when the download ends.
    const QString id = game->id, title = game->title, region = game->region;
    // The ROM is bytes, not text: fetched as they are, within the time and size limits.
    QNetworkReply* reply = JSONAPI::network()->get(QNetworkRequest(QUrl(imgBase() + game->romURL)));
    // The cap lies one byte above MAX_ROM_BYTES, so a ROM of exactly that size stays below it.
    ReplyLimits::apply(reply, ROM_TIMEOUT_MS, RomFiles::MAX_ROM_BYTES + 1);
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        reply->deleteLater();
        if (*done)
            return;
        // A reply that carries no HTTP status reads as 0 here and counts as failed too.
        if (reply->error() != QNetworkReply::NoError
            || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            fail(Str::getBase(QStringLiteral("nesgame_rom_download_failed")));
            return;
        }
        const QByteArray rom = reply->readAll();
        if (const QString why = RomFiles::checkRom(rom, key); !why.isEmpty()) {
            *done = true;
            if (wait)
                wait->hide();
            if (self)
                self->m_starting = false;
            AppHooks::get().systemPopup(why, {}, {}, {}, false, {});
            return;
        }
        *done = true;
        // With done already set, the timer below no longer ends the start: it limits the download,
        // not the publishing. The preloader stays up until the answer comes.
        RomFiles::publish(rom, key, region, title, QString(), AppContext::get()->object(), [id, self, wait](bool answered) {
            if (self)
                self->m_starting = false;
            if (!answered) {
                if (wait)
                    wait->hide();
                errorPopup(Str::getBase(QStringLiteral("nesgame_start_failed")));
                return;
            }
            // Recorded only once the game was published, so a failed start leaves the previous id
            // in place.
            TVGameModel::lastGameId() = id;
            if (AppContext* a = AppContext::get(); a && a->popuper)
                a->popuper->hideAll();
            RoomNavigator::showMyRoom();
        });
    });
    Timers::after(
        ROM_TIMEOUT_MS, [fail] { fail(Str::getBase(QStringLiteral("nesgame_rom_download_failed"))); }, loading);
}
