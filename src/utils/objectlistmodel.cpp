/*
 * Turns the properties of listed QObjects into model roles and their notify signals into changes
 * of single rows. The constructor derives the role and signal tables from the item type's
 * meta-object; data() and onItemNotify() read them back. The subclass stores the rows and pairs
 * each with watch() on entry and unwatch() on leaving, so the watched set must match the rows
 * whenever a change is complete.
 */
#include "utils/objectlistmodel.h"

#include "utils/holds.h"

#include <QMetaProperty>

ObjectListModelBase::ObjectListModelBase(const QMetaObject* itemType, Ownership ownership, QObject* parent)
    : QAbstractListModel(parent)
    , m_itemType(itemType)
    , m_ownership(ownership)
{
    m_roleNames.insert(ObjectRole, QByteArrayLiteral("object"));
    m_roleNames.insert(ModelDataRole, QByteArrayLiteral("modelData"));
    // objectName is QObject's, not the item's: every item would carry it.
    const int first = QObject::staticMetaObject.propertyCount();
    for (int i = first; i < itemType->propertyCount(); ++i) {
        const QMetaProperty p = itemType->property(i);
        const QByteArray name = p.name();
        if (!p.isReadable() || name == "object" || name == "modelData")
            continue;
        // Skipped properties use up no role: with a readable, b unreadable and c readable, a gets
        // FirstPropertyRole and c FirstPropertyRole + 1. m_propertyIndex leads back to the real
        // property index.
        const int role = FirstPropertyRole + int(m_propertyIndex.size());
        m_propertyIndex.append(i);
        m_roleNames.insert(role, name);
        if (!p.hasNotifySignal())
            continue;
        const QMetaMethod signal = p.notifySignal();
        // Properties may share a notify signal; it is connected once and reports all their roles
        // together.
        QList<int>& roles = m_rolesBySignal[signal.methodIndex()];
        if (roles.isEmpty())
            m_notifySignals.append(signal);
        roles.append(role);
    }
    // One place keeps `count` in step with every kind of row change.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &ObjectListModelBase::noteCount);
    connect(this, &QAbstractItemModel::modelReset, this, &ObjectListModelBase::noteCount);
}

void ObjectListModelBase::setCap(int cap)
{
    // A negative cap becomes 0, which means no limit.
    cap = qMax(0, cap);
    if (m_cap == cap)
        return;
    m_cap = cap;
    emit capChanged();
    trimFront(excessRows());
}

int ObjectListModelBase::indexOfObject(const QObject* item) const
{
    // The set rejects unlisted items without a scan of the rows.
    if (!item || !m_watched.contains(item))
        return -1;
    const int n = size();
    for (int row = 0; row < n; ++row) {
        if (objectAt(row) == item)
            return row;
    }
    return -1;
}

int ObjectListModelBase::roleForProperty(const QByteArray& name) const
{
    for (auto it = m_roleNames.cbegin(); it != m_roleNames.cend(); ++it) {
        if (it.key() >= FirstPropertyRole && it.value() == name)
            return it.key();
    }
    return -1;
}

int ObjectListModelBase::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

QVariant ObjectListModelBase::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    QObject* item = objectAt(index.row());
    if (!item)
        return {};
    if (role == ObjectRole || role == ModelDataRole)
        return QVariant::fromValue(item);
    const int i = role - FirstPropertyRole;
    if (i < 0 || i >= m_propertyIndex.size())
        return {};
    return m_itemType->property(m_propertyIndex.at(i)).read(item);
}

QHash<int, QByteArray> ObjectListModelBase::roleNames() const { return m_roleNames; }

bool ObjectListModelBase::watch(QObject* item)
{
    if (!item || m_watched.contains(item))
        return false;
    m_watched.insert(item);
    // The signals are known only at run time, so the connection goes through QMetaMethod, and
    // onItemNotify() must remain a slot to be found by name.
    static const QMetaMethod onNotify = staticMetaObject.method(staticMetaObject.indexOfSlot("onItemNotify()"));
    for (const QMetaMethod& signal : std::as_const(m_notifySignals))
        connect(item, signal, this, onNotify);
    connect(item, &QObject::destroyed, this, &ObjectListModelBase::onItemDestroyed);
    // A registry's record stays while a list shows it.
    if (m_ownership == NotOwned)
        Holds::acquire(item);
    return true;
}

void ObjectListModelBase::unwatch(QObject* item)
{
    // Releasing only after a successful removal keeps each hold matched by one release.
    if (!item || !m_watched.remove(item))
        return;
    disconnect(item, nullptr, this, nullptr);
    if (m_ownership == NotOwned)
        Holds::release(item);
}

void ObjectListModelBase::dispose(QObject* item) const
{
    // Deletion waits for the event loop, so an item dropped while it emits a signal outlives that
    // emission.
    if (item && m_ownership == OwnsItems)
        item->deleteLater();
}

void ObjectListModelBase::onItemNotify()
{
    QObject* item = sender();
    const int row = indexOfObject(item);
    if (row < 0)
        return;
    // The signal's index selects the roles, since every notify signal arrives at this one slot.
    const QList<int> roles = m_rolesBySignal.value(senderSignalIndex());
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

void ObjectListModelBase::onItemDestroyed(QObject* item)
{
    // No hold is released here, because the hold table clears its entry on the same destroyed
    // signal.
    if (!m_watched.remove(item))
        return;
    dropDestroyed(item);
}

void ObjectListModelBase::noteCount()
{
    // Compares sizes, so a reset to equally many rows stays silent. An append at a cap of 3 goes
    // to 4 and back, and emits twice.
    const int n = size();
    if (n == m_lastCount)
        return;
    m_lastCount = n;
    emit countChanged();
}
