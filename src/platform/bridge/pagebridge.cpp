/*
 * Holds the pointer to the one installed bridge and the table of named callbacks that a subclass
 * runs through dispatch when its peer asks.
 */
#include "platform/bridge/pagebridge.h"

namespace {
QPointer<PageBridge> g_bridge;
}

PageBridge::PageBridge(QObject* parent)
    : QObject(parent)
{}

PageBridge::~PageBridge()
{
    // Destroying a bridge that is not the installed one leaves the installed one in place.
    if (g_bridge == this)
        g_bridge = nullptr;
}

void PageBridge::addCallback(const QString& name, Callback callback)
{
    // A replaced callback keeps its first position in the order and is not listed twice.
    if (!m_callbacks.contains(name))
        m_order.append(name);
    m_callbacks.insert(name, std::move(callback));
}

bool PageBridge::dispatch(const QString& name, const QVariant& argument, QVariant* result)
{
    const auto it = m_callbacks.constFind(name);
    // A name registered with an empty function counts as unknown.
    if (it == m_callbacks.constEnd() || !*it)
        return false;
    const Callback cb = *it; // the callback may replace itself
    const QVariant r = cb(argument);
    if (result)
        *result = r;
    return true;
}

PageBridge* PageBridge::instance() { return g_bridge; }
void PageBridge::setInstance(PageBridge* bridge) { g_bridge = bridge; }
bool PageBridge::available() { return g_bridge && g_bridge->isAvailable(); }
