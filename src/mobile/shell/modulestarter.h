#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QQuickItem;

// Starts a module's bytes inside this process: the module's stage goes into the host slot.
class ModuleStarter
{
public:
    virtual ~ModuleStarter() = default;
    // False with a reason when the start is refused or the module's load fails.
    virtual bool start(const QByteArray& module, const QStringList& launchArgs, QQuickItem* slot, QString* error) = 0;
};

// The module is a shared library (zt-main). Its checked bytes go into a sealed anonymous file,
// so what is loaded is what was checked, and its entry zt_module_start runs on this event loop.
// A loaded module is never unloaded: it registered QML types that outlive any unload.
class LibraryModuleStarter : public ModuleStarter
{
public:
    bool start(const QByteArray& module, const QStringList& launchArgs, QQuickItem* slot, QString* error) override;
};
