/*
 * Keeps the owner's quiz questions for each server instance and quiz type, and drives the control
 * that sends one of them to the server. Showing the control stores two example questions if no
 * base exists yet and starts a countdown on the bound game record; sending draws a random
 * well-formed line and passes it to callGame. The settings popup edits the same base as plain
 * text. Bases are held in a static hash in front of LocalStore, and both are keyed by the name
 * storeName() builds, where an empty name means refusal.
 */
#include "game/victorina.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "game/casinobut.h"
#include "game/ztgamemodel.h"
#include "platform/storage/localstore.h"
#include "translator/qntallymere.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QRandomGenerator>

namespace {
// Bases already saved on a device are found under this key, so changing it would make them
// unreachable.
const QString kBase = QStringLiteral("base");
}

std::optional<VicQuestAndAnswer> VicQuestAndAnswer::fromLine(const QString& line)
{
    // "Capital of France? | Paris" gives the question "Capital of France?" and the answer "paris";
    // "a|b|c" splits into three parts and is refused. Trimming also removes a carriage return left
    // at the end of a line.
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return std::nullopt;
    return VicQuestAndAnswer{parts.at(0).trimmed(), parts.at(1).trimmed().toLower()};
}

QVariantMap VicQuestAndAnswer::toFMS() const
{
    return {{QStringLiteral("quest"), quest}, {QStringLiteral("answer"), answer}};
}

QHash<QString, QStringList>& VicBase::hash()
{
    // Built on the first call, so its use does not depend on the order in which static objects are
    // initialised.
    static QHash<QString, QStringList> h;
    return h;
}

// Clears memory only: the next getBase() reads the store again.
void VicBase::reset() { hash().clear(); }
ZT_STATIC_RESET(VicBase::reset)

QString VicBase::currentInstId()
{
    AppContext* app = AppContext::get();
    return app && app->config ? app->config->instId() : QString();
}

QString VicBase::storeName(const QString& instId, const QString& type)
{
    if (!AppContext::isValidInstId(instId) || !ZTGameType::isVic(type))
        return {};
    return instId + QLatin1Char('_') + type;
}

QStringList VicBase::getBase(const QString& instId, const QString& type)
{
    const QString name = storeName(instId, type);
    if (name.isEmpty())
        return {};
    auto it = hash().constFind(name);
    if (it != hash().constEnd())
        return *it;
    QStringList lines;
    // toList() also converts a value held as a QStringList, the type saveBase() hands to the
    // store.
    for (const QVariant& v : LocalStore::get(name)->value(kBase).toList())
        lines << v.toString();
    // An empty result is remembered too, so a missing base is looked up in the store once;
    // saveBase() replaces the entry.
    hash().insert(name, lines);
    return lines;
}

bool VicBase::hasBase(const QString& instId, const QString& type)
{
    const QString name = storeName(instId, type);
    // Asks the store and not the hash, since getBase() also leaves an entry there for a base that
    // was never saved.
    return !name.isEmpty() && LocalStore::get(name)->contains(kBase);
}

bool VicBase::saveBase(const QString& instId, const QString& type, const QString& text)
{
    const QString name = storeName(instId, type);
    // The limit counts UTF-16 units, and a text of exactly MAX_TEXT is still accepted.
    if (name.isEmpty() || text.size() > MAX_TEXT)
        return false;
    // An empty text splits into one empty line, so a base the owner cleared still exists and is
    // not seeded again.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Memory is updated before the store, so getBase() gives the new lines from here on, whatever
    // the write returns.
    hash().insert(name, lines);
    return LocalStore::get(name)->setValue(kBase, lines);
}

std::optional<VicQuestAndAnswer> VicBase::getRandomQuest(const QString& instId, const QString& type)
{
    // Only well-formed lines are drawn: a base with a good question always gives one.
    QList<VicQuestAndAnswer> good;
    for (const QString& line : getBase(instId, type))
        if (auto q = VicQuestAndAnswer::fromLine(line))
            good.append(*q);
    if (good.isEmpty())
        return std::nullopt;
    // bounded() excludes its upper limit, so the index runs from 0 to size - 1; the check above
    // keeps the limit from being 0.
    return good.at(int(QRandomGenerator::global()->bounded(quint32(good.size()))));
}

VictorinaBut::VictorinaBut(QObject* parent)
    : QObject(parent)
{}

VictorinaBut::~VictorinaBut() { Timers::cancel(m_timer); }

QObject* VictorinaBut::gameObject() const { return m_game.data(); }

void VictorinaBut::setGame(QObject* game)
{
    // Anything that is not a quiz record casts to null, so setting it unbinds the control.
    auto* vic = qobject_cast<ZTGameModelVic*>(game);
    if (m_game == vic)
        return;
    if (m_game)
        m_game->disconnect(this);
    m_game = vic;
    if (vic) {
        connect(vic, &ZTGameModelVic::secondsChanged, this, &VictorinaBut::titleChanged);
        // The QPointer is already null when destroyed is emitted, so title() then reads 0 seconds
        // and gives the ready text.
        connect(vic, &QObject::destroyed, this, &VictorinaBut::titleChanged);
    }
    emit gameChanged();
    emit titleChanged();
}

