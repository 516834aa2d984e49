#include "layout/chat/chatreplacer.h"

ChatReplacer::ChatReplacer(QObject* parent)
    : QObject(parent)
{}

QString ChatReplacer::replace(const QString& text) const { return text; }
