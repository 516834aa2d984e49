#pragma once

// --demo: a console game running in a demo room at start. Oleg's room holds a "nesgame"
// broadcast of the catalogue's NES game with him in the first seat; the stand-in plays his
// part as his client would: the game runs on the content folder's core in zt-corehost at 50
// frames a second with a scripted pad, and every frame's word (and a state every 401 frames)
// goes out on his seat's relayed stream, so the room's visitors watch it; the room's preview
// on the site and the catalogue's previews of the game are the game's own pictures.

#include <QObject>
#include <QPointer>

class CoreHost;
class QTimer;

namespace rtmp {
class Connection;
class Stream;
} // namespace rtmp

namespace standin {

class Standin;

class DemoGame : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFrameMs = 20;
    static constexpr int kStateInterval = 400;
    static constexpr int kPreviewFrames = 750; // 15 s
    static inline const char* const kOwner = "9d8c7b6a5f4e3d2c1b0a9f8e7d6c5b4a"; // Oleg

    explicit DemoGame(Standin& s, QObject* parent = nullptr);
    ~DemoGame() override;
    // False (with the reason on stderr) when the core or the game is missing.
    bool start();
    void stop();

private:
    void frame();
    void storePreview();
    void drawCatalogue(const QByteArray& rom);
    Standin& m_s;
    CoreHost* m_host = nullptr;
    QPointer<rtmp::Connection> m_connection;
    QPointer<rtmp::Stream> m_stream;
    QTimer* m_timer = nullptr;
    bool m_publishing = false;
    int m_frame = 0;
    int m_stateCounter = 0;
};

} // namespace standin
