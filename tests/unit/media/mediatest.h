#pragma once

// Helpers of the media tests: fixtures made by the ffmpeg command line in a temp folder.

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace mediatest {

// Runs ffmpeg quietly; returns its error output on failure, empty on success.
inline QString ffmpeg(const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("ffmpeg timed out");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(p.exitCode());
    return {};
}

// ffprobe of one stream: the named entries, key=value per line.
inline QMap<QString, QString> ffprobe(const QString& file, const QString& stream, const QString& entries,
                                      bool countFrames = false)
{
    QProcess p;
    QStringList args{"-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entries,
                     "-of", "default=noprint_wrappers=1"};
    if (countFrames)
        args.prepend("-count_frames");
    p.start(QStringLiteral("ffprobe"), args << file);
    p.waitForFinished(60000);
    QMap<QString, QString> out;
    for (const auto& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return out;
}

// An FLV file of the test source: size WxH, rate fps, seconds long, with the given codecs.
inline QString makeFlv(const QString& path, const QString& vcodec, const QString& acodec, int w, int h,
                       int fps, double seconds, const QStringList& audioArgs = {})
{
    QStringList args{"-f", "lavfi", "-i",
                     QStringLiteral("smptebars=size=%1x%2:rate=%3").arg(w).arg(h).arg(fps), "-f", "lavfi",
                     "-i", "sine=frequency=440:sample_rate=44100", "-t", QString::number(seconds)};
    args << "-c:v" << vcodec;
    if (vcodec == "libx264")
        args << "-pix_fmt" << "yuv420p" << "-preset" << "ultrafast" << "-bf" << "0" << "-g" << "15";
    else
        args << "-q:v" << "3";
    if (acodec.isEmpty())
        args << "-an";
    else
        args << "-c:a" << acodec << audioArgs;
    args << "-f" << "flv" << path;
    return ffmpeg(args);
}

// True when two colours are within tol on every channel.
inline bool near(QRgb a, QRgb b, int tol = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol
           && std::abs(qBlue(a) - qBlue(b)) <= tol;
}

inline QString colorText(QRgb c)
{
    return QColor(c).name();
}

} // namespace mediatest
