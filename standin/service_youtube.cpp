// The video hosting: its data API ("youtube/v3/videos", with the key the client is given),
// a player page implementing the hosted player's JS API over an HTML5 video, the clip the
// build makes (make-youtube-media.sh), and the videos' thumbnails.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>

#include <memory>

namespace standin {

namespace {

// The one table row behind the data API, the media route and the thumbnails, so an id missing from
// kVideos is unknown to each of them. Ids have 11 characters, because the player page and the
// route patterns accept no other length.
struct Video
{
    const char* id;
    const char* title;
    const char* duration; // ISO 8601, as the data API gives it
    // The media handler tests this for non-zero and answers 403. The number itself is not sent:
    // the player page turns a 403 into its error 150 and other failed loads into 100.
    int refusal; // the player's error for the id; 0: it plays
};

// Every playable id is the one five-minute clip.
constexpr Video kVideos[] = {
    {"zTstandIn01", "Harbour lights at dusk", "PT5M", 0},
    {"zTstandIn02", "Night train to the coast", "PT5M", 0},
    {"zTnoEmbed01", "A video its owner keeps to the site", "PT3M20S", 150},
};

// Exact, case-sensitive lookup. The result points into the static table, so callers may keep it
// and do not free it; null means an unknown id, and an empty id ends there too.
const Video* findVideo(const QString& id)
{
    for (const Video& v : kVideos) {
        if (id == QLatin1String(v.id))
            return &v;
    }
    return nullptr;
}

// Paints a picture from the id alone, so no image files are needed: a gradient with a play sign
// over it, returned as JPEG bytes.
QByteArray drawThumbnail(const QString& id)
{
    QImage img(320, 180, QImage::Format_RGB32);
    // The remainder keeps the hue within 0 to 359, the range fromHsv() takes. Different ids
    // usually get different colours, which lets the eye tell the videos apart.
    const QColor base = QColor::fromHsv(int(qHash(id) % 360), 140, 170);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 320, 180);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(1, base.darker(170));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawRoundedRect(QRectF(125, 62, 70, 56), 14, 14);
    p.setBrush(QColor(255, 255, 255, 230));
    const QPointF play[] = {{150, 74}, {150, 106}, {176, 90}};
    p.drawPolygon(play, 3);
    // The painter has to let go of the image before it is saved below.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    // QBuffer writes straight into `out`, and save() needs a device that is already open.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 85);
    return out;
}

// The hosted player: window.player with the operations and events the client uses.
const char kPlayerPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>player</title>
<meta http-equiv="Content-Security-Policy" content="default-src 'self' blob:; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'">
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}
video{position:absolute;left:0;top:0;width:100%;height:100%;object-fit:contain}
#mark{position:absolute;right:10px;top:8px;font:bold 12px sans-serif;color:rgba(255,255,255,.55)}</style>
</head><body><video id="v" playsinline></video><div id="mark">player</div>
<script>
(function () {
  "use strict";
  var v = document.getElementById("v"), listeners = {}, token = 0, start = 0, blobUrl = "";
  var ID = /^[A-Za-z0-9_-]{11}$/;
  function fire(name, data) {
    (listeners[name] || []).slice().forEach(function (f) { try { f({ data: data }); } catch (e) {} });
  }
  var player = {
    addEventListener: function (name, f) {
      (listeners[name] = listeners[name] || []).push(f);
      if (name === "onReady") setTimeout(function () { f({ data: null }); }, 0);
    },
    loadVideoById: function (id, at) {
      var mine = ++token;
      if (!ID.test(String(id))) { fire("onError", 2); return; }
      start = Math.max(0, Number(at) || 0);
      fetch("media/" + id + ".webm").then(function (r) {
        if (!r.ok) throw r.status === 403 ? 150 : 100;
        return r.blob();
      }).then(function (b) {
        if (mine !== token) return;
        if (blobUrl) URL.revokeObjectURL(blobUrl);
        blobUrl = URL.createObjectURL(b);
        v.src = blobUrl;
      }).catch(function (code) { if (mine === token) fire("onError", typeof code === "number" ? code : 100); });
    },
    playVideo: function () { var p = v.play(); if (p) p.catch(function () {}); },
    pauseVideo: function () { v.pause(); },
    stopVideo: function () { token++; v.pause(); v.removeAttribute("src"); v.load(); },
    seekTo: function (s) { v.currentTime = Math.max(0, Number(s) || 0); },
    getCurrentTime: function () { return v.currentTime || 0; },
    getDuration: function () { return isFinite(v.duration) ? v.duration : 0; },
    getVolume: function () { return Math.round(v.volume * 100); },
    setVolume: function (x) { v.volume = Math.max(0, Math.min(100, Number(x) || 0)) / 100; },
    isMuted: function () { return v.muted; },
    mute: function () { v.muted = true; },
    unMute: function () { v.muted = false; },
    setSize: function () {},
    destroy: function () { player.stopVideo(); listeners = {}; }
  };
  v.addEventListener("loadedmetadata", function () {
    var d = v.duration;
    v.currentTime = isFinite(d) && d > 0 ? Math.min(start, d) : start;
    player.playVideo();
  });
  v.addEventListener("playing", function () { fire("onStateChange", 1); });
  v.addEventListener("seeked", function () { if (!v.paused) fire("onStateChange", 1); });
  v.addEventListener("pause", function () { if (!v.ended) fire("onStateChange", 2); });
  v.addEventListener("ended", function () { fire("onStateChange", 0); });
  window.player = player;
})();
</script></body></html>
)html";

