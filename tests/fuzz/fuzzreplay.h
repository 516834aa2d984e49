#pragma once

// The replay side of a fuzz target, for its ctest: the fuzz entry over the corpus and over a
// test's own inputs. A crash, a trap or a non-zero answer fails the test.

#include <QtTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zt::fuzz {

inline void run(const QByteArray& input)
{
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size())), 0);
}

// Every file of the corpus folder (at least ten), and each of its prefixes.
inline void replayCorpus(const QString& folder)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    QVERIFY(files.size() >= 10);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (qsizetype n = 0; n <= bytes.size(); ++n)
            run(bytes.first(n));
    }
}

} // namespace zt::fuzz
