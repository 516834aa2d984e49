#pragma once

#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayboxes.h"
#include "pixelmoor/gamedata.h"
#include "pixelmoor/nesgamepopups.h"
#include "pixelmoor/netplaystep.h"
#include "utils/property.h"

#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class CorePlayerNetwork;

// The sound toggle's shared choice: the last mute of any game box, for the run only.
struct NesGameSound
{
    static bool MUTED;
};

// The room box of a console-game broadcast: gets the ROM (the owner's handed bytes once, else
// "getRomNesGame") and the checked core, runs the player and the netplay of the local role
// once a frame, and offers the seats, the sound, the settings and the close button.
//
// States: "loading" (ROM or core on their way, or the game cannot run: `errorText` says why),
// "gameLoading" (a receiver waits for its first state; `loadTxt` is "sync",
// "p2p_not_available" or "sync_via_server"), "my" (the owner's box) and "other".
//
// The frame clock steps the game; a re-layout only places the picture and checks the state,
// so resizing never runs the game faster.
class DisplayBoxNesGame : public DisplayBox
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("boxes come from the box container")
    Q_PROPERTY(media::VideoFrameSource* frames READ frames NOTIFY emulatorChanged)
    Q_PROPERTY(bool hasEmulator READ hasEmulator NOTIFY emulatorChanged)
    Q_PROPERTY(bool isOwn READ isOwn NOTIFY broadcastChanged)
    Q_PROPERTY(QString mySeat READ mySeat NOTIFY seatsChanged)
    Q_PROPERTY(bool firstFree READ firstFree NOTIFY seatsChanged)
    Q_PROPERTY(bool secondFree READ secondFree NOTIFY seatsChanged)
    Q_PROPERTY(NesGamePlayerNick* userNickFirst READ userNickFirst CONSTANT)
    Q_PROPERTY(NesGamePlayerNick* userNickSecond READ userNickSecond CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY broadcastChanged)
    ZT_PROPERTY(QRectF, picture, setPicture)
    ZT_PROPERTY(QString, loadTxt, setLoadTxt)
    ZT_PROPERTY(QString, errorText, setErrorText)
    ZT_PROPERTY(bool, gameBarVisible, setGameBarVisible, true)
    ZT_PROPERTY(bool, mute, setMute, false)
    ZT_PROPERTY(bool, focused, setFocused, false)

public:
    static inline const QString LOADING = QStringLiteral("loading");
    static inline const QString GAME_LOADING = QStringLiteral("gameLoading");
    static inline const QString MY = QStringLiteral("my");
    static inline const QString OTHER = QStringLiteral("other");
    static constexpr int FIRST_PREVIEW_FRAMES = 800;
    static constexpr int PREVIEW_FRAMES = 1000;

    explicit DisplayBoxNesGame(QObject* parent = nullptr);
    ~DisplayBoxNesGame() override;

    QUrl view() const override;
    void remove() override;
    Q_INVOKABLE void onCloseClick() override;
    // The container's call after a layout: the picture and the state, no step.
    void onEnterFrame() override;
    // One application frame: the picture, the netplay step, the owner's preview, the state.
    void frameStep();
    Q_INVOKABLE void checkState();

    Q_INVOKABLE void takeGamepad();
    Q_INVOKABLE void removePlayer();
    Q_INVOKABLE void onChangeVolume(bool muted);
    Q_INVOKABLE void openSettings();
    // A click on the box: the focus, and the broadcast becomes the room's current one.
    Q_INVOKABLE void clicked();
    Q_INVOKABLE void nickClicked(bool first);
    // The player's first keys: the box takes the focus unless text is typed in the chat.
    void takeKeys();
    Q_INVOKABLE void focusIn();
    Q_INVOKABLE void focusOut();

    media::VideoFrameSource* frames() const;
    bool hasEmulator() const { return m_player != nullptr; }
    CorePlayerNetwork* emulator() const { return m_player; }
    GameData* game() const { return m_game; }
    NesGameNetplay* netplay() const { return m_netplay; }
    bool isOwn() const;
    QString mySeat() const;
    bool firstFree() const;
    bool secondFree() const;
    QString title() const;
    NesGamePlayerNick* userNickFirst() const { return m_nickFirst; }
    NesGamePlayerNick* userNickSecond() const { return m_nickSecond; }
    int frameCounterForScreen() const { return m_frameCounterForScreen; }
    bool isRemoved() const { return m_removed; }

    // The ROM as handed to the box (tests; the set-up's own path once the ROM is in hand).
    void romArrived(const QByteArray& rom);
    void coreArrived(const QByteArray& core, const QString& error);

signals:
    void emulatorChanged();
    void seatsChanged();
    // One frame was run with this word (the game's own clients and tests listen).
    void ticked(quint32 word);
    // The box asks its view for the keyboard focus.
    void focusWanted();
    // The box lost the focus while on the stage: its view takes it back when nothing holds it.
    void focusBackAsked();

private:
    void initialize();
    void place();
    QString me() const;
    void setUp(const QByteArray& core);
    void askFocusBack();

    QPointer<CorePlayerNetwork> m_player;
    GameData* m_game = nullptr;
    NesGameNetplay* m_netplay = nullptr;
    NesGamePlayerNick* m_nickFirst;
    NesGamePlayerNick* m_nickSecond;
    QMetaObject::Connection m_frameTick;
    int m_frameCounterForScreen = FIRST_PREVIEW_FRAMES;
    bool m_initialized = false;
    bool m_removed = false;
    bool m_holding = false;
    bool m_playable = true;
};
