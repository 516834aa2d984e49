#pragma once

// What the desktop studio program does once its owner has pasted the stream path: publishes a
// stream (the media layer's synthetic camera and a tone) to the stand-in's own video server
// under that path, its publish token included. Asked for by the control verb "studio", and in
// --demo for every studio broadcast as it is announced.

#include <QHash>
#include <QObject>
#include <QString>

namespace standin {

class Standin;
class SyntheticStream;

class StudioPublisher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxStudios = 4;

    explicit StudioPublisher(Standin& s, QObject* parent = nullptr);
    ~StudioPublisher() override;

    // "mp4:trans/<owner><key>.f4v?token=<token>"; false when too many run already.
    bool start(const QString& path, QString* error);
    void stop(const QString& path);
    void stopAll();

private:
    Standin& m_s;
    QHash<QString, SyntheticStream*> m_studios;
};

} // namespace standin
