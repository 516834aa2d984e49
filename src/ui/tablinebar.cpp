/*
 * Keeps the selected and hovered tab of a tab bar, and a table of such states by name, so that
 * bars asking for the same name get the same object. The shared states have no parent and live
 * until resetShared() deletes them.
 */
#include "ui/tablinebar.h"

#include "core/staticreset.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<QString, QPointer<TabLineState>>& sharedStates()
{
    static QHash<QString, QPointer<TabLineState>> s;
    return s;
}
} // namespace

TabLineState::TabLineState(QObject* parent)
    : QObject(parent)
{}

void TabLineState::setSelected(const QString& id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    emit selectedChanged();
}

void TabLineState::setOver(const QString& id)
{
    if (m_over == id)
        return;
    m_over = id;
    emit overChanged();
}

QString TabLineState::getStyleName(bool selected)
{
    return selected ? QStringLiteral("tabSelected") : QStringLiteral("tab");
}

TabLineState* TabLineState::shared(const QString& name, const QString& initial)
{
    // Indexing adds a null entry for a new name. The initial tab counts only when the state is
    // made here; later calls get the state with its present selection.
    QPointer<TabLineState>& s = sharedStates()[name];
    if (!s) {
        s = new TabLineState();
        s->setSelected(initial);
    }
    return s;
}

void TabLineState::resetShared()
{
    for (const QPointer<TabLineState>& s : std::as_const(sharedStates()))
        delete s.data();
    sharedStates().clear();
}

ZT_STATIC_RESET(TabLineState::resetShared)
