/*
 * Loads one page of the removal log and turns it into chat-style rows, and holds the two popups
 * around such log pages. Control runs start(), onGetLog(), then buildRows() once the users named
 * in the lines are loaded. The user has to be set before start(), because logId() is read there.
 * Each answer is guarded by a QPointer, since the page can be destroyed while a request is under
 * way.
 */
#include "moderation/tools/removedlog.h"

#include "core/appcontext.h"
#include "log/pagelogmoney.h"
#include "moderation/logtype.h"
#include "moderation/tools/privslog.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "utils/str.h"
#include "utils/timeutils.h"

PageLogRemoveMessage::PageLogRemoveMessage(QObject* parent)
    : QObject(parent)
{}

QString PageLogRemoveMessage::logId() const { return m_user ? m_user->id() : LogType::REMOVE_MESSAGE; }

void PageLogRemoveMessage::start()
{
    const auto& getLog = AppHooks::get().getLog;
    if (m_started || !getLog)
        return;
    // Set only after the hook is known to exist, so a call made too early can be repeated; from
    // here on one page asks once.
    m_started = true;
    QPointer<PageLogRemoveMessage> self(this);
    getLog(
        logId(), LogType::REMOVE_MESSAGE,
        [self](const QStringList& lines, const QString&, const QString& error) {
        if (!self)
            return;
        if (!error.isEmpty()) {
            // The text goes in before loadingChanged, which is also the notify signal of
            // errorText.
            self->m_error = Str::getBase(QStringLiteral("removed_log_not_loaded"));
            self->m_loading = false;
            emit self->loadingChanged();
            return;
        }
        self->onGetLog(lines);
        },
        QString());
}

void PageLogRemoveMessage::onGetLog(const QStringList& lines)
{
    const QStringList ids = PrivsLog::removalIds(lines);
    QPointer<PageLogRemoveMessage> self(this);
    const auto show = [self, lines](const QMap<QString, ZTUser*>& users) {
        if (!self)
            return;
        self->m_lines.assign(self->buildRows(lines, users));
        self->m_loading = false;
        emit self->loadingChanged();
    };
    // No ids means nothing to load: the rows are built at once from an empty map.
    if (ids.isEmpty()) {
        show({});
        return;
    }
    UserLoaderGAE::loadUsers(ids, show);
}

QList<SmartText*> PageLogRemoveMessage::buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users)
{
    // Loaded users win; an id absent from the map, or mapped to null, falls back to the pool.
    const auto record = [&users](const QString& id) {
        ZTUser* u = users.value(id);
        return u ? u : PoolUsers::getUserById(id);
    };
    QList<SmartText*> rows;
    for (const QString& raw : lines) {
        const auto r = PrivsLog::readRemoval(raw);
        if (!r)
            continue;
        auto* row = new SmartText(SmartText::NORMAL, this);
        row->addSmartText(Str::getBase(QStringLiteral("removed")),
                          {{QStringLiteral("time"), TimeUtils::getDateShort(r->time)},
                           {QStringLiteral("moder"), QVariant::fromValue<QObject*>(record(r->moderId))},
                           {QStringLiteral("user"), QVariant::fromValue<QObject*>(record(r->authorId))},
                           {QStringLiteral("message"), r->text}});
        rows.append(row);
    }
    // The chat view keeps the last lines of a room.
    while (rows.size() > SHOWN_LINES)
        delete rows.takeFirst();
    // Unreadable lines made no row, so they don't count towards the limit: 50 lines with 5
    // unreadable give 45 rows, and the first 15 are deleted.
    return rows;
}

PopUpRemoveMessage::PopUpRemoveMessage(QObject* parent)
    : ZTPopup(parent)
    , m_page(new PageLogRemoveMessage(this))
{}

void PopUpRemoveMessage::setUserObject(QObject* user)
{
    m_page->setUser(qobject_cast<ZTUser*>(user));
    emit userChanged();
}

PopUpLog::PopUpLog(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

void PopUpLog::setUserObject(QObject* user)
{
    // An object that is not a ZTUser casts to null and so counts as no user.
    auto* u = qobject_cast<ZTUser*>(user);
    if (m_user == u)
        return;
    m_user = u;
    // The old page goes before userChanged, which makes the view read the page property again.
    delete m_page;
    m_page = nullptr;
    if (u) {
        m_page = new PageLogMoney(this);
        m_page->setUser(u);
        m_page->setTitle(Str::getBase(QStringLiteral("moder_account_log_of"), {u->nick()}));
        m_page->start();
    }
    emit userChanged();
}

QObject* PopUpLog::pageObject() const { return m_page; }
