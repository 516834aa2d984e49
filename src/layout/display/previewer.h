#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The preview of the own broadcast: a 240 x 180 picture of what the user shows, uploaded to
// the platform site, which serves it at the live preview address of the broadcast record.
//
//   Previewer::updatePreview();             // the own camera: its last shown picture
//   Previewer::updateGamePreview(frame);    // a console game, uploaded with type "game"
//   Previewer::updateSlideShowPreview(slide);
//
// From its first use it captures the camera every 15 s for the whole run (nothing while no
// camera is current); every fourth capture counts a broadcast minute. Nothing happens while
// nobody is logged in. Uploads go out one at a time: a new one abandons the one under way.
// The upload (multipart, with the session in "X-ZE-SESSID") goes only to an https site or to
// loopback, with a time-out; its answer and its failures are ignored.
class Previewer
{
public:
    static constexpr int WIDTH = 240;
    static constexpr int HEIGHT = 180;
    static constexpr qint64 PERIOD_MS = 15000;

    static QImage bdPreview();
    static int minutesTranslatedCounter();

    static void updatePreview();
    static void updateGamePreview(const QImage& frame);
    static void updateGDPreview(const QImage& frame);
    static void updateSlideShowPreview(const QImage& slide);

    // The JPEG quality for a number of users online.
    static int jpegQuality(int usersOnline);
    static QByteArray encodeJpeg(const QImage& picture, int quality);
    // The upload's body for a JPEG (the boundary is UploadPostHelper's).
    static QByteArray uploadBody(const QByteArray& jpeg, bool game, const QString& instId, const QString& title);
    // Uploads sent so far (tests).
    static int uploads();

    static void reset();

private:
    static void ensureTimer();
    static bool loggedIn();
    static void stretch(const QImage& frame);
    static void upload(bool game);
};
