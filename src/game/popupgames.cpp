/*
 * Fills the games popup with a fixed set of rows and sends its start and buy requests to the
 * server. The constructor makes the rows and then asks for prices and owned games. Both live in
 * maps keyed by game type, and refreshRows copies them into the rows, so a change to a map must be
 * followed by that call. Start and buy are answered with numeric codes, and a code that is not
 * listed counts as success.
 */
#include "game/popupgames.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "game/ztgamemodel.h"
#include "translator/qntallymere.h"
#include "utils/str.h"

#include <QPointer>

namespace {
const QStringList kRowTypes = {ZTGameType::CASINO_1, ZTGameType::CASINO_2, ZTGameType::CASINO_3,
                               ZTGameType::VIC_1,    ZTGameType::VIC_2,    ZTGameType::VIC_3,
                               ZTGameType::CITY_1,   ZTGameType::CITY_2,   ZTGameType::CITY_3};

struct Title
{
    const char* type;
    const char* titleKey;
};
const Title kTitles[] = {
    {"casino_1", "game_title_casino_1"}, {"casino_2", "game_title_casino_2"}, {"casino_3", "game_title_casino_3"},
    {"vic_1", "game_title_vic_1"},       {"vic_2", "game_title_vic_2"},       {"vic_3", "game_title_vic_3"},
    {"city_1", "game_title_city_1"},     {"city_2", "game_title_city_2"},     {"city_3", "game_title_city_3"},
};

// Whatever is neither casino nor vic counts as a city, so an unknown type would get a row that
// cannot be bought.
QString kindOf(const QString& type)
{
    if (ZTGameType::isCasino(type))
        return QStringLiteral("casino");
    if (ZTGameType::isVic(type))
        return QStringLiteral("vic");
    return QStringLiteral("city");
}

// A reply code; a reply that is no number is none of the listed codes.
int codeOf(const QVariant& reply)
{
    bool ok = false;
    const int code = reply.toInt(&ok);
    // -1 matches no case in playGame or buyGame, so a reply such as a map takes their default
    // branch, the success path. A numeric string converts: "12" gives 12.
    return ok ? code : -1;
}
} // namespace

GameRow::GameRow(const QString& t, QObject* parent)
    : QObject(parent)
    , type(t)
    , kind(kindOf(t))
{}

QString GameRow::title() const
{
    for (const Title& t : kTitles) {
        if (type == QLatin1String(t.type)) {
            const QString titleKey = QString::fromLatin1(t.titleKey);
            return Str::getBase(titleKey);
        }
    }
    return type;
}

ZTPopUpGames::ZTPopUpGames(QObject* parent)
    : ZTPopup(parent)
{
    // Rows get no parent because the model was made with OwnsItems and deletes them. They must
    // exist before load(), whose answer fills them.
    for (const QString& t : kRowTypes)
        m_rows.append(new GameRow(t));
    load();
}

ZTPopUpGames::~ZTPopUpGames() { Timers::cancel(m_loadTimer); }

void ZTPopUpGames::load()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    // Started before the request, so that the timer id is already stored when an answer makes
    // applyGames cancel it.
    m_loadTimer = Timers::after(
        LOAD_TIMEOUT_MS,
        [this] {
        m_loadTimer = 0;
        if (m_state != QLatin1String("loading"))
            return;
        // The state stays "loading" here; an answer that comes later still goes through
        // applyGames, which clears this text.
        m_errorText = Str::getBase(QStringLiteral("games_load_failed"));
        emit stateChanged();
        },
        this);
    // The popup can be closed before the answer comes; the guarded pointer is then null and the
    // answer is dropped.
    QPointer<ZTPopUpGames> self(this);
    app->call(QStringLiteral("getGames"), [self](const QVariant& reply) {
        if (self)
            self->applyGames(reply);
    });
}

void ZTPopUpGames::applyGames(const QVariant& answer)
{
    Timers::cancel(m_loadTimer);
    // An answer that is no map reads as an empty one: the prices become 0, no game is owned and
    // the state still turns "normal".
    const QVariantMap a = answer.toMap();
    m_prices = a.value(QStringLiteral("prices")).toMap();
    m_userGames = a.value(QStringLiteral("userGames")).toMap();
    emit pricesChanged();
    emit userGamesChanged();
    refreshRows();
    m_state = QStringLiteral("normal");
    m_errorText.clear();
    emit stateChanged();
}

void ZTPopUpGames::refreshRows()
{
    for (GameRow* row : m_rows.list()) {
        const QVariant price = m_prices.value(row->type);
        row->setPrice(price.isValid() ? price.toInt() : 0);
        row->setOwned(m_userGames.value(row->type).toBool());
    }
}

void ZTPopUpGames::playGame(const QString& type)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    app->call(
        QStringLiteral("startGame"),
        [](const QVariant& reply) {
        switch (codeOf(reply)) {
        case 1:
            SharedPopups::system(QStringLiteral("no_such_game"));
            return;
        case 12:
            SharedPopups::guest();
            return;
        default:
            if (AppContext* a = AppContext::get(); a && a->popuper)
                a->popuper->hide();
        }
        },
        {type});
}

void ZTPopUpGames::buyGame(const QString& type)
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    QPointer<ZTPopUpGames> self(this);
    app->call(
        QStringLiteral("buyGame"),
        [self, type](const QVariant& reply) {
        switch (codeOf(reply)) {
        case 1:
            SharedPopups::system(QStringLiteral("you_already_have_this_game"));
            return;
        case 2:
            SharedPopups::noMoney();
            return;
        case 4:
            SharedPopups::system(QStringLiteral("no_such_game"));
            return;
        case 12:
            SharedPopups::guest();
            return;
        default:
            break;
        }
        // Checked only after the codes, so that a refusal is shown even when the popup has gone
        // meanwhile.
        if (!self)
            return;
        // The purchase is noted locally, so the row turns owned without asking "getGames" again.
        self->m_userGames.insert(type, true);
        emit self->userGamesChanged();
        self->refreshRows();
        Statistic::trackCoinsSpent(QStringLiteral("buy_game"), self->m_prices.value(type).toDouble(), type);
        },
        {type});
}

void ZTPopUpGames::showRules(const QString& kind)
{
    const QString key = kind == QLatin1String("casino") ? QStringLiteral("game_casino_description")
                        : kind == QLatin1String("vic")  ? QStringLiteral("game_victorina_description")
                                                        : QStringLiteral("game_city_description");
    // No OK action, and no sad cat for rules.
    if (const auto& show = AppHooks::get().systemPopup)
        show(Str::getBase(key), {}, Str::getBase(QStringLiteral("rules")), {}, false, {});
}
