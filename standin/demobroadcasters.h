#pragma once

// --demo: the demo world's live broadcasters (owners and guest cameras) publish the media
// layer's synthetic camera and a quiet tone to the stand-in's own video server, so their
// rooms show moving pictures with sound.

#include <QList>
#include <QObject>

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
};

} // namespace standin
