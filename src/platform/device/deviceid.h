#pragma once

#include <QString>

// The device's id: a random id kept in the application's private storage, made at the first
// use. The desktop store knows the device's purchases by it.
namespace DeviceId {
// dir: the private storage folder (made when missing). Empty when it cannot be kept.
QString get(const QString& dir);
} // namespace DeviceId
