/*
 * Picks the graphics API for Qt Quick from the environment, the setting and, failing both, a trial
 * OpenGL context. apply() gathers the real inputs, choose() decides, and the result is handed to
 * QQuickWindow, which needs it before the first scene graph starts.
 */
#include "ui/rendererchoice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

bool RendererChoice::isCpuRasterizer(const QString& glRenderer)
{
    // Mesa's rasterizers name themselves so in GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)",
    // "softpipe", "Mesa X11 swrast"); its oldest one says "Software Rasterizer".
    static const char* const kNames[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    for (const char* name : kNames) {
        if (glRenderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

RendererChoice::Renderer RendererChoice::choose(const QString& setting, const QString& quickBackend,
                                                const std::function<QString()>& probe)
{
    // Tested before the setting, so the probe is not run and apply() leaves the graphics API
    // alone.
    if (!quickBackend.isEmpty())
        return QtDefault;
    const QString s = setting.trimmed().toLower();
    if (s == QLatin1String("opengl"))
        return OpenGL;
    if (s == QLatin1String("software"))
        return Software;
    // A missing probe counts as no OpenGL and gives Software. "llvmpipe (LLVM 15.0.6, 256 bits)"
    // does too, while a string with none of the known names gives QtDefault.
    const QString renderer = probe ? probe() : QString();
    return renderer.isEmpty() || isCpuRasterizer(renderer) ? Software : QtDefault;
}

QString RendererChoice::probeOpenGL()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    // The string belongs to the context, so it is copied into a QString while that context is
    // still current.
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

RendererChoice::Renderer RendererChoice::apply(const QString& setting)
{
    const Renderer r = choose(setting, qEnvironmentVariable("QT_QUICK_BACKEND"), &RendererChoice::probeOpenGL);
    if (r == OpenGL)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    else if (r == Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return r;
}
