#pragma once

#include <QString>
#include <functional>

// Which scene graph Qt Quick draws with, decided once before the first window exists.
// OpenGL that is rasterized on the CPU (Mesa's llvmpipe under Xvfb, in virtual machines and
// remote desktops, or without a GPU driver) redraws the whole window with many threads at
// every frame; Qt Quick's software scene graph draws the same views for a fraction of that.
//
//   RendererChoice::apply(AppSettings::get().renderer); // after QGuiApplication, before QML loads
//
// The setting is "auto" (the default), "opengl" or "software"; any other value counts as
// "auto". QT_QUICK_BACKEND, when set, wins over the setting: Qt reads it itself.
class RendererChoice
{
public:
    enum Renderer {
        QtDefault, // left to Qt (QT_QUICK_BACKEND is set, or OpenGL runs on a GPU)
        OpenGL,
        Software,
    };

    // True when an OpenGL renderer string names a rasterizer that runs on the CPU.
    static bool isCpuRasterizer(const QString& glRenderer);
    // The renderer for a setting, the value of QT_QUICK_BACKEND and a probe that gives the
    // OpenGL renderer string (empty when no context can be made). The probe runs only in "auto".
    static Renderer choose(const QString& setting, const QString& quickBackend, const std::function<QString()>& probe);
    // The renderer string of an offscreen OpenGL context, or empty when there is none.
    static QString probeOpenGL();
    // Chooses with the real environment and probe and sets QQuickWindow's graphics API.
    static Renderer apply(const QString& setting);
};
