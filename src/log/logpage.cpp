/*
 * Puts one page request between a paged list and the log hook: fetch numbers the request, hands
 * the hook a callback and, when the answer comes, passes the lines on or fails the page. The two
 * text helpers stand apart from this and turn a log time and a list's rows into plain strings.
 */
#include "log/logpage.h"

#include "core/appcontext.h"
#include "ui/pagedlistmodel.h"
#include "ui/smarttext.h"
#include "user/ztuser.h"

#include <QDateTime>
#include <QPointer>

namespace LogPage {

void fetch(QObject* owner, PagedListModel* rows, ZTUser* user, const QString& type, const QString& cursor, int& asked,
           std::function<void()> failed, std::function<void(const QStringList& lines, const QString& next)> lines)
{
    const auto& getLog = AppHooks::get().getLog;
    if (!user || !getLog) {
        rows->pageFailed();
        return;
    }
    // Raised before the hook is called, so with request 1 still pending a request 2 makes the
    // counter 2 and answer 1 no longer matches.
    const int ask = ++asked;
    QPointer<QObject> self(owner);
    QPointer<PagedListModel> list(rows);
    int* counter = &asked; // a member of `owner`: read only while `self` lives
    getLog(
        user->id(), type,
        [self, list, counter, ask, failed = std::move(failed),
         lines = std::move(lines)](const QStringList& got, const QString& next, const QString& error) {
        if (!self || ask != *counter)
            return;
        if (!error.isEmpty()) {
            failed();
            // The owner's callback comes first, so its error is in place when the list fails.
            if (list)
                list->pageFailed();
            return;
        }
        lines(got, next);
        },
        cursor);
}

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString copyText(const PagedListModel* rows, int layoutWidth)
{
    QString text;
    for (QObject* o : rows->list())
        if (auto* row = qobject_cast<SmartText*>(o)) {
            if (!row->isFixed())
                row->render(layoutWidth);
            text += row->getText() + QStringLiteral("\r\n");
        }
    return text;
}

} // namespace LogPage