// The player as a real hosting serves it: the page on the player's origin embeds a frame of
// the hosting's other origin (here "localhost" for "127.0.0.1"), whose load the call log
// records. %1 is the https port.
const char kFramedPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>framed player</title>
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; frame-src https://localhost:%1">
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}
iframe{border:0;width:100%;height:100%}</style>
</head><body><iframe src="https://localhost:%1/youtube/embed"></iframe></body></html>
)html";

// A static page without script or video: loading it proves that the frame was allowed, and nothing
// plays in it.
const char kEmbedPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>embed</title></head>
<body style="margin:0;background:#123">embedded</body></html>
)html";

// What the handlers of one server share. Both members that hold data fill on first use and last as
// long as the routes that hold the pointer.
struct Clip
{
    QString file;
    QByteArray bytes;
    QHash<QString, QByteArray> thumbnails;
};

} // namespace

// The one source of the key: the data API handler compares against it and the client's settings
// file is written from it, so the two cannot drift apart.
QString youtubeApiKey() { return QStringLiteral("zt-standin-data-api-key-000000000000000"); }

// Called once for each server, so the HTTP and the HTTPS side each have their own Clip. The
// handlers that capture `s` by reference need it to outlive the server.
void registerYouTubeService(HttpServer& http, Standin& s)
{
    auto clip = std::make_shared<Clip>();
    clip->file = QStringLiteral(ZT_STANDIN_YOUTUBE_MEDIA);

    http.route("/youtube/v3/videos", [](const HttpRequest& r) {
        // The data API refuses a request without a valid key, as the real one does.
        if (r.var("key") != youtubeApiKey())
            return HttpReply::json(QJsonObject{{"error", QJsonObject{{"code", 400}, {"message", "API key not valid."}}}}, 400);
        QJsonArray items;
        // Items follow the order of the request and unknown ids are left out without an error:
        // "zTstandIn02, nosuch,zTstandIn01" gives two items, the night train first. An empty "id"
        // splits into one empty string, which matches nothing, so the answer is an empty list with
        // status 200. A video that refuses to play is still described here.
        for (const QString& id : r.var("id").split(',')) {
            if (const Video* v = findVideo(id.trimmed())) {
                items.append(QJsonObject{{"snippet", QJsonObject{{"title", v->title}}},
                                         {"contentDetails", QJsonObject{{"duration", v->duration}}}});
            }
        }
        return HttpReply::json(QJsonObject{{"items", items}});
    });
    // The page loads "media/<id>.webm" relative to its own address, which leads to the
    // "/youtube/media/" route below. Moving one of the two routes means moving the other.
    http.route("/youtube/player",
               [](const HttpRequest&) { return HttpReply::text(kPlayerPage, "text/html; charset=utf-8"); });
    // The port is read at request time because the routes are registered before the servers
    // listen. One arg() fills both places of %1, the policy and the frame's address, which have to
    // name the same origin.
    http.route("/youtube/framed", [&s](const HttpRequest&) {
        const QString page = QString::fromUtf8(kFramedPage).arg(s.ports().value("https").toInt());
        return HttpReply::text(page.toUtf8(), "text/html; charset=utf-8");
    });
    http.route("/youtube/embed", [&s](const HttpRequest& r) {
        // The Host header shows under which name the frame was asked for, so a test can tell a
        // load through "localhost" from one through the loopback number.
        s.calls().record("http", QString(), QString(), "youtube/embed", {QString::fromLatin1(r.header("host"))});
        return HttpReply::text(kEmbedPage, "text/html; charset=utf-8");
    });
    http.route("/youtube/media/", [clip](const HttpRequest& r) {
        // "\z" matches at the very end only, where "$" would also accept a trailing line break.
        static const QRegularExpression name("^([A-Za-z0-9_-]{11})\\.webm\\z");
        const auto m = name.match(r.rest);
        // The capture is the id without ".webm". A badly formed name and an unknown id both end as
        // null and get the same 404.
        const Video* v = m.hasMatch() ? findVideo(m.captured(1)) : nullptr;
        if (!v)
            return HttpReply::error(404, "no such video");
        // This has to differ from the 404 above, since the player page reports the owner's refusal
        // by the status alone.
        if (v->refusal)
            return HttpReply::error(403, "embedding not allowed");
        // The clip is read at the first request that needs it and kept for all playable ids. A
        // failed open leaves `bytes` empty, so the next request tries again and a clip built later
        // is found without a restart.
        if (clip->bytes.isEmpty()) {
            QFile f(clip->file);
            if (!f.open(QIODevice::ReadOnly))
                return HttpReply::error(404, "no clip media");
            clip->bytes = f.readAll();
        }
        return HttpReply::text(clip->bytes, "video/webm");
    });
    http.route("/content/vi/", [clip](const HttpRequest& r) {
        static const QRegularExpression thumb("^([A-Za-z0-9_-]{11})/mqdefault\\.jpg\\z");
        const auto m = thumb.match(r.rest);
        // The refusal is not looked at, so a video that does not play still has its picture.
        // Testing the id first also limits the cache to the entries of kVideos.
        if (!m.hasMatch() || !findVideo(m.captured(1)))
            return HttpReply::error(404, "not found");
        auto it = clip->thumbnails.find(m.captured(1));
        // Drawn once for each id and server; later requests get the stored bytes.
        if (it == clip->thumbnails.end())
            it = clip->thumbnails.insert(m.captured(1), drawThumbnail(m.captured(1)));
        return HttpReply::text(*it, "image/jpeg");
    });
}

} // namespace standin
