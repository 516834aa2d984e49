// The platform site's module address and module download for the mobile shell.

#include "platform/signing/modulebundle.h"
#include "standin/httpserver.h"
#include "standin/shellsite.h"
#include "standin/standin.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace standin {

namespace {

// Serves the mobile shell a module bundle and the address to fetch it from. load() reads the
// module and the key, then announce() builds the bundle for a revision. "/site/api" answers with
// address and revision, and "/site/module/" sends what served() returns. Both routes read the same
// ShellSite, so a new announce() shows in their next answers.
bool readAll(const QString& path, QByteArray* out, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    *out = f.readAll();
    return true;
}

// 17 significant digits keep whole numbers plain: 1234567 stays "1234567", where the default of
// six would give "1.23457e+06". A value that is neither string nor number becomes "0".
QString revisionText(const QJsonValue& v)
{
    return v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 17);
}

} // namespace

bool ShellSite::load(const QString& moduleFile, const QString& keyFile, QString* error)
{
    if (!readAll(moduleFile, &payload, error) || !readAll(keyFile, &key, error))
        return false;
    return announce(revision, error);
}

// Builds into a local first, so after a failure the earlier revision and bundle stay in place and
// still match each other. load() passes the revision member itself as r.
bool ShellSite::announce(const QJsonValue& r, QString* error)
{
    QString why;
    QByteArray b = ModuleBundle::make(payload, revisionText(r), key, &why);
    if (b.isEmpty()) {
        *error = "module bundle: " + why;
        return false;
    }
    revision = r;
    bundle = std::move(b);
    return true;
}

// Damages a copy, so clearing the flags brings the intact bundle back. Truncating takes off up to
// 4096 bytes: 10000 become 5904, and a bundle of 4096 or fewer comes out empty.
QByteArray ShellSite::served() const
{
    QByteArray b = bundle;
    if (tamper && !b.isEmpty())
        b[b.size() / 2] = char(b.at(b.size() / 2) ^ 0x5a); // inside the payload
    if (truncate)
        b.chop(qMin<qsizetype>(b.size(), 4096));
    return b;
}

QString ShellSite::publicKeyBase64() const
{
    QString why;
    return QString::fromLatin1(ModuleBundle::publicKeyOf(key, &why).toBase64());
}

void registerShellSiteService(HttpServer& http, Standin& s)
{
    // JSON-RPC 2.0 at the site's "api": where the shell's module is and which revision it is.
    http.route("/site/api", [&s](const HttpRequest& r) {
        const QJsonObject req = QJsonDocument::fromJson(r.body).object();
        const QJsonObject params = req.value("params").toObject();
        const QString method = req.value("method").toString();
        s.calls().record("http", QString(), QString(), "site/api",
                         {method, params.value("app").toString(), params.value("mode").toString(),
                          params.value("v").toString(), params.value("locale").toString()});
        const QJsonValue id = req.value("id");
        auto error = [&id](int code, const QString& message) {
            return HttpReply::json(
                QJsonObject{{"jsonrpc", "2.0"}, {"error", QJsonObject{{"code", code}, {"message", message}}}, {"id", id}});
        };
        ShellSite& site = s.shellSite();
        if (r.method != "POST" || req.value("jsonrpc").toString() != "2.0")
            return error(-32600, "invalid request");
        if (method != "getAppParamsLocate")
            return error(-32601, "method not found");
        if (!site.enabled())
            return error(404, "no module is published");
        // Counted down only for requests that passed the checks above. With failAnswers at 2, two
        // such calls get 503 and the third gets the address.
        if (site.failAnswers > 0) {
            --site.failAnswers;
            return error(503, "try again later");
        }
        // The address has no scheme, so the client must add one; the port is the "https" one.
        // Revision 12 gives the path "/site/module/kite7-12.ztm".
        const QString host = "//127.0.0.1:" + QString::number(s.ports().value("https").toInt());
        const QString path = "/site/module/kite7-" + revisionText(site.revision) + ".ztm";
        return HttpReply::json(QJsonObject{
            {"jsonrpc", "2.0"},
            {"result", QJsonObject{{"swfUrl", host + path}, {"swfRevision", site.revision}, {"instid", "_definst_"}}},
            {"id", id}});
    });

    http.route("/site/module/", [&s](const HttpRequest& r) {
        s.calls().record("http", QString(), QString(), "site/module", {r.rest});
        // The requested file name is recorded but not compared, so the address of an earlier
        // revision also gets the current bundle.
        const ShellSite& site = s.shellSite();
        if (!site.enabled())
            return HttpReply::error(404, "no module is published");
        HttpReply reply = HttpReply::text(site.served(), "application/octet-stream");
        return reply;
    });
}

} // namespace standin
