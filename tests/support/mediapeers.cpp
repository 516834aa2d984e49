/*
 * Runs nginx, ffmpeg and ffprobe as child processes and dials the RTMP client into a server.
 * startNginxRtmp picks a port, writes a config, launches nginx and hands back the URL that
 * openWithRetry can then try until the server answers. makeFlv only builds arguments and leaves
 * the run to ffmpeg(), while ffprobe() reads a stream's properties back as a map. Functions that
 * return a QString give an error text, or an empty string for success.
 */
#include "mediapeers.h"
#include "childprocess.h"

#include "platform/rtmp/connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTest>

namespace mediapeers {

// Port 0 makes the system choose. The server closes on return, which frees the port for the
// caller, so it should be bound soon.
quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// p must not be null and must outlive this object, so declare the killer after its QProcess. The
// wait lets the process really end before the QProcess goes.
ProcessKiller::~ProcessKiller()
{
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(3000);
    }
}

QString startNginxRtmp(QProcess& nginx, const QString& dir, QUrl& liveUrl, const QString& moreApplications)
{
    if (!QDir().mkpath(dir + "/rec") || !QDir().mkpath(dir + "/logs"))
        return "cannot make the folders of nginx in " + dir;
    const quint16 port = freePort();
    QFile conf(dir + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly))
        return "cannot write " + conf.fileName();
    // With daemon and master process off, nginx stays the one process QProcess knows, so killing
    // it leaves no worker behind. The %1 in moreApplications is replaced by hand because text
    // inserted by the last arg() is not scanned for markers again.
    conf.write(QStringLiteral("load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
                              "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log %1/logs/error.log info;\n"
                              "events { worker_connections 64; }\n"
                              "rtmp { server { listen 127.0.0.1:%2; chunk_size 4096;\n"
                              "  application live { live on; record all; record_path %1/rec; }%3 } }\n")
                   .arg(dir)
                   .arg(port)
                   .arg(QString(moreApplications).replace("%1", dir))
                   .toUtf8());
    conf.close();
    nginx.setProcessChannelMode(QProcess::MergedChannels);
    endWithThisProcess(nginx);
    nginx.start("nginx", {"-p", dir, "-c", dir + "/nginx.conf", "-e", dir + "/logs/error.log"});
    if (!nginx.waitForStarted(10000))
        return "cannot start nginx: " + nginx.errorString();
    // Started means launched, not yet listening, so a first connection may be refused.
    liveUrl = QUrl(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port));
    return {};
}

bool openWithRetry(rtmp::Connection& c, const QUrl& url, int deadlineMs)
{
    QElapsedTimer t;
    t.start();
    // The deadline is checked between attempts only: with 5000 ms, one silent attempt may still
    // last its full 30 s. Any status ends the wait, good or bad, and isConnected() decides.
    while (t.elapsed() < deadlineMs) {
        bool answered = false;
        auto h = QObject::connect(&c, &rtmp::Connection::status, [&](const rtmp::Status&) { answered = true; });
        c.open(url);
        (void)QTest::qWaitFor([&] { return answered; }, 30000);
        // The lambda refers to this round's `answered`, so it must not stay connected into the
        // next.
        QObject::disconnect(h);
        if (c.isConnected())
            return true;
        QTest::qWait(100);
    }
    return false;
}

QString ffmpeg(const QStringList& args, int timeoutMs)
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

QMap<QString, QString> ffprobe(const QString& file, const QString& stream, const QString& entries, bool countFrames)
{
    QProcess p;
    QStringList args{"-v",
                     "error",
                     "-select_streams",
                     stream,
                     "-show_entries",
                     "stream=" + entries,
                     "-of",
                     "default=noprint_wrappers=1"};
    // Makes ffprobe decode the stream, so that nb_read_frames can be asked for; slower than
    // reading headers.
    if (countFrames)
        args.prepend("-count_frames");
    p.start(QStringLiteral("ffprobe"), args << file);
    p.waitForFinished(60000);
    QMap<QString, QString> out;
    for (const auto& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int eq = line.indexOf('=');
        // Splits at the first '=': "width=320" gives width → 320, and lines without a key are
        // dropped.
        if (eq > 0)
            out[line.left(eq)] = line.mid(eq + 1).trimmed();
    }
    return out;
}

QString makeFlv(const QString& path, const QString& vcodec, const QString& acodec, int w, int h, int fps,
                double seconds, const QStringList& audioArgs)
{
    // Both sources are endless; -t stands after the inputs, so it limits the output.
    QStringList args{"-f", "lavfi",
                     "-i", QStringLiteral("smptebars=size=%1x%2:rate=%3").arg(w).arg(h).arg(fps),
                     "-f", "lavfi",
                     "-i", "sine=frequency=440:sample_rate=44100",
                     "-t", QString::number(seconds)};
    args << "-c:v" << vcodec;
    // No B-frames keeps decoding and display order the same; -g 15 puts key frames at most 15
    // frames apart, one second at 15 fps.
    if (vcodec == "libx264")
        args << "-pix_fmt"
             << "yuv420p"
             << "-preset"
             << "ultrafast"
             << "-bf"
             << "0"
             << "-g"
             << "15";
    else
        args << "-q:v"
             << "3";
    if (acodec.isEmpty())
        args << "-an";
    else
        args << "-c:a" << acodec << audioArgs;
    args << "-f"
         << "flv" << path;
    return ffmpeg(args);
}

} // namespace mediapeers
