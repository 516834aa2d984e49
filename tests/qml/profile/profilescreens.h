#pragma once

// What the whole-client profile screen tests share: the stand-in, started once for the case
// with the mixer silent; the client and its main window; the window's items, texts and
// pictures by name.

#include "platform/media/mixer.h"
#include "support/clientfixture.h"
#include "support/mainwindow.h"
#include "support/quickitems.h"
#include "support/screengrab.h"
#include "support/standinprocess.h"

#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtTest>

class ProfileScreens : public QObject
{
protected:
    zt::test::StandinProcess standin;
    zt::test::ClientFixture client;
    QQuickWindow* window = nullptr;

    void save(const QImage& shot, const QString& name) { QVERIFY(zt::test::saveShot(shot, name)); }
    QQuickItem* item(const QString& name) const { return zt::test::firstItem(window->contentItem(), name); }
    QString text(const QString& name) const { return zt::test::labelOrText(item(name)); }
    static int colours(const QImage& shot, QQuickItem* i) { return zt::test::colourCount(shot, i); }
    QImage pictured(const QStringList& boxes, int minColours = 6)
    {
        return zt::test::pictured(window, boxes, minColours);
    }

    void startStandin()
    {
        media::MediaMixer::setForceSilent(true);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
    }
    void stopStandin()
    {
        client.resetClient();
        standin.stop();
    }
};
