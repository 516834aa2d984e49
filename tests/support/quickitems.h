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

// The first item of that name below root (root too); null when there is none.
inline QQuickItem* firstItem(QQuickItem* root, const QString& name) { return findItems(root, name).value(0); }

// The words an item shows: a button's label, else its text; empty for no item.
inline QString labelOrText(QQuickItem* i)
{
    return i ? i->property(i->property("label").isValid() ? "label" : "text").toString() : QString();
}

// The item's text (or another property) as a string, "<none>" for no item, so that a failed
// comparison names the miss.
inline QString itemText(QQuickItem* i, const char* property = "text")
{
    return i ? i->property(property).toString() : QStringLiteral("<none>");
}

// Whether every picture of that name below root has loaded (Image.Ready); *count is how many
// there are. With `shownOnly`, hidden ones are passed over.
inline bool picturesReady(QQuickItem* root, const QString& name, int* count, bool shownOnly)
{
    *count = 0;
    bool ok = true;
    for (QQuickItem* i : findItems(root, name)) {
        if (shownOnly && !i->isVisible())
            continue;
        ++*count;
        ok = ok && i->property("status").toInt() == 1;
    }
    return ok;
}

} // namespace zt::test
