#pragma once

// The platform site's broadcast previews: "social/shower" takes a user's upload (multipart,
// the session in "X-ZE-SESSID"), "uploads/users_photo/previews/kite7/<uid>[game].jpg" serves
// it, and "api/stream/write" takes a broadcast's start notice (form-encoded, the session in
// "access_token"). The pictures live in the data folder and go with a reset; the chat
// server's "getPrevs" reads them too.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace standin {

class HttpServer;
class Standin;

class SitePreviews
{
public:
    static constexpr qint64 kMaxBytes = 512 * 1024;

    // "<uid>" or "<uid>game"; anything else names no file.
    static bool isName(const QString& name);
    static QString path(const Standin& s, const QString& name);
    // A JPEG under a name; false for a bad name or picture.
    static bool store(const Standin& s, const QString& name, const QByteArray& jpeg);
    static QByteArray load(const Standin& s, const QString& name);
    static void clear(const Standin& s);

    struct Part
    {
        QString name;
        QString fileName;
        QByteArray body;
    };
    // The parts of a multipart/form-data body; empty when it does not parse.
    static QList<Part> parseMultipart(const QByteArray& contentType, const QByteArray& body);
};

void registerSitePreviewService(HttpServer& http, Standin& s);

} // namespace standin
