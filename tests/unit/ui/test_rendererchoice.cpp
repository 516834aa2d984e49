// The renderer picked before the first window: the renderer strings that count as a CPU
// rasterizer, and the choice from the setting, QT_QUICK_BACKEND and the OpenGL probe.
#include "ui/rendererchoice.h"

#include <QtTest>

class TestRendererChoice : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::newRow("amd") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)" << false;
        QTest::newRow("nvidia") << "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2" << false;
        QTest::newRow("virgl") << "virgl (Intel(R) UHD Graphics 630)" << false;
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
        QTest::newRow("auto, GPU") << "auto" << "" << gpu << int(RendererChoice::QtDefault) << true;
        QTest::newRow("auto, llvmpipe") << "auto" << "" << cpu << int(RendererChoice::Software) << true;
        QTest::newRow("auto, no context") << "auto" << "" << "" << int(RendererChoice::Software) << true;
        QTest::newRow("empty setting is auto") << "" << "" << cpu << int(RendererChoice::Software) << true;
        QTest::newRow("unknown setting is auto") << "vulkan" << "" << gpu << int(RendererChoice::QtDefault) << true;
        QTest::newRow("opengl on llvmpipe") << "opengl" << "" << cpu << int(RendererChoice::OpenGL) << false;
        QTest::newRow("software on a GPU") << "Software " << "" << gpu << int(RendererChoice::Software) << false;
        QTest::newRow("environment wins over auto") << "auto" << "rhi" << cpu << int(RendererChoice::QtDefault) << false;
        QTest::newRow("environment wins over software")
            << "software" << "rhi" << gpu << int(RendererChoice::QtDefault) << false;
    }
    void choice()
    {
        QFETCH(QString, setting);
        QFETCH(QString, quickBackend);
        QFETCH(QString, probed);
        QFETCH(int, expected);
        QFETCH(bool, probes);
        int calls = 0;
        const auto r = RendererChoice::choose(setting, quickBackend, [&] {
            ++calls;
            return probed;
        });
        QCOMPARE(int(r), expected);
        QCOMPARE(calls, probes ? 1 : 0);
    }

};

QTEST_MAIN(TestRendererChoice)
#include "test_rendererchoice.moc"
