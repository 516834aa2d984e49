#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

// One emulator core, run in its own zt-corehost process: the client's core contract (init,
// tick, save, load, mute) over a socket pair, each call with a deadline.
//
//   CoreHost host;
//   CoreHost::Game g{coreBytes, rom, true, "u", {4, 5, 6, 7, 0, 8, 2, 3}};
//   if (!host.start(g)) show(host.errorString());
//   host.tick(word);  host.frame();  host.samples();     // one video frame, its sound
//   QByteArray s = host.save();  host.load(s);            // zlib streams of the core's state
//
// The core bytes go to the host in a sealed memfd and are loaded only there; the frame comes
// back in shared memory (ARGB32), the samples in the answer. A host that ends, misses a
// deadline or breaks the protocol is killed, `died` is emitted once with the reason, and every
// later call fails. Owned by its caller; the destructor ends the host.
class CoreHost : public QObject
{
    Q_OBJECT
public:
    static constexpr int START_DEADLINE_MS = 20000;
    static constexpr int TICK_DEADLINE_MS = 2000;
    static constexpr int STATE_DEADLINE_MS = 5000;

    struct Game
    {
        QByteArray core; // the checked core module
        QByteArray rom;
        bool ntsc = true;
        QString region = QStringLiteral("u");
        QList<int> buttons; // libretro joypad id of input bit i of each player's half
    };

    explicit CoreHost(QObject* parent = nullptr);
    ~CoreHost() override;

    // The zt-corehost program: the one set here, else the one beside the application, else the
    // one of this build.
    static void setProgram(const QString& path);
    static QString program();

    // Starts the host and loads the game; false with errorString().
    bool start(const Game& game);
    bool isRunning() const { return m_fd >= 0; }
    qint64 pid() const { return m_pid; }
    QString errorString() const { return m_error; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    double fps() const { return m_fps; }
    double sampleRate() const { return m_sampleRate; }
    int stateSize() const { return m_stateSize; }

    // Runs one frame with the word; false when the host is gone.
    bool tick(quint32 word);
    // The last frame drawn (a copy), black before the first tick.
    QImage frame() const;
    // Stereo 16-bit samples of the last tick (none while muted).
    const QVector<qint16>& samples() const { return m_samples; }
    // The state, zlib-compressed; empty when the core gives none or the host is gone.
    QByteArray save();
    // Loads a state from save(); false when it is refused (the game goes on) or the host is gone.
    bool load(const QByteArray& state);
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }

    // Ends the host (no signal).
    void stop();

signals:
    void died(const QString& reason);

private:
    bool call(quint32 type, const QByteArray& payload, QByteArray* answer, int deadlineMs, const QList<int>& fds = {},
              int* fdBack = nullptr);
    void fail(const QString& reason);

    int m_fd = -1;
    qint64 m_pid = 0;
    QString m_error;
    class QSocketNotifier* m_notifier = nullptr;
    uchar* m_frame = nullptr;
    qsizetype m_frameBytes = 0;
    int m_width = 0, m_height = 0, m_maxWidth = 0, m_maxHeight = 0;
    int m_frameWidth = 0, m_frameHeight = 0;
    int m_stateSize = 0;
    double m_fps = 60, m_sampleRate = 44100;
    bool m_muted = false;
    bool m_inCall = false;
    QVector<qint16> m_samples;
};
