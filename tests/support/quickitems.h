#pragma once

// Items of a Qt Quick scene found by object name through the visual tree (the items that
// Loaders and Repeaters make are not QObject children of the view).

#include <QList>
#include <QQuickItem>
#include <QString>

namespace zt::test {

inline QList<QQuickItem*> findItems(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> out;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem* c : root->childItems())
        out << findItems(c, name);
    return out;
}

} // namespace zt::test
