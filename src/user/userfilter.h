#pragma once

// The user filter of every user list with a filter field, and the proxy that shows a list
// through it.
//
//   ObjectListModel<ZTUser> users;           // all users, in the order filled
//   UserFilterModel list;  list.setSourceModel(&users);
//   list.setFilterText(input.text);          // on every keystroke
//   list.userAt(row);                        // the user of a shown row
//
// A user is kept when its nick, lower-cased, contains the trimmed, lower-cased text, or when
// its platform id equals the text exactly as typed (untrimmed, case kept). A blank text keeps
// everyone. The proxy never sorts: the kept rows are in the source's order, and clearing
// the text shows the whole list in that order again. Rows inserted into or removed from the
// source while a filter is set are filtered as they come.

#include "user/ztuser.h"

#include <QSortFilterProxyModel>

namespace UserFilter {
// The term the nick test uses: trimmed and lower-cased.
QString termOf(const QString& text);
// Whether `user` is kept; `term` is termOf(text).
bool matches(const ZTUser* user, const QString& term, const QString& text);
inline bool matches(const ZTUser* user, const QString& text) { return matches(user, termOf(text), text); }
} // namespace UserFilter

class UserFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit UserFilterModel(QObject* parent = nullptr);

    QString filterText() const { return m_text; }
    void setFilterText(const QString& text);
    bool filtering() const { return !m_term.isEmpty(); }

    int count() const { return rowCount(); }
    Q_INVOKABLE ZTUser* userAt(int row) const;
    // What the list shows now, in order.
    QList<ZTUser*> shownUsers() const;

signals:
    void filterTextChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
    QString m_term;
};
