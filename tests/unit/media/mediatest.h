#pragma once

// Helpers of the media tests: fixtures made by the ffmpeg command line in a temp folder, and
// the synthetic sources encoded.

#include "mediapeers.h"
#include "platform/media/capture.h"
#include "platform/media/encoder.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace mediatest {

using mediapeers::ffmpeg;
using mediapeers::ffprobe;
using mediapeers::makeFlv;

// The synthetic camera (320x240 at 15 fps) and microphone feeding an encoder.
struct SyntheticPublisher
{
    media::SyntheticCamera cam;
    media::SyntheticMicrophone mic;
    media::StreamEncoder enc;

    // The video settings s get the camera's size and rate.
    SyntheticPublisher(media::VideoEncoderSettings s, media::StreamEncoder::AudioCodec audio)
    {
        cam.setMode(320, 240, 15);
        s.width = 320;
        s.height = 240;
        s.fps = 15;
        enc.setVideoSettings(s);
        enc.setAudioCodec(audio);
        enc.setCamera(&cam);
        enc.setMicrophone(&mic);
    }

    // Runs the sources for runMs and the encoder tailMs longer, to take their last samples;
    // returns how long the sources ran.
    qint64 run(int runMs, int tailMs)
    {
        enc.start();
        cam.start();
        mic.start();
        QElapsedTimer t;
        t.start();
        QTest::qWait(runMs);
        cam.stop();
        mic.stop();
        const qint64 ms = t.elapsed();
        QTest::qWait(tailMs);
        enc.stop();
        return ms;
    }
};

// True when two colours are within tol on every channel.
inline bool near(QRgb a, QRgb b, int tol = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

inline QString colorText(QRgb c) { return QColor(c).name(); }

} // namespace mediatest
