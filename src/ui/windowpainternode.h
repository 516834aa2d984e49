#pragma once

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <vector>

// A render node that draws straight into the window the software scene graph paints. What it
// draws is taken while its item is still, so the render thread reads nothing that moves.
template<typename Draw>
class WindowPainterNode : public QSGRenderNode
{
public:
    explicit WindowPainterNode(QQuickWindow* window)
        : m_window(window)
    {}
    std::vector<Draw> draws;
    QRectF bounds;

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return bounds; }

protected:
    // The painter of the window being rendered; null outside a software frame.
    QPainter* windowPainter() const
    {
        return static_cast<QPainter*>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
    }

private:
    QQuickWindow* m_window;
};
