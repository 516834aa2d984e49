#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

// What the shared popups need of later subsystems: each hook has a harmless default and is
// replaced by its subsystem (or a test).
namespace ZTShared {
// The URL fragment ("shop" before a guest's log-in prompt).
extern std::function<void(const QString& fragment)> setFragment;
// The portal bridge's own log-in; false when it has none.
extern std::function<bool(const QString& text)> bridgeShowLogIn;
// Cameras the runtime lists.
extern std::function<int()> cameraCount;
// Adds a system line to the current chat room; false when there is no room.
extern std::function<bool(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)>
    addSystemMessage;
// Calls a method of the portal bridge by name with one text; false when there is no bridge
// or it has no such method. `result` takes a boolean answer.
bool callBridge(const char* method, const QString& arg, bool* result = nullptr);
void reset();
} // namespace ZTShared
