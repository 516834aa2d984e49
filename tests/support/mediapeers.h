#pragma once

// Helpers of the tests that run media peers written elsewhere: nginx with its RTMP module,
// the ffmpeg and ffprobe command lines, and our RTMP client connecting to them.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace rtmp {
class Connection;
}

namespace mediapeers {

// A loopback TCP port that was free a moment ago.
quint16 freePort();

// Kills the process, if it still runs, when the scope ends.
struct ProcessKiller
{
    QProcess* p;
    ~ProcessKiller();
};

// Starts nginx in the foreground with a config of its own in dir: an RTMP server on a free
// loopback port whose application "live" records everything to dir/rec. moreApplications is
// added inside the server block; %1 in it stands for dir. Returns an error text, empty on
// success, and sets liveUrl to rtmp://127.0.0.1:<port>/live.
QString startNginxRtmp(QProcess& nginx, const QString& dir, QUrl& liveUrl, const QString& moreApplications = {});

// Opens the connection, retrying while the peer is still starting.
bool openWithRetry(rtmp::Connection& c, const QUrl& url, int deadlineMs);

// Runs ffmpeg quietly to its end; returns its error output on failure, empty on success.
QString ffmpeg(const QStringList& args, int timeoutMs = 60000);

// ffprobe of one stream: the named entries, key=value per line.
QMap<QString, QString> ffprobe(const QString& file, const QString& stream, const QString& entries, bool countFrames = false);

// An FLV file of the test source: size WxH, rate fps, seconds long, with the given codecs.
QString makeFlv(const QString& path, const QString& vcodec, const QString& acodec, int w, int h, int fps,
                double seconds, const QStringList& audioArgs = {});

} // namespace mediapeers
