#pragma once

// What the present screen tests share: a client with Nora as the own user and Marta beside
// her, the popup layer or an inline view, the content host's present pictures answered from
// the assets (photos drawn here), and the visible items' texts and pictures.

#include "app/layout/popup/ztpopuper.h"
#include "core/ztconfig.h"
#include "platform/clock/frameclock.h"
#include "support/clientfixture.h"
#include "support/qmlfixture.h"
#include "support/quickitems.h"
#include "support/scriptednam.h"
#include "ui/bitmaploadermanager.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QtTest>
#include <functional>
#include <memory>

class PresentScreens : public QObject
{
protected:
    zt::test::ClientFixture client;
    std::unique_ptr<zt::test::QmlFixture> fx;
    ScriptedNam pictures; // the content host and the photos' host
    ZTUser* marta = nullptr;

    static QString uid(int n) { return QString("u%1").arg(n, 31, 10, QChar('0')); }

    // A client with Nora logged in with 500 coins; `beforeFullInfo` sets what else the own
    // record holds before it counts as full. False when the texts did not load.
    bool startClient(const std::function<void(ZTUserMe*)>& beforeFullInfo = {})
    {
        client.prepare({.virtualTime = true, .emptyStore = true, .resetTexts = false, .settingsFile = {}});
        if (!zt::test::QmlFixture::loadTexts())
            return false;
        client.make();
        ZTUserMe* me = client.zt->me;
        me->setId(uid(1));
        me->setNick("Nora");
        me->setMoney(500);
        if (beforeFullInfo)
            beforeFullInfo(me);
        me->setIsFullInfo(true);
        client.zt->config->setSessionId("sess-1");
        client.zt->setCurrentState(ZT::NORMAL);
        client.zt->onInitConfig();
        return true;
    }
    // Marta, online and fully known; the frame clock running and pictures loaded through
    // `pictures`.
    void meetMarta()
    {
        marta = PoolUsers::getUserById(uid(2));
        marta->setNick("Marta");
        marta->setOnline(true);
        marta->setIsFullInfo(true);
        FrameClock::instance()->start(30);
        BitmapLoaderManager::setNetworkAccessManager(&pictures);
    }
    void stopClient()
    {
        BitmapLoaderManager::setNetworkAccessManager(nullptr);
        client.zt->popuper->hideAll();
        fx.reset();
        client.resetClient();
    }

    // Present pictures from the content host's folder; photos drawn here.
    void answerPictures()
    {
        for (const ScriptedNam::Request& r : pictures.requests) {
            if (!r.open())
                continue;
            QFile f(QStringLiteral(ZT_SOURCE_DIR "/assets/pictures/presents/") + r.name());
            if (r.url.path().contains("/kite7/img/presents/") && f.open(QIODevice::ReadOnly)) {
                r.reply->answer(f.readAll());
                continue;
            }
            QImage img(64, 64, QImage::Format_RGB32);
            img.fill(QColor::fromHsv(int(qHash(r.url.path()) % 360), 160, 220));
            r.reply->answer(pngOf(img));
        }
    }

    QList<QQuickItem*> visibleItems(const QString& name) const
    {
        return zt::test::visibleItems(fx->window()->contentItem(), name);
    }
    QString textOf(const QString& name) const { return zt::test::visibleText(fx->window()->contentItem(), name); }
    QStringList textsOf(const QString& name) const
    {
        return zt::test::visibleTexts(fx->window()->contentItem(), name);
    }
    // Every visible picture of that name has loaded a picture with something drawn in it.
    bool picturesIn(const QString& name, int atLeast)
    {
        return zt::test::QmlFixture::waitFor(
            [&] {
            answerPictures();
            const QList<QQuickItem*> boxes = visibleItems(name);
            if (boxes.size() < atLeast)
                return false;
            for (QQuickItem* b : boxes)
                if (b->property("status").toInt() != 1 || b->width() < 20 || b->height() < 20) // Image.Ready
                    return false;
            return true;
            },
            20000);
    }

    // A fixture of our own for an inline view, without texts or a warning collector.
    void bareFixture()
    {
        fx = std::make_unique<zt::test::QmlFixture>(zt::test::QmlFixture::Options{.texts = false, .collectWarnings = false});
    }
    void layer()
    {
        bareFixture();
        QVERIFY(fx->loadPopupLayer(900, 720));
    }
    void shot(const QString& name) { QVERIFY(fx->screenshot(name, 200)); }
};
