#pragma once

// A list that pages by a server cursor. The rows are the pages' items and, while further
// pages exist, a page loader at the end (the data of the more row). A click on the more row
// asks for the next page; when it comes the loader stays in place as the divider that shows
// the number of the page below it. Each page is added as it comes, never merged into rows
// already shown.
//
//   auto* rows = new PagedListModel(popup);
//   rows->setFetch([rows](const QString& cursor) {       // empty cursor: the first page
//       JSONAPI::GETOrdered("get_tvletters", [rows](const QVariant& r, const QStringList& keys) {
//           rows->addPage(itemsOf(r, keys), r.toMap().value("next_cursor").toString());
//       }, vars(cursor), [rows] { rows->pageFailed(); });
//   });
//   rows->loadFirst();
//
// States: "loading" until the first page, then "normal" with rows or "empty" without; a
// failed first page gives "error". A failed later page puts its loader in "error", from
// which a click asks again. Items stay with whoever parents them (the popup, usually): a
// row taken out of the list remains valid for a view that still shows it.

#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QPointer>
#include <functional>

class PagedListModel;

// The more row's data: "normal" (a link), "loading" (asked, not come), "page" (the divider
// above page `page`), "error" (the page did not come; a click asks again).
class PageLoader : public QObject
{
    Q_OBJECT
    ZT_PROPERTY(QString, state, setState, QStringLiteral("normal"))
    ZT_PROPERTY(int, page, setPage, 0)

public:
    explicit PageLoader(PagedListModel* owner);
    // The more row's click: the next page, once.
    Q_INVOKABLE void load();

private:
    QPointer<PagedListModel> m_owner;
};

class PagedListModel : public ObjectListModel<QObject>
{
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(int loadPages READ loadPages NOTIFY loadPagesChanged)

public:
    using Fetch = std::function<void(const QString& cursor)>;

    explicit PagedListModel(QObject* parent = nullptr);

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // The first page; later calls do nothing.
    Q_INVOKABLE void loadFirst();
    // The page after the last one received; nothing while a page is on its way or none is left.
    Q_INVOKABLE void loadNext();
    // The answer to the request on its way: its items in the order shown, and the cursor of
    // the page after it (empty: the last page). Ignored when nothing was asked.
    void addPage(const QList<QObject*>& items, const QString& nextCursor);
    // The request on its way failed or its reply was refused.
    void pageFailed();

    QString state() const { return m_state; }
    int loadPages() const { return m_loadPages; }
    QString nextCursor() const { return m_nextCursor; }
    bool isLoading() const { return m_loading; }
    // The loader at the end while more pages exist.
    PageLoader* moreRow() const;
    // Takes an item out of the list (it stays alive); false when it is not listed.
    bool takeOut(QObject* item);

signals:
    void stateChanged();
    void loadPagesChanged();

private:
    void setState(const QString& s);
    void ask(const QString& cursor);

    Fetch m_fetch;
    QString m_state = QStringLiteral("loading");
    QString m_nextCursor;
    int m_loadPages = 0;
    bool m_started = false;
    bool m_loading = false;
};
