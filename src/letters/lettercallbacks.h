#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about letters. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class LetterCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void onReceivedLetter(const QVariant&) {}
};
