// The locale files: one JSON file per language under the file set the client names.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace standin {

void registerLocaleService(HttpServer& http, Standin& s)
{
    http.route("/locale/", [&s](const HttpRequest& r) {
        // "<file set>/<lang>.json"; the language is checked before it names a file.
        static const QRegularExpression re("^([0-9]{1,10})/([a-z]{2}(?:-[a-z]{2})?)\\.json\\z");
        const auto m = re.match(r.rest);
        if (!m.hasMatch())
            return HttpReply::error(404, "no such locale file");
        s.calls().record("http", QString(), QString(), "locale/" + r.rest, {});
        QFile f(QDir(s.options().localeRoot).filePath(m.captured(2) + ".json"));
        if (!f.open(QIODevice::ReadOnly))
            return HttpReply::error(404, "no such locale file");
        return HttpReply::text(f.readAll(), "application/json; charset=utf-8");
    });
}

} // namespace standin
