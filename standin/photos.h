#pragma once

#include <QByteArray>
#include <QString>

namespace standin {

// A portrait of a demo user, drawn from the id so each user keeps one face; PNG bytes.
QByteArray drawPortrait(const QString& seed, bool female, int size = 100);

} // namespace standin
