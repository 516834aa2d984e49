#pragma once

// What the legion unit tests share: a session logged in as uid 1 on instance "s2", over
// fake chat and directory links that accept every open, with the cloud API scripted; the
// chat link's calls counted and answered by name.

#include "../session/sessionfixture.h"

#include "core/jsonapi.h"
#include "support/scriptednam.h"

#include <QObject>
#include <QtTest>
#include <memory>

class LegionSession : public QObject
{
protected:
    SessionFixture f;
    std::unique_ptr<ScriptedNam> nam;

    ZTPopuper* popuper() const { return f.zt->popuper; }
    int callCount(const QString& name) const { return int(f.chat->callsNamed(name).size()); }
    // Answers the latest call of that name.
    void answer(const QString& name, const QVariant& reply)
    {
        const auto calls = f.chat->callsNamed(name);
        QVERIFY(!calls.isEmpty());
        calls.last().onResult(reply);
    }

    void startSession()
    {
        f.setUp();
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        f.chat->succeed();
        f.directory->succeed();
        f.logInAs(SessionFixture::uid(1), 100);
        f.zt->config->setInstId("s2");
    }
    void stopSession()
    {
        f.tearDown();
        JSONAPI::setNetwork(nullptr);
        nam.reset();
    }
};
