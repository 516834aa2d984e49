#pragma once

// A list of QObjects as a Qt item model, so that a QML view shows it and follows every change
// row by row. Every list the client shows is one of these.
//
//   ObjectListModel<ZTChatMessage> lines(ObjectListModelBase::OwnsItems);
//   lines.append(message);                   // rowsInserted(n, n)
//   lines.insert(0, other);                  // rowsInserted(0, 0)
//   lines.removeAt(3);  lines.removeOne(m);   // rowsRemoved; an owned item is deleted later
//   ZTChatMessage* kept = lines.takeAt(0);    // rowsRemoved; the caller owns it now
//   lines.replace(1, edited);  lines.move(0, 2);
//   lines.setCap(1000);                      // appends beyond 1000 cut the oldest rows
//   lines.trimFront(20);                     // the owner cuts the 20 oldest rows itself
//   lines.assign(history);  lines.clear();   // whole-list changes: a model reset
//   lines.at(2); lines.indexOf(m); lines.list(); lines.count();
//
//   ListView { model: room.messages; delegate: Text { text: model.text; textFormat: Text.PlainText } }
//
// Roles: "object" and "modelData" give the item itself; then one role per readable property
// of T's static meta-object, named after the property (QObject's own objectName excluded, and a
// property named like a fixed role is left out). roleForProperty() gives a property's role.
//
// Signals: appends and inserts emit rowsInserted, removals (also the trims of the cap and of
// trimFront) rowsRemoved for exactly their rows, move rowsMoved, replace dataChanged for its
// row with every role. When an item emits the NOTIFY signal of an exposed property, the model
// emits dataChanged for that item's row only, with the roles of the properties that signal
// notifies. Only assign, clear and takeAll reset the model; nothing that adds a row does.
//
// Ownership: the model does not own its items unless constructed with OwnsItems. An owning
// model deletes (deleteLater) each item it drops: removeAt, removeOne, replace (the old item),
// clear, assign (the items not kept), the cap and trimFront, and all of them when it is
// destroyed; takeAt and takeAll hand an item back without deleting it, the caller owns it then.
// The model never changes an item's parent. An item deleted elsewhere leaves its row at once
// (rowsRemoved), owned or not. A model that does not own its items holds them while they are
// listed (utils/holds.h), so a registry that drops one of them keeps it alive meanwhile.
//
// An item appears at most once: adding a null item or one already in the list does nothing
// and returns false. Rows out of range are ignored (removals, moves and replacements return
// false or nullptr). The model is flat: children of a valid parent index never exist.
//
// ObjectListModel<T> is complete as it stands; a subclass overrides nothing. A subclass that
// needs roles of its own overrides roleNames() and data() and passes every other role on.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QSet>
#include <utility>

class ObjectListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int cap READ cap WRITE setCap NOTIFY capChanged)
public:
    enum Ownership {
        NotOwned, // items belong to someone else (a registry); the model only lists them
        OwnsItems, // the model deletes the items it drops and those left when it is destroyed
    };
    Q_ENUM(Ownership)

    enum Role {
        ObjectRole = Qt::UserRole + 1, // "object": the item (QObject*)
        ModelDataRole, // "modelData": the item again, for delegates written for lists of objects
        FirstPropertyRole = Qt::UserRole + 16, // "<property>": FirstPropertyRole + the property's place among T's own properties
    };
    Q_ENUM(Role)

    int count() const { return rowCount(); }
    Ownership ownership() const { return m_ownership; }

    // 0: no cap. With a cap, every append or insert that leaves more rows than the cap removes
    // the oldest rows (the front) down to the cap, as one row removal. Setting a cap below the
    // current count trims at once.
    int cap() const { return m_cap; }
    void setCap(int cap);

    // Removes the n oldest rows (the front) as one row removal; n beyond the count removes all.
    virtual void trimFront(int n) = 0;

    // The item of a row, for QML and code that does not know T; nullptr outside the rows.
    Q_INVOKABLE virtual QObject* objectAt(int row) const = 0;
    Q_INVOKABLE int indexOfObject(const QObject* item) const;

    // The role of a property of T by name; -1 when it has none.
    int roleForProperty(const QByteArray& name) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void capChanged();

protected:
    ObjectListModelBase(const QMetaObject* itemType, Ownership ownership, QObject* parent);

    virtual int size() const = 0;
    // An item deleted elsewhere: the subclass removes its row without touching it.
    virtual void dropDestroyed(QObject* item) = 0;

    // Starts following an item: its notify signals and its destruction. False for null or
    // an item already listed.
    bool watch(QObject* item);
    void unwatch(QObject* item);
    bool isWatched(const QObject* item) const { return m_watched.contains(item); }
    // The item leaves the model for good: deleted later when the model owns it.
    void dispose(QObject* item) const;
    // Rows beyond the cap after an insertion.
    int excessRows() const { return m_cap > 0 && size() > m_cap ? size() - m_cap : 0; }

private slots:
    void onItemNotify();
    void onItemDestroyed(QObject* item);

private:
    void noteCount();

    const QMetaObject* m_itemType;
    Ownership m_ownership;
    int m_cap = 0;
    int m_lastCount = 0;
    QList<int> m_propertyIndex; // by role - FirstPropertyRole
    QHash<int, QByteArray> m_roleNames;
    QList<QMetaMethod> m_notifySignals; // each distinct notify signal once
    QHash<int, QList<int>> m_rolesBySignal; // signal method index -> roles it notifies
    QSet<const QObject*> m_watched;
};

