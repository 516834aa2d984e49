#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about letters. One method per server call,
// spelled as the server knows it, arguments in the server's order.
class LetterCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A new letter (its id): the sound, the count up at once, then the letter and its other
    // party fetched and the new-letter line added to the room shown. A letter that turns out
    // not to be to the own user (the own other client sent it) takes the count back.
    Q_INVOKABLE void onReceivedLetter(const QVariant& letterId);
};
