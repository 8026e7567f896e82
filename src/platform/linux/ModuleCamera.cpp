// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModuleCamera.h"

#include "platform/Module.h"
#include "platform/linux/VideoDevices.h"

ModuleCamera::ModuleCamera(QString module) : m_module(std::move(module)) {}

ModuleCamera::~ModuleCamera() = default;

bool ModuleCamera::hasDevice() const {
    return anyVideoDevice();
}

// Opens the module at most once: m_tried stays set after a failed open, so every later start
// answers noCamera at once instead of trying again. Returns whether a camera exists.
bool ModuleCamera::load() {
    if (m_camera || m_tried)
        return m_camera != nullptr;
    m_tried = true;
    const auto make = reinterpret_cast<MakeCamera>(
        moduleSymbol(m_module, makeCameraSymbol, QStringLiteral("the camera could not be loaded")));
    if (!make)
        return false;
    m_camera.reset(make());
    // The handlers are looked up when the inner camera calls, not copied now, so ones set after
    // loading are still reached.
    m_camera->onStartResult = [this](StartResult result) {
        if (onStartResult)
            onStartResult(result);
    };
    m_camera->onFrame = [this](const QImage& image) {
        if (onFrame)
            onFrame(image);
    };
    return true;
}

void ModuleCamera::start() {
    if (load()) {
        m_camera->start();
        return;
    }
    if (onStartResult)
        onStartResult(StartResult::noCamera);
}

void ModuleCamera::stop() {
    // Nothing was started without the module.
    if (m_camera)
        m_camera->stop();
}
