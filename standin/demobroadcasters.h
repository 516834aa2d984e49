#pragma once

// --demo: the demo world's live broadcasters (owners and guest cameras) publish the media
// layer's synthetic camera and a quiet tone to the stand-in's own video server, so their
// rooms show moving pictures with sound, and put a preview of their camera on the platform
// site every 15 s, as a publishing client does.

#include <QList>
#include <QObject>
#include <QStringList>

class QTimer;

namespace standin {

class Standin;
class SyntheticStream;

class DemoBroadcasters : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxStreams = 8;

    explicit DemoBroadcasters(Standin& s, QObject* parent = nullptr);
    ~DemoBroadcasters() override;
    void start();
    void stop();

private:
    Standin& m_s;
    QList<SyntheticStream*> m_streams;
    QStringList m_owners; // by stream
    QTimer* m_previews = nullptr;

    // The previews of the streams that have a picture; how many have none yet.
    int storePreviews();
    // Until every stream has stored one: a viewer asking for a preview finds it at once.
    void storeFirstPreviews(int triesLeft);
};

} // namespace standin
