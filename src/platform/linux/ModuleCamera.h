// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"

#include <memory>

#include <QString>

// The camera, with Qt Multimedia and its capture thread in a module opened the first
// time the mirror is turned on: until then the program maps none of it. A module that
// cannot be opened answers every start with noCamera.
class ModuleCamera final : public Camera {
public:
    explicit ModuleCamera(QString module);
    ~ModuleCamera() override;

    bool hasDevice() const override;
    void start() override;
    void stop() override;

private:
    bool load();

    QString m_module;
    bool m_tried = false;
    std::unique_ptr<Camera> m_camera;
};

// The one symbol the module exports: a new camera, owned by the caller.
using MakeCamera = Camera* (*)();
inline constexpr char makeCameraSymbol[] = "tobrinMakeCamera";
