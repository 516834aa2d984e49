/*
 * Shows a user's money log as rich-text rows in a paged list. The list asks for a page through the
 * fetch callback set in the constructor; the lines that come back go to onGetLog, which looks up
 * the users they mention and then has buildRows make the rows for addPage. Lookups finish later,
 * so their callbacks hold a guarded pointer to the page. Pictures and the clipboard are reached
 * through hooks, and the page still works when these are not set.
 */
#include "log/pagelogmoney.h"

#include "core/staticreset.h"
#include "log/logpage.h"
#include "log/moneylog.h"
#include "social/socialhooks.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/str.h"

namespace {
PageLogMoney::Services defaultServices() { return {}; }
} // namespace

PageLogMoney::Services& PageLogMoney::services()
{
    // Returned by reference, so whoever installs a hook writes into this one shared table.
    static Services s = defaultServices();
    return s;
}

void PageLogMoney::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(PageLogMoney::resetServices)
ZT_REGISTER_HOOK_TABLE(PageLogMoney::Services, PageLogMoney::services(), defaultServices())

PageLogMoney::PageLogMoney(QObject* parent)
    : QObject(parent)
    , m_rows(new PagedListModel(this))
    , m_replacer(MoneyLog::getReplacer())
{
    m_rows->setFetch([this](const QString& cursor) { fetch(cursor); });
}

void PageLogMoney::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void PageLogMoney::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void PageLogMoney::start() { m_rows->loadFirst(); }
void PageLogMoney::loadHistory() { m_rows->loadNext(); }

void PageLogMoney::fetch(const QString& cursor)
{
    LogPage::fetch(
        this, m_rows, m_user, LOG_TYPE, cursor, m_asked,
        [this] {
        m_error = Str::getBase(QStringLiteral("money_log_not_loaded"));
        emit errorTextChanged();
        },
        [this](const QStringList& lines, const QString& next) { onGetLog(lines, next); });
}

void PageLogMoney::onGetLog(const QStringList& lines, const QString& cursor)
{
    const QStringList ids = MoneyLog::userIds(lines);
    // With no user to look up there is nothing to wait for, and the page is appended within this
    // call.
    if (ids.isEmpty()) {
        const QList<SmartText*> rows = buildRows(lines, {});
        m_rows->addPage(QList<QObject*>(rows.cbegin(), rows.cend()), cursor);
        return;
    }
    QPointer<PageLogMoney> self(this);
    // The second ask gives the records still incomplete after the first batch.
    UserLoaderGAE::loadUsers(ids, [self, ids, lines, cursor](const QMap<QString, ZTUser*>&) {
        // The page may be destroyed during either lookup, so each callback tests it before
        // touching a member.
        if (!self)
            return;
        UserLoaderGAE::loadUsers(ids, [self, lines, cursor](const QMap<QString, ZTUser*>& users) {
            if (!self)
                return;
            const QList<SmartText*> rows = self->buildRows(lines, users);
            self->m_rows->addPage(QList<QObject*>(rows.cbegin(), rows.cend()), cursor);
        });
    });
}

void PageLogMoney::addFigure(SmartText* row, const QString& icon, int size, const QString& figure, qint64 change, bool blankFirst)
{
    row->addFontelloIcon(icon, 0x666666, size);
    const QString lead = blankFirst ? QStringLiteral(" ") : QString();
    // Without a change the figure keeps the default format. Otherwise figure and change share one
    // colour: "120" with -5 gives "120 -5" in red, with 5 "120 +5" in green. Only the plus is
    // added by hand, as the number brings its own minus.
    if (change == 0) {
        row->addText(lead + figure + QStringLiteral("  "));
        return;
    }
    const QString sign = change > 0 ? QStringLiteral("+") : QString();
    row->addText(lead + figure + QLatin1Char(' ') + sign + QString::number(change) + QStringLiteral("  "),
                 change > 0 ? SmartText::greenFormat() : SmartText::redFormat());
}

QList<SmartText*> PageLogMoney::buildRows(const QStringList& lines, const QMap<QString, ZTUser*>& users)
{
    QList<SmartText*> out;
    const auto& presentIcon = services().presentIcon;
    for (const QString& raw : lines) {
        const auto line = MoneyLog::readLine(raw);
        if (!line)
            continue;
        auto* row = new SmartText(SmartText::NORMAL, this);
        row->addText(LogPage::timeText(line->time) + QStringLiteral("  "));
        row->addFontelloIcon(ICON_REC, 0x666666, 15);
        row->addText(QLatin1Char(' ') + line->recBefore + QStringLiteral(" / ") + line->recAfter + QStringLiteral("  "));
        addFigure(row, ICON_COIN, 15, line->coins, line->coinChange, true);
        addFigure(row, ICON_FAME, 16, line->fame, line->fameChange, false);

        // Collects plain text between user names, so decodeActions gets a whole run and replaces
        // one code in each. For "{37} u.<id>, now" the run "{37} " is flushed, the name is added,
        // and the next run starts as ", " and ends as ", now ".
        QString pending;
        const auto flush = [&] {
            if (!pending.isEmpty())
                row->addText(decodeActions(pending));
        };
        for (const MoneyLog::Token& t : MoneyLog::tokens(line->text)) {
            if (t.kind == MoneyLog::Token::User) {
                if (ZTUser* u = users.value(t.id)) {
                    // Flushed before the name is added, or the text would land behind it. The
                    // flush doesn't empty pending; the assignment that follows does.
                    flush();
                    pending = t.rest.isEmpty() ? QStringLiteral(" ") : t.rest + QLatin1Char(' ');
                    row->addNick(u);
                    continue;
                }
            } else if (t.kind == MoneyLog::Token::Present && presentIcon) {
                const SmartPicture picture = presentIcon(t.id);
                if (picture.isValid()) {
                    // The picture goes in at once; the text gathered so far follows it.
                    row->addGraphic(picture);
                    continue;
                }
            }
            // A user absent from the map, or a present without a valid picture, also ends here and
            // shows as its raw token.
            pending += t.text + QLatin1Char(' ');
        }
        flush();
        out.append(row);
    }
    return out;
}

// Uses the texts looked up when the page was constructed.
QString PageLogMoney::decodeActions(const QString& run) const { return MoneyLog::decodeActions(run, m_replacer); }

QString PageLogMoney::copyText() const { return LogPage::copyText(m_rows, COPY_LAYOUT_WIDTH); }

void PageLogMoney::copyAll() const
{
    // Without the hook nothing is copied and the text isn't even built.
    if (const auto& copy = SocialHooks::get().copyText)
        copy(copyText());
}
