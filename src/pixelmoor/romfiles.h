#pragma once

#include "app/layout/popup/ztpopup.h"
#include "utils/property.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class CorePlayerBase;
class GameData;

// ROM files and the start of a console game: what a file's name says, what its bytes must be,
// and the publish that starts the broadcast.
namespace RomFiles {

// The seven system keys, as the file chooser offers them.
const QStringList& systemKeys();
// A key as a name or a stream gives it, lower-cased; empty unless it is one of the seven.
QString systemKey(const QString& raw);

struct RomName
{
    QString key; // empty: not a ROM of a known system
    QString region; // "e", "u" or "j"
    QString title;
};
// From a file name without folder: the key from after the last ".", the first of "(e)",
// "(u)", "(j)" found in the lower-cased name (else "u"), the rest with "_" as blanks.
RomName parseName(const QString& fileName);

constexpr qint64 MAX_ROM_BYTES = 16 * 1024 * 1024 - 1; // one message to the chat server
// Why the bytes cannot be a ROM of `key` (empty, too large, not a NES image), empty when they
// may be handed to the core host.
QString checkRom(const QByteArray& rom, const QString& key);

// A proposed file name: the title without folder separators or control characters.
QString saveName(const QString& title, const QString& extension);

constexpr qint64 START_TIMEOUT_MS = 30000;
constexpr qint64 UPLOAD_TIMEOUT_MS = 60000;
// Sends "publishNesGame" for the own user; `done` runs once, with true when the server
// answered, false when the call failed or no answer came in 30 s. The loaded-ROM buffer and
// the remembered file name are set now (`fileName` empty for a catalogue game) and cleared
// again when the start fails, so a later box never takes an old ROM.
void publish(const QByteArray& rom, const QString& key, const QString& region, const QString& title,
             const QString& fileName, QObject* context, std::function<void(bool answered)> done);

} // namespace RomFiles

// The file popup: a ROM file chosen from disk (the view's file dialog hands its file to
// fileChosen), or the outside ROM page.
class PopUpNesLoadRom : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpNesLoadRom.qml")
    Q_PROPERTY(QString romPage READ romPage CONSTANT)
    ZT_PROPERTY(QString, errorText, setErrorText)
public:
    explicit PopUpNesLoadRom(QObject* parent = nullptr);
    // The ROM bytes handed to the user's own next game box, taken once.
    static QByteArray& LOADED_NES_ROM();
    QString romPage() const;
    // A file the dialog gave: read, checked, and on to the title popup; a file that cannot
    // be read or played leaves this popup up with the reason.
    Q_INVOKABLE void fileChosen(const QUrl& file);
    Q_INVOKABLE void openRomPage();
};

// The title popup: the proposed title, then the start.
class PopUpStartNesGame : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpStartNesGame.qml")
    ZT_PROPERTY(QString, gameTitle, setGameTitle)
    ZT_PROPERTY(QString, gameType, setGameType)
    ZT_PROPERTY(QString, gameRegion, setGameRegion, QStringLiteral("u"))
    ZT_PROPERTY(QString, viewState, setViewState, QStringLiteral("normal"))
public:
    explicit PopUpStartNesGame(QObject* parent = nullptr);
    QByteArray rom;
    QString fileName;
    Q_INVOKABLE void start(const QString& title);
};

// The game's settings: the state and the ROM to files, a state file into the game.
class PopUpNesGameSetting : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Pixelmoor/PopUpNesGameSetting.qml")
    ZT_PROPERTY(bool, isAllowLoad, setIsAllowLoad, false)
    Q_PROPERTY(QString stateFileName READ stateFileName CONSTANT)
    Q_PROPERTY(QString romFileName READ romFileName CONSTANT)
public:
    PopUpNesGameSetting(CorePlayerBase* emulator, GameData* game, QObject* parent = nullptr);
    QString stateFileName() const;
    QString romFileName() const;
    // The save dialogs' and the open dialog's files.
    Q_INVOKABLE bool saveState(const QUrl& file);
    Q_INVOKABLE bool saveRom(const QUrl& file);
    Q_INVOKABLE bool loadState(const QUrl& file);

private:
    QPointer<CorePlayerBase> m_emulator;
    QPointer<GameData> m_game;
};

class Broadcast;
namespace RomFiles {
// The upload of a game started from a file to the shared catalogue, for the statistics of its
// broadcast: "get_upload_game_url" now; the answer, once the popup closes, posts the ROM, its
// preview and its data there (only to the cloud API's host or a listed upload host), then
// forgets the file name. Empty for a game that did not come from a file.
std::function<void()> localGameUpload(Broadcast* b);
} // namespace RomFiles