template<class T>
class ObjectListModel : public ObjectListModelBase
{
public:
    explicit ObjectListModel(Ownership ownership = NotOwned, QObject* parent = nullptr)
        : ObjectListModelBase(&T::staticMetaObject, ownership, parent)
    {}
    explicit ObjectListModel(QObject* parent)
        : ObjectListModel(NotOwned, parent)
    {}
    ~ObjectListModel() override
    {
        for (T* item : std::as_const(m_items)) {
            unwatch(item);
            if (ownership() == OwnsItems)
                delete item;
        }
    }

    const QList<T*>& list() const { return m_items; }
    T* at(int row) const { return row >= 0 && row < m_items.size() ? m_items.at(row) : nullptr; }
    int indexOf(const T* item) const { return m_items.indexOf(const_cast<T*>(item)); }
    bool contains(const T* item) const { return isWatched(item); }
    bool isEmpty() const { return m_items.isEmpty(); }
    T* first() const { return at(0); }
    T* last() const { return at(m_items.size() - 1); }

    bool append(T* item) { return insert(m_items.size(), item); }

    // Appends many items as one row insertion (null and listed items are skipped).
    int append(const QList<T*>& items)
    {
        QList<T*> fresh;
        QSet<const T*> seen;
        for (T* item : items) {
            if (item && !isWatched(item) && !seen.contains(item)) {
                seen.insert(item);
                fresh.append(item);
            }
        }
        if (fresh.isEmpty())
            return 0;
        const int first = m_items.size();
        beginInsertRows({}, first, first + fresh.size() - 1);
        for (T* item : std::as_const(fresh)) {
            watch(item);
            m_items.append(item);
        }
        endInsertRows();
        trimFront(excessRows());
        return fresh.size();
    }

    // Inserts before `row` (the count appends); a row out of range is clamped.
    bool insert(int row, T* item)
    {
        if (!item || isWatched(item))
            return false;
        row = qBound(0, row, int(m_items.size()));
        beginInsertRows({}, row, row);
        watch(item);
        m_items.insert(row, item);
        endInsertRows();
        trimFront(excessRows());
        return true;
    }

    // The row leaves; the item goes back to the caller, who owns it now.
    T* takeAt(int row)
    {
        if (row < 0 || row >= m_items.size())
            return nullptr;
        beginRemoveRows({}, row, row);
        T* item = m_items.takeAt(row);
        unwatch(item);
        endRemoveRows();
        return item;
    }

    bool removeAt(int row)
    {
        T* item = takeAt(row);
        dispose(item);
        return item != nullptr;
    }

    bool removeOne(T* item) { return removeAt(indexOf(item)); }

    // Puts `item` in the row's place: one dataChanged for the row with every role.
    bool replace(int row, T* item)
    {
        if (row < 0 || row >= m_items.size() || !item || (isWatched(item) && m_items.at(row) != item))
            return false;
        T* old = m_items.at(row);
        if (old != item) {
            unwatch(old);
            watch(item);
            m_items[row] = item;
            dispose(old);
        }
        emit dataChanged(index(row), index(row));
        return true;
    }

    // Moves the item of row `from` so that it ends up at row `to`.
    bool move(int from, int to)
    {
        const int n = m_items.size();
        if (from < 0 || from >= n || to < 0 || to >= n)
            return false;
        if (from == to)
            return true;
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items.move(from, to);
        endMoveRows();
        return true;
    }

    void trimFront(int n) override
    {
        n = qMin(n, int(m_items.size()));
        if (n <= 0)
            return;
        beginRemoveRows({}, 0, n - 1);
        const QList<T*> gone = m_items.mid(0, n);
        m_items.remove(0, n);
        for (T* item : gone)
            unwatch(item);
        endRemoveRows();
        for (T* item : gone)
            dispose(item);
    }

    // Replaces the whole list (a model reset); the cap applies to the new list.
    void assign(const QList<T*>& items)
    {
        beginResetModel();
        QList<T*> dropped = std::exchange(m_items, {});
        for (T* item : std::as_const(dropped))
            unwatch(item);
        for (T* item : items) {
            if (item && !isWatched(item)) {
                watch(item);
                m_items.append(item);
            }
        }
        const int excess = excessRows();
        for (int i = 0; i < excess; ++i) {
            unwatch(m_items.at(i));
            dropped.append(m_items.at(i));
        }
        m_items.remove(0, excess);
        endResetModel();
        QSet<const T*> done;
        for (T* item : std::as_const(dropped)) {
            if (!isWatched(item) && !done.contains(item)) {
                done.insert(item);
                dispose(item);
            }
        }
    }

    void clear() { assign({}); }

    // Empties the list (a model reset) and hands every item back to the caller.
    QList<T*> takeAll()
    {
        beginResetModel();
        const QList<T*> old = std::exchange(m_items, {});
        for (T* item : old)
            unwatch(item);
        endResetModel();
        return old;
    }

    QObject* objectAt(int row) const override { return at(row); }

protected:
    int size() const override { return m_items.size(); }

    void dropDestroyed(QObject* item) override
    {
        for (int row = 0; row < m_items.size(); ++row) {
            if (static_cast<QObject*>(m_items.at(row)) == item) {
                beginRemoveRows({}, row, row);
                m_items.removeAt(row);
                endRemoveRows();
                return;
            }
        }
    }

private:
    QList<T*> m_items;
};