void VictorinaBut::setShowed(bool on)
{
    if (m_showed != on) {
        m_showed = on;
        emit showedChanged();
    }
    // Runs even when the value is unchanged: showing an already shown control replaces its timer,
    // so two never count down the same record, and the next tick is a full TICK_MS away.
    Timers::cancel(m_timer);
    if (!on)
        return;
    seed();
    m_timer = Timers::every(TICK_MS, this, &VictorinaBut::tick);
}

bool VictorinaBut::isOwner() const
{
    AppContext* app = AppContext::get();
    return m_game && app && app->me && !app->me->id().isEmpty() && m_game->ownerId() == app->me->id();
}

void VictorinaBut::setPointerState(const QString& state)
{
    if (m_pointerState == state)
        return;
    m_pointerState = state;
    emit pointerStateChanged();
}

void VictorinaBut::seed()
{
    // Needs a bound game to know the quiz type; setGame() does not seed, so the game has to be set
    // before the control is shown for this to take effect.
    if (!m_game)
        return;
    const QString inst = VicBase::currentInstId();
    if (VicBase::storeName(inst, m_game->type()).isEmpty() || VicBase::hasBase(inst, m_game->type()))
        return;
    VicBase::saveBase(inst, m_game->type(),
                      Str::getBase(QStringLiteral("question_example_first")) + QLatin1Char('\n')
                          + Str::getBase(QStringLiteral("question_example_second")));
}

// The count goes on below 0: every value of 0 or less reads as ready.
void VictorinaBut::tick()
{
    // The title follows through the secondsChanged connection made in setGame().
    if (m_game)
        m_game->setSeconds(m_game->seconds() - 1);
}

QString VictorinaBut::getTitle(int seconds)
{
    if (seconds > 0)
        return Str::getBase(QStringLiteral("waiting")) + QLatin1Char(' ') + QString::number(seconds);
    return Str::getBase(QStringLiteral("source_word"));
}

QString VictorinaBut::title() const { return getTitle(m_game ? m_game->seconds() : 0); }

void VictorinaBut::send()
{
    AppContext* app = AppContext::get();
    if (!m_game || !app)
        return;
    // The countdown is not consulted here. With no well-formed line the call still goes out, with
    // an invalid QVariant in place of the question.
    const auto quest = VicBase::getRandomQuest(VicBase::currentInstId(), m_game->type());
    app->call(
        QStringLiteral("callGame"),
        [](const QVariant& reply) {
        // The handler captures nothing, so it can run after this control is destroyed. The guest
        // reply is dealt with before its code is looked at.
        if (GameReplies::isGuest(reply))
            return SharedPopups::guest();
        switch (GameReplies::code(reply)) {
        case 3:
            return SharedPopups::system(QStringLiteral("you_arent_owner_of_app"));
        case 5:
            return SharedPopups::system(QStringLiteral("please_wait_for"));
        case 4:
            return Statistic::trackEvent(QStringLiteral("game_action"), QStringLiteral("victorina_run"));
        default:
            return;
        }
        },
        {QStringLiteral("play"), m_game->ownerId(), quest ? QVariant(quest->toFMS()) : QVariant()});
}

void VictorinaBut::openSettings()
{
    AppContext* app = AppContext::get();
    if (!m_game || !app || !app->popuper)
        return;
    auto* settings = new PopUpGameVicSettins(app->popuper);
    // Set before the popup is shown, because baseText needs the quiz type taken from the game.
    settings->setGame(m_game);
    app->popuper->show(settings);
}

PopUpGameVicSettins::PopUpGameVicSettins(QObject* parent)
    : ZTPopup(parent)
{}

QObject* PopUpGameVicSettins::gameObject() const { return m_game.data(); }

void PopUpGameVicSettins::setGame(QObject* game)
{
    m_game = qobject_cast<ZTGameModelVic*>(game);
    // Without a quiz record the type is empty and storeName() refuses it: baseText is then empty
    // and save() shows its message.
    m_type = m_game ? m_game->type() : QString();
    emit gameChanged();
}

QString PopUpGameVicSettins::baseText() const
{
    return VicBase::getBase(VicBase::currentInstId(), m_type).join(QLatin1Char('\n'));
}

void PopUpGameVicSettins::save(const QString& text)
{
    hide();
    // The popup is hidden whatever the outcome. False covers a refused name, a text over the limit
    // and a failed write; lines that are not "question|answer" are kept and only passed over when
    // drawing.
    if (!VicBase::saveBase(VicBase::currentInstId(), m_type, text))
        SharedPopups::system(QStringLiteral("vic_base_not_saved"));
}

void PopUpGameVicSettins::endGame()
{
    hide();
    if (AppContext* app = AppContext::get())
        app->call(QStringLiteral("stopGame"));
}
