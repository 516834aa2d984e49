// Joins the player page's JS API (window.player) to the client's channel object: the
// player's events go to the client, and only the operations listed here, with at most the
// arguments listed, reach the player.
(function () {
    "use strict";
    var OPERATIONS = {
        loadVideoById: 2, playVideo: 0, pauseVideo: 0, stopVideo: 0, seekTo: 2,
        setVolume: 1, mute: 0, unMute: 0, setSize: 2, destroy: 0
    };
    if (typeof QWebChannel === "undefined" || !window.qt || !window.qt.webChannelTransport)
        return;
    var started = false;
    function start() {
        var p = window.player;
        if (started || !p || typeof p.addEventListener !== "function")
            return;
        started = true;
        new QWebChannel(window.qt.webChannelTransport, function (ch) {
            var host = ch.objects.player;
            if (!host)
                return;
            function num(v) { v = Number(v); return isFinite(v) ? v : 0; }
            function report() {
                try {
                    host.report(num(p.getCurrentTime()), num(p.getDuration()), num(p.getVolume()), !!p.isMuted());
                } catch (e) {}
            }
            host.command.connect(function (name, args) {
                if (!Object.prototype.hasOwnProperty.call(OPERATIONS, name) || typeof p[name] !== "function")
                    return;
                var a = Array.isArray(args) ? args.slice(0, OPERATIONS[name]) : [];
                try { p[name].apply(p, a); } catch (e) {}
                report();
            });
            p.addEventListener("onStateChange", function (e) { report(); host.stateChange(num(e && e.data)); });
            p.addEventListener("onError", function (e) { host.error(num(e && e.data)); });
            p.addEventListener("onPlaybackQualityChange", function () {});
            p.addEventListener("onReady", function () { report(); host.ready(); });
            setInterval(report, 200);
        });
    }
    start();
    if (!started)
        window.addEventListener("load", start);
})();
