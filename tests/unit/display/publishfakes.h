#pragma once

// Cameras and microphones that the tests drive (reports of the device's state, pictures and
// motion on demand, the counts of starts and stops), and a network that records what the
// client sends and answers it at once, with nothing leaving the machine.

#include "layout/display/ztpublisher.h"
#include "platform/media/capture.h"

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cstring>

class FakeCamera : public media::VideoCapture
{
    Q_OBJECT
public:
    FakeCamera(const media::CameraInfo& info, QObject* parent)
        : media::VideoCapture(parent)
    {
        m_info = info;
    }
    explicit FakeCamera(QObject* parent = nullptr)
        : media::VideoCapture(parent)
    {}
    void start() override
    {
        ++starts;
        if (!refused)
            setActive(true, false);
    }
    void stop() override
    {
        ++stops;
        setActive(false, isMuted(), errorString());
    }
    // Every report is a status of its own, also one that repeats the last.
    void report(bool muted) { setActive(!muted, muted, muted ? QString("refused %1").arg(++m_reports) : QString()); }
    void show(const QImage& picture) { presentFrame(picture); }
    int starts = 0;
    int stops = 0;
    bool refused = false;

private:
    int m_reports = 0;
};

class FakeMicrophone : public media::AudioCapture
{
    Q_OBJECT
public:
    using media::AudioCapture::AudioCapture;
    void start() override { setActive(true, false); }
    void stop() override { setActive(false, false); }
};

// The devices of a test machine: cameras by position ("front", "back", "unspecified"), and a
// microphone or none.
struct FakeDevices
{
    QList<media::CameraInfo> cameras;
    bool microphone = true;
    QList<FakeCamera*> made;

    void add(const QString& id, const QString& position)
    {
        media::CameraInfo info;
        info.id = id;
        info.name = id;
        info.position = position;
        cameras.append(info);
    }
    void install()
    {
        ZTPublisher::Devices d;
        d.cameras = [this] { return cameras; };
        d.makeCamera = [this](const media::CameraInfo& info, QObject* parent) -> media::VideoCapture* {
            auto* c = new FakeCamera(info, parent);
            made.append(c);
            return c;
        };
        d.makeMicrophone = [this](QObject* parent) -> media::AudioCapture* {
            return microphone ? new FakeMicrophone(parent) : nullptr;
        };
        ZTPublisher::setDevices(d);
    }
    FakeCamera* camera(const QString& id) const
    {
        for (FakeCamera* c : made)
            if (c->info().id == id)
                return c;
        return nullptr;
    }
};

// A reply that ends at once with its answer.
class AnsweredReply : public QNetworkReply
{
    Q_OBJECT
public:
    AnsweredReply(const QNetworkRequest& req, const QByteArray& body, QObject* parent)
        : QNetworkReply(parent)
        , m_body(body)
    {
        setRequest(req);
        setUrl(req.url());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        QMetaObject::invokeMethod(
            this,
            [this] {
            if (!m_body.isEmpty())
                emit readyRead();
            setFinished(true);
            emit finished();
            },
            Qt::QueuedConnection);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_body.size() - m_pos; }
    void abort() override { ++aborts; }
    static inline int aborts = 0;

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_body.size()) - m_pos);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_body.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_pos = 0;
};

class CapturingNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    struct Sent
    {
        QNetworkRequest request;
        QByteArray body;
    };
    QList<Sent> sent;
    QMap<QString, QByteArray> answers; // by the path's last part; none: an empty answer

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& req, QIODevice* data) override
    {
        sent.append({req, data ? data->readAll() : QByteArray()});
        return new AnsweredReply(req, answers.value(req.url().path().section('/', -1)), this);
    }
};
