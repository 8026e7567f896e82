#include "X11WindowSystem.h"

#include "platform/linux/X11Compositor.h"
#include "platform/linux/X11WindowHints.h"
#include "platform/linux/X11WindowShape.h"

X11WindowSystem::X11WindowSystem() : m_compositor(std::make_unique<X11Compositor>()) {
    m_compositor->onChange = [this] {
        if (onCompositingChange)
            onCompositingChange();
    };
}

X11WindowSystem::~X11WindowSystem() = default;

void X11WindowSystem::keepOnEveryDesktopAbove(std::uintptr_t window) {
    X11WindowHints::keepOnEveryDesktopAbove(static_cast<std::uint32_t>(window));
}

void X11WindowSystem::setBounding(std::uintptr_t window, const std::optional<QRegion>& region) {
    X11WindowShape::setBounding(static_cast<std::uint32_t>(window), region);
}

void X11WindowSystem::setInput(std::uintptr_t window, const QRegion& region) {
    X11WindowShape::setInput(static_cast<std::uint32_t>(window), region);
}

bool X11WindowSystem::isComposited() const {
    return m_compositor->isActive();
}
