/*
 * Decides which users a filter text keeps and applies that to a list through a proxy model.
 * setFilterText stores the raw text and the normalised term, then has the rows tested again by
 * filterAcceptsRow, which hands both to UserFilter::matches.
 */
#include "user/userfilter.h"

#include "utils/objectlistmodel.h"

QString UserFilter::termOf(const QString& text) { return text.trimmed().toLower(); }

bool UserFilter::matches(const ZTUser* user, const QString& term, const QString& text)
{
    if (!user)
        return false;
    if (term.isEmpty())
        return true;
    if (user->nick().toLower().contains(term))
        return true;
    return user->zelvara_id() == text;
}

UserFilterModel::UserFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    // A nick change of a listed user must not move it out of the filter's view unseen.
    setDynamicSortFilter(true);
    // The count is simply rowCount(), so each way the rows can change has to announce it.
    const auto count = [this] { emit countChanged(); };
    connect(this, &QAbstractItemModel::rowsInserted, this, count);
    connect(this, &QAbstractItemModel::rowsRemoved, this, count);
    connect(this, &QAbstractItemModel::modelReset, this, count);
    connect(this, &QAbstractItemModel::layoutChanged, this, count);
}

void UserFilterModel::setFilterText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_term = UserFilter::termOf(text);
    // Both texts must be stored before this, as the row test reads them.
    invalidateRowsFilter();
    emit filterTextChanged();
}

ZTUser* UserFilterModel::userAt(int row) const
{
    const auto* source = qobject_cast<const ObjectListModelBase*>(sourceModel());
    if (!source || row < 0 || row >= rowCount())
        return nullptr;
    // The row counts shown rows only, so it is mapped to the source's row before the lookup.
    return qobject_cast<ZTUser*>(source->objectAt(mapToSource(index(row, 0)).row()));
}

QList<ZTUser*> UserFilterModel::shownUsers() const
{
    QList<ZTUser*> out;
    for (int row = 0; row < rowCount(); ++row)
        if (ZTUser* u = userAt(row))
            out.append(u);
    return out;
}

bool UserFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_term.isEmpty())
        return true;
    const auto* source = qobject_cast<const ObjectListModelBase*>(sourceModel());
    // Only top-level rows of an object list can be matched to a user.
    if (!source || sourceParent.isValid())
        return false;
    return UserFilter::matches(qobject_cast<const ZTUser*>(source->objectAt(sourceRow)), m_term, m_text);
}
