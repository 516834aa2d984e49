/*
 * Pages through a user's private message log and turns each page into text rows. start() and
 * loadPrivs() only ask the list model, which calls back fetch() with a cursor; the lines then go
 * to onGetPrivs(), which loads the users they name, and buildRows() makes the rows that are added
 * with the next cursor. The user has to be set before start(), because the request and the rows
 * both depend on m_user.
 */
#include "moderation/tools/pageprivs.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "log/logpage.h"
#include "moderation/logtype.h"
#include "moderation/tools/privslog.h"
#include "social/socialhooks.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <algorithm>
#include <limits>

PagePrivs::PagePrivs(QObject* parent)
    : QObject(parent)
    , m_rows(new PagedListModel(this))
{
    // The model is a child of this page, so the plain `this` kept in its hook is enough.
    m_rows->setFetch([this](const QString& cursor) { fetch(cursor); });
}

void PagePrivs::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    // Only stores the user and signals the change; no page is requested until start() or
    // loadPrivs() runs.
    m_user = user;
    emit userChanged();
}

void PagePrivs::start() { m_rows->loadFirst(); }
void PagePrivs::loadPrivs() { m_rows->loadNext(); }

void PagePrivs::fetch(const QString& cursor)
{
    LogPage::fetch(
        this, m_rows, m_user, LogType::PRIVS, cursor, m_asked,
        [this] {
        m_error = Str::getBase(QStringLiteral("privs_not_loaded"));
        emit errorTextChanged();
        },
        [this](const QStringList& lines, const QString& next) { onGetPrivs(lines, next); });
}

void PagePrivs::onGetPrivs(const QStringList& lines, const QString& cursor)
{
    const QStringList ids = PrivsLog::userIds(lines);
    QPointer<PagePrivs> self(this);
    // The directory answers later, so the lines and cursor are copied and the page is held weakly.
    // A page closed meanwhile drops the answer.
    const auto add = [self, lines, cursor](const QMap<QString, ZTUser*>& users) {
        if (!self)
            return;
        const QList<SmartText*> rows = self->buildRows(lines, users);
        self->m_rows->addPage(QList<QObject*>(rows.cbegin(), rows.cend()), cursor);
    };
    // With no ids there is nobody to look up, but the page is still added so that the model
    // receives the next cursor.
    if (ids.isEmpty()) {
        add({});
        return;
    }
    UserLoaderGAE::loadUsers(ids, add);
}

QList<SmartText*> PagePrivs::buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users)
{
    struct Built
    {
        qint64 time;
        SmartText* row;
    };
    QList<Built> built;
    for (const QString& raw : lines) {
        const auto line = PrivsLog::readLine(raw);
        // Unreadable lines are dropped, so a page may give fewer rows than it had lines.
        if (!line || !m_user)
            continue;
        // The page's own user is taken directly, which covers messages sent to oneself.
        ZTUser* other = line->otherId == m_user->id() ? m_user.data() : users.value(line->otherId);
        // An id the directory did not return is shown as the pool's "g0" user, so the message
        // itself is not lost.
        if (!other)
            other = PoolUsers::getUserById(QStringLiteral("g0"));
        // The log names only the other person; the direction flag decides which side the page's
        // user stands on.
        ZTUser* from = line->outgoing ? m_user.data() : other;
        ZTUser* to = line->outgoing ? other : m_user.data();
        auto* row = new SmartText(SmartText::NORMAL, this);
        if (line->time)
            row->addText(LogPage::timeText(*line->time) + QLatin1Char(' '), SmartText::privateFormat());
        row->addNick(from);
        row->addText(QStringLiteral(" \u2192 "), SmartText::privateFormat());
        row->addNick(to);
        row->addText(QStringLiteral(": ") + line->text, SmartText::privateFormat());
        // A line without a readable time sorts as the oldest.
        built.append({line->time.value_or(std::numeric_limits<qint64>::min()), row});
    }
    // The stable sort keeps the service's order among equal times: 5, none, 9, 5 becomes 9, 5, 5,
    // none.
    std::stable_sort(built.begin(), built.end(), [](const Built& a, const Built& b) { return a.time > b.time; });
    QList<SmartText*> out;
    for (const Built& b : built)
        out.append(b.row);
    return out;
}

void PagePrivs::clearAll()
{
    const auto& popup = AppHooks::get().systemPopup;
    // Clearing costs coins, so without a popup to ask the question nothing is sent.
    if (!popup)
        return;
    QPointer<PagePrivs> self(this);
    popup(
        Str::getBase(QStringLiteral("are_you_really_want_to_delete_privates")),
        [self] {
        AppContext* app = AppContext::get();
        if (!app)
            return;
        app->call(QStringLiteral("clearPrivs"), [self](const QVariant& reply) {
            // A reply of 1 means too few coins, and the rows stay.
            if (reply.toInt() == 1) {
                SharedPopups::noMoney();
                return;
            }
            // Only the list needs the page; the command and its money popup work without it.
            if (self)
                self->m_rows->clear();
        });
        },
        QString(), Str::getBase(QStringLiteral("to_delete_privates")), true, QString::number(CLEAR_PRICE));
}

QString PagePrivs::copyText() const { return LogPage::copyText(m_rows, COPY_LAYOUT_WIDTH); }

void PagePrivs::copyAll() const
{
    if (const auto& copy = SocialHooks::get().copyText)
        copy(copyText());
}
