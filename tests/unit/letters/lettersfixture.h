#pragma once

// The letters tests' client: fake links, a scripted cloud API, the own user registered, and
// the letters' hooks recording what they are told.

#include "unit/session/sessionfixture.h"

#include "core/jsonapi.h"
#include "letters/letters.h"
#include "support/scriptednam.h"

struct LettersFixture : SessionFixture
{
    std::unique_ptr<ScriptedNam> nam;
    ZTUserMe* me = nullptr;
    QList<int> reported; // counts handed to the portal bridge
    int sounds = 0;
    QList<QPointer<TVLetterModel>> lines; // new-letter lines

    void start()
    {
        setUp();
        chat->connected = true;
        directory->connected = true;
        nam = std::make_unique<ScriptedNam>();
        JSONAPI::setNetwork(nam.get());
        zt->config->setInstId("_definst_");
        me = logInAs(uid(1));
        me->setNick("Me");
        reported.clear();
        sounds = 0;
        lines.clear();
        LetterHooks::get().reportUnread = [this](int n) { reported.append(n); };
        LetterHooks::get().playNewLetterSound = [this] { ++sounds; };
        LetterHooks::get().addNewLetterLine = [this](TVLetterModel* l) { lines.append(l); };
    }
    void stop()
    {
        tearDown();
        JSONAPI::setNetwork(nullptr);
        nam.reset();
    }

    // A letter object from `from` to `to`, sent at `ms`.
    static QString object(const QString& from, const QString& to, qint64 ms, bool read = false, const QString& text = "hello")
    {
        return QString(R"({"fromId":"%1","toId":"%2","text":"%3","sendDate":%4%5})")
            .arg(from, to, text)
            .arg(ms)
            .arg(read ? QString(",\"readDate\":%1").arg(ms + 1) : QString());
    }
};
