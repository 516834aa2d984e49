/*
 * Requests a list page by page and appends each answer to the rows. One flag marks a request on
 * its way: ask sets it, addPage or pageFailed clears it, and an answer that finds it clear is
 * dropped. An unfinished loader in the last row stands for the next request and shows its state.
 */
#include "ui/pagedlistmodel.h"

PageLoader::PageLoader(PagedListModel* owner)
    : QObject(owner)
    , m_owner(owner)
{}

void PageLoader::load()
{
    if (m_owner && m_owner->moreRow() == this)
        m_owner->loadNext();
}

PagedListModel::PagedListModel(QObject* parent)
    : ObjectListModel<QObject>(NotOwned, parent)
{}

void PagedListModel::loadFirst()
{
    if (m_started)
        return;
    m_started = true;
    ask(QString());
}

void PagedListModel::loadNext()
{
    PageLoader* more = moreRow();
    if (m_loading || !more)
        return;
    more->setState(QStringLiteral("loading"));
    ask(m_nextCursor);
}

void PagedListModel::ask(const QString& cursor)
{
    // Set before the fetch, which may answer at once; addPage would drop an answer that found the
    // flag clear.
    m_loading = true;
    if (m_fetch)
        m_fetch(cursor);
    else
        pageFailed();
}

void PagedListModel::addPage(const QList<QObject*>& items, const QString& nextCursor)
{
    if (!m_loading)
        return;
    m_loading = false;
    ++m_loadPages;
    emit loadPagesChanged();
    // The old loader must become a divider before the new one is appended, as moreRow looks only
    // at the last row. The second page's loader shows 2.
    if (PageLoader* clicked = moreRow()) {
        clicked->setPage(m_loadPages);
        clicked->setState(QStringLiteral("page"));
    }
    m_nextCursor = nextCursor;
    QList<QObject*> rows = items;
    if (!m_nextCursor.isEmpty())
        rows.append(new PageLoader(this));
    append(rows);
    setState(count() > 0 ? QStringLiteral("normal") : QStringLiteral("empty"));
}

void PagedListModel::pageFailed()
{
    if (!m_loading)
        return;
    m_loading = false;
    if (PageLoader* more = moreRow())
        more->setState(QStringLiteral("error"));
    else
        setState(QStringLiteral("error"));
}

PageLoader* PagedListModel::moreRow() const
{
    auto* loader = qobject_cast<PageLoader*>(last());
    return loader && loader->state() != QLatin1String("page") ? loader : nullptr;
}

bool PagedListModel::takeOut(QObject* item)
{
    if (qobject_cast<PageLoader*>(item))
        return false;
    return takeAt(indexOf(item)) != nullptr;
}

void PagedListModel::setState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}
