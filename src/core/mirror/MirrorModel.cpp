// SPDX-License-Identifier: GPL-3.0-or-later
#include "MirrorModel.h"

#include <algorithm>

#include <QPointer>

MirrorModel::MirrorModel(Camera& camera, QObject* parent) : QObject(parent), m_camera(camera) {
    // Each callback holds a QPointer, so an answer or frame that arrives after this model is
    // deleted finds self null and does nothing.
    QPointer<MirrorModel> self(this);
    m_camera.onStartResult = [self](Camera::StartResult result) {
        if (self)
            self->started(result);
    };
    m_camera.onFrame = [self](const QImage& frame) {
        if (self)
            self->receive(frame);
    };
}

MirrorModel::~MirrorModel() {
    // Stops the camera first, then clears both callbacks, so the camera keeps none that point at
    // this model.
    turnOff();
    m_camera.onStartResult = nullptr;
    m_camera.onFrame = nullptr;
}

void MirrorModel::lookForCamera() {
    const bool before = noCamera();
    m_noDevice = !m_camera.hasDevice();
    // Emits only when the combined flag flips. A noCamera reported by a failed start stays set
    // even if a device shows up.
    if (noCamera() != before)
        emit noCameraChanged(noCamera());
}

void MirrorModel::turnOn() {
    // A repeated turnOn while wanted is ignored, as is any turnOn when there is no camera or
    // access is denied.
    if (m_wanted || noCamera() || m_denied)
        return;
    m_wanted = true;
    ++m_startsPending;
    m_camera.start();
}

void MirrorModel::turnOff() {
    if (!m_wanted)
        return;
    m_wanted = false;
    setRunning(false);
    m_frame = QImage();
    emit frameChanged();
    // Queued behind any start still under way, so the camera ends stopped.
    m_camera.stop();
}

void MirrorModel::started(Camera::StartResult result) {
    // Clamped at zero in case an answer comes with nothing pending.
    m_startsPending = std::max(0, m_startsPending - 1);
    if (result == Camera::StartResult::noCamera) {
        // Only the last outstanding failure clears m_wanted. For example, with two starts pending,
        // a first answer of noCamera leaves one pending and the camera still wanted.
        if (m_startsPending == 0)
            m_wanted = false;
        if (!m_noCamera) {
            const bool before = noCamera();
            m_noCamera = true;
            if (!before)
                emit noCameraChanged(true);
        }
        return;
    }
    // An older start, or one the user has turned off since: its stop is already queued.
    if (m_startsPending > 0 || !m_wanted)
        return;
    setRunning(true);
}

void MirrorModel::receive(const QImage& frame) {
    // Frames that arrive after turnOff are dropped, so the frame stays null while the camera is
    // off.
    if (!m_wanted)
        return;
    m_frame = frame;
    emit frameChanged();
}

void MirrorModel::setRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged(running);
}
