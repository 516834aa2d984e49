#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace rtmp {

// Calls the Q_INVOKABLE method `name` of target with AMF arguments. Only methods declared
// with Q_INVOKABLE in the target's own classes count (not slots, not QObject's), so a peer
// cannot reach deleteLater and the like. Parameters: QVariant (missing arguments are invalid
// QVariants), one QVariantList taking every argument, or types the arguments convert to.
bool invokeByName(QObject* target, const QString& name, const QVariantList& args, QVariant* result, QString* error);

} // namespace rtmp
