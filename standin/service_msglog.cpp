// The message log: "save_msg" keeps the texts users send, each under the user of the session
// that sent it, "get_page" reads logs page by page for requests the chat server signed
// ("getLogSig").

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace standin {

namespace {
constexpr int kPageSize = 20;
}

void registerMessageLogService(HttpServer& http, Standin& s)
{
    http.route("/log/save_msg", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        SavedMessage m;
        for (const QString key : {"to", "to_nick", "text", "type", "xid"}) {
            if (r.hasVar(key))
                m.fields.insert(key, r.var(key));
        }
        // The sender is the session's user and nobody else, whatever the form says.
        const User* u = r.hasSessionId() ? s.world().userBySession(r.sessionId()) : nullptr;
        if (u) {
            m.fields.insert("from", u->zid);
            m.fields.insert("from_nick", u->nick);
        }
        s.calls().record("http", QString(), u ? u->id : QString(), "log/save_msg", {m.fields});
        if (!u)
            return HttpReply::error(403, "no session");
        m.sessionUser = u->id;
        m.time = s.world().now();
        s.savedMessages().append(m);
        if (s.savedMessages().size() > 10000)
            s.savedMessages().removeFirst();
        return HttpReply::json(QJsonObject{{"ok", true}});
    });

    http.route("/log/get_page", [&s](const HttpRequest& r) {
        const QString app = r.var("app"), id = r.var("id"), type = r.var("type"), uid = r.var("uid");
        s.calls().record("http", QString(), uid, "log/get_page", {QVariantMap{{"id", id}, {"type", type}}});
        if (auto forced = s.calls().takeReply("http", "log/get_page"))
            return HttpReply::json(toJson(*forced));
        const QByteArray expected = s.logSecret(app, id, type, uid).toUtf8();
        if (!constantTimeEquals(expected, r.var("secret").toUtf8()))
            return HttpReply::error(403, "bad signature");
        bool ok = true;
        const int cursor = r.hasVar("cursor") ? r.var("cursor").toInt(&ok) : 0;
        if (!ok || cursor < 0)
            return HttpReply::error(400, "bad cursor");
        const QList<LogLine> lines = s.logLines(type, id);
        QJsonArray page;
        // Newest first.
        for (int i = cursor; i < lines.size() && i < cursor + kPageSize; ++i) {
            const LogLine& l = lines.at(lines.size() - 1 - i);
            // Money-log, private-message and removal lines carry their times in their fields.
            page.append(type == "logs" || type == "privs" || type == "remove_message"
                            ? l.text
                            : QDateTime::fromMSecsSinceEpoch(l.time, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss") + " " + l.text);
        }
        const int next = cursor + kPageSize;
        return HttpReply::json(
            QJsonObject{{"messages", page}, {"next_cursor", next < lines.size() ? QString::number(next) : QString()}});
    });
}

} // namespace standin
