#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The address fragment mirrors what is open (a room, a popup, a page of the main layout),
// and a fragment the host hands over opens what it names. Also reads the message log page
// by page with requests the chat server signs.
class DeepLinks
{
public:
    // lines, the next page's cursor (empty: none), and an error text when the page failed.
    using LogHandler = std::function<void(const QStringList& lines, const QString& cursor, const QString& error)>;

    // At every log-in: takes the browser manager and listens to its changes (once).
    static void InitBrowserManager();
    static bool isStarted();
    static void parseURL();
    static void playID(const QString& id);
    static void updateURL();
    static void setFragment(const QString& text);
    static QString fragment();

    static void getLog(const QString& id, const QString& type, LogHandler handler, const QString& cursor = {});

    // Ids a deep link may name.
    static bool isUserId(const QString& id);
    static bool isRoomId(const QString& id);

    static void reset(); // tests
};
