/*
 * Keeps the current address fragment and moves changes between the client and the installed page
 * bridge. setFragment sends inside changes out, receive takes outside ones in, and both stop at a
 * value equal to the stored one, so an echo ends here.
 */
#include "platform/bridge/browsermanager.h"
#include "platform/bridge/pagebridge.h"

BrowserManager* BrowserManager::instance()
{
    static BrowserManager* m = [] {
        auto* b = new BrowserManager;
        return b;
    }();
    return m;
}

void BrowserManager::init(const QString& defaultFragment)
{
    if (m_fragment.isEmpty() && !defaultFragment.isEmpty())
        m_fragment = defaultFragment;
    // The bridge has to be installed before the first init(), since later calls return here
    // without connecting.
    if (m_initialized)
        return;
    m_initialized = true;
    if (PageBridge* b = PageBridge::instance())
        connect(b, &PageBridge::fragmentReceived, this, &BrowserManager::receive, Qt::UniqueConnection);
}

void BrowserManager::setFragment(const QString& fragment)
{
    if (fragment == m_fragment)
        return;
    m_fragment = fragment;
    if (PageBridge* b = PageBridge::instance())
        b->reportFragment(fragment);
}

void BrowserManager::receive(const QString& fragment)
{
    QString f = fragment;
    if (f.startsWith(QLatin1Char('#')))
        f.remove(0, 1);
    if (f == m_fragment)
        return;
    m_fragment = f;
    emit changed(f);
}

void BrowserManager::reset()
{
    BrowserManager* m = instance();
    // This cuts the listeners of changed() only; the bridge's link into receive() stays, and
    // UniqueConnection keeps the next init() from doubling it.
    m->disconnect();
    m->m_fragment.clear();
    m->m_initialized = false;
}
