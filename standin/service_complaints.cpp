// The complaints service: "complaints/api/complaints/" takes a multipart complaint (six text
// fields and a JPEG "image"), checks the access token in "Auth-Token" and records it with the
// sender taken from the session, never from the form. A forced reply (control verb
// "setReply", service "complaints", name "api/complaints/") with a "status" answers that
// HTTP status instead, for the failure paths. The last pictures are kept for the control
// verb "complaintImage".

#include "standin/httpserver.h"
#include "standin/sitepreviews.h"
#include "standin/standin.h"

#include <QJsonObject>

namespace standin {

QString complaintsToken() { return QStringLiteral("5b0c4e1f9a7d23c68e41f0b2d9a57c3e18f64b20"); }

namespace {
constexpr int kKeptImages = 20;
QList<QByteArray>& images()
{
    static QList<QByteArray> list;
    return list;
}
} // namespace

QByteArray complaintImage(int index) { return images().value(index); }
void clearComplaintImages() { images().clear(); }

void registerComplaintsService(HttpServer& http, Standin& s)
{
    http.route("/complaints/api/complaints/", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        if (!constantTimeEquals(complaintsToken().toUtf8(), r.header("Auth-Token")))
            return HttpReply::error(403, "bad token");
        const User* from = r.hasSessionId() ? s.world().userBySession(r.sessionId()) : nullptr;
        QVariantMap fields;
        QByteArray image;
        QString fileName;
        for (const SitePreviews::Part& p : SitePreviews::parseMultipart(r.header("Content-Type"), r.body)) {
            if (p.name == "image") {
                image = p.body;
                fileName = p.fileName;
            } else {
                fields.insert(p.name, QString::fromUtf8(p.body));
            }
        }
        fields.insert("image_name", fileName);
        // The picture itself is too large for the call record: the control verb
        // "complaintImage" hands it out by this index.
        images().append(image);
        while (images().size() > kKeptImages)
            images().removeFirst();
        fields.insert("image_index", images().size() - 1);
        fields.insert("image_bytes", image.size());
        fields.insert("sender", from ? from->id : QString());
        s.calls().record("complaints", QString(), from ? from->id : QString(), "api/complaints/", {fields});
        if (auto forced = s.calls().takeReply("complaints", "api/complaints/")) {
            const int status = forced->toMap().value("status", 200).toInt();
            if (status < 200 || status >= 300)
                return HttpReply::error(status, "forced failure");
        }
        if (!from)
            return HttpReply::error(403, "no session");
        if (!image.startsWith("\xFF\xD8"))
            return HttpReply::error(400, "no JPEG");
        return HttpReply::json(QJsonObject{{"ok", true}});
    });
}

} // namespace standin
