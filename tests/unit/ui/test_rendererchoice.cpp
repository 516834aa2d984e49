// The renderer picked before the first window: the renderer strings that count as a CPU
// rasterizer, and the choice from the setting, QT_QUICK_BACKEND and the OpenGL probe.
#include "ui/rendererchoice.h"

#include <QtTest>

class TestRendererChoice : public QObject
{
    Q_OBJECT
private slots:
    // The verdict depends on the renderer string alone, so these rows need no OpenGL context.
    void cpuRasterizers_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("cpu");
        QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << "softpipe" << true;
        QTest::newRow("swrast") << "Mesa X11 swrast" << true;
        QTest::newRow("classic software") << "Software Rasterizer" << true;
        QTest::newRow("upper case") << "LLVMPIPE" << true;
        QTest::newRow("intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        // A GPU driver can name its LLVM version, so a search for just "llvm" would wrongly count
        // this card as a CPU rasterizer.
        QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)" << false;
        QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
        QTest::newRow("virgl") << "virgl (Intel(R) UHD Graphics 630)" << false;
        // An empty name is no CPU rasterizer, yet choose() has to return Software for an empty
        // probe result, so it can't rely on this check for that case.
        QTest::newRow("empty") << "" << false;
    }
    void cpuRasterizers()
    {
        QFETCH(QString, renderer);
        QFETCH(bool, cpu);
        QCOMPARE(RendererChoice::isCpuRasterizer(renderer), cpu);
    }

    void choice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("quickBackend");
        QTest::addColumn<QString>("probed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("probes");
        const QString gpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
        const QString cpu = "llvmpipe (LLVM 15.0.6, 256 bits)";
        const QString none;
        // The enum travels as an int, which needs no metatype declaration to be a test column.
        auto row = [](const char* name, const QString& setting, const QString& env, const QString& probed,
                      RendererChoice::Renderer expected,
                      bool probes) { QTest::newRow(name) << setting << env << probed << int(expected) << probes; };
        row("auto, GPU", "auto", none, gpu, RendererChoice::QtDefault, true);
        row("auto, llvmpipe", "auto", none, cpu, RendererChoice::Software, true);
        row("auto, no context", "auto", none, none, RendererChoice::Software, true);
        row("empty setting is auto", none, none, cpu, RendererChoice::Software, true);
        row("unknown setting is auto", "vulkan", none, gpu, RendererChoice::QtDefault, true);
        // An explicit setting is obeyed even on llvmpipe, and the probe is not run at all.
        row("opengl on llvmpipe", "opengl", none, cpu, RendererChoice::OpenGL, false);
        // The capital and the trailing blank must not matter, or this would fall back to auto and
        // pick QtDefault for the GPU.
        row("software on a GPU", "Software ", none, gpu, RendererChoice::Software, false);
        // A non-empty backend variable leaves the decision to Qt: QtDefault, without a probe,
        // although the same renderer under auto gives Software.
        row("environment wins over auto", "auto", "rhi", cpu, RendererChoice::QtDefault, false);
        row("environment wins over software", "software", "rhi", gpu, RendererChoice::QtDefault, false);
    }
    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(QString, quickBackend);
        QFETCH(QString, probed);
        QFETCH(int, expected);
        QFETCH(bool, probes);
        int calls = 0;
        // The probe is passed as a callable so that the test can count how often it runs.
        const auto r = RendererChoice::choose(setting, quickBackend, [&] {
            ++calls;
            return probed;
        });
        QCOMPARE(int(r), expected);
        // Auto must probe exactly once; a second run would fail here too.
        QCOMPARE(calls, probes ? 1 : 0);
    }
};

QTEST_MAIN(TestRendererChoice)
#include "test_rendererchoice.moc"
