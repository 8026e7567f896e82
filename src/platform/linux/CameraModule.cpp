// SPDX-License-Identifier: GPL-3.0-or-later
// The module the program opens for the camera: QtCamera, with Qt Multimedia.

#include "platform/linux/ModuleCamera.h"
#include "platform/linux/QtCamera.h"

extern "C" Q_DECL_EXPORT Camera* tobrinMakeCamera() {
    return new QtCamera;
}
