#pragma once

// What the log pages (the account history, a moderator's view of a user's privates) share:
// asking one page of a user's message log through AppHooks::getLog for a PagedListModel, the
// time a row starts with, and the copied text of the rows.
//
//   LogPage::fetch(this, m_rows, m_user, LOG_TYPE, cursor, m_asked,
//                  [this] { m_error = ...; emit errorTextChanged(); },
//                  [this](const QStringList& lines, const QString& next) { ... m_rows->addPage(...); });

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class PagedListModel;
class ZTUser;

namespace LogPage {

// Asks the page of `user`'s log of `type` after `cursor`. Without a user or the hook the page
// fails at once. `asked` counts the asks of the page's owner: only the answer to the latest one
// is taken, and none once `owner` is gone. An error calls `failed` and then fails the page;
// lines go to `lines` with the next page's cursor.
void fetch(QObject* owner, PagedListModel* rows, ZTUser* user, const QString& type, const QString& cursor, int& asked,
           std::function<void()> failed, std::function<void(const QStringList& lines, const QString& next)> lines);

// A logged time as a row shows it: local "yyyy-MM-dd HH:mm".
QString timeText(qint64 ms);

// Every SmartText row's text with CR LF after each. A row that was never on screen has no
// fixed content yet: its text comes with a layout of `layoutWidth`.
QString copyText(const PagedListModel* rows, int layoutWidth);

} // namespace LogPage
