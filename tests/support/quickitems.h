#pragma once

// Items of a Qt Quick scene by object name, through the visual tree (the items a Loader or a
// Repeater makes are not QObject children of their parents).

#include <QList>
#include <QQuickItem>
#include <QString>

namespace zt::test {

// Every item below root (root too) whose object name is `name`, or starts with it when
// `prefix` is set.
inline QList<QQuickItem*> findItems(QQuickItem* root, const QString& name, bool prefix = false)
{
    QList<QQuickItem*> out;
    if (prefix ? root->objectName().startsWith(name) : root->objectName() == name)
        out << root;
    for (QQuickItem* c : root->childItems())
        out << findItems(c, name, prefix);
    return out;
}

} // namespace zt::test
