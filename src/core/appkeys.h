#pragma once

#include <QObject>

class QKeyEvent;

// The key-down and key-up events of the whole application, as the stage hands them to
// whoever listens (the console-game players). The application object feeds it from its event
// filter; a held key's auto-repeat is not a new key-down, so listeners see one down and one up
// per press.
class AppKeys : public QObject
{
    Q_OBJECT
public:
    static AppKeys* instance();

    // A key event of one of the application's windows; false for events it does not take.
    bool feed(const QKeyEvent* event);
    void press(int key) { emit keyDown(key); }
    void release(int key) { emit keyUp(key); }

signals:
    void keyDown(int key);
    void keyUp(int key);

private:
    using QObject::QObject;
};
