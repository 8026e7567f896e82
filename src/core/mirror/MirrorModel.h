// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"

#include <QImage>
#include <QObject>

// The mirror tab's camera: off until the user turns it on, and off again as
// soon as the tab goes away, the notch closes or the program ends. Starting
// happens in the background; a turnOff that comes while the camera is still
// starting wins, so the camera is never left running behind a closed notch.
class MirrorModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool denied READ denied NOTIFY deniedChanged)
    Q_PROPERTY(bool noCamera READ noCamera NOTIFY noCameraChanged)

public:
    explicit MirrorModel(Camera& camera, QObject* parent = nullptr);
    ~MirrorModel() override;

    // The camera has started and the picture is shown.
    bool running() const { return m_running; }
    // Camera access is refused. Linux asks no permission for a camera, so
    // this stays false; the tab still knows how to say it.
    bool denied() const { return m_denied; }
    // No usable camera was found; stays true for the life of the process.
    bool noCamera() const { return m_noCamera || m_noDevice; }
    // Looks (cheaply) whether the machine has a camera at all, so the tab can say
    // there is none before anyone asks for the picture; a camera plugged in
    // later is found at the next look.
    void lookForCamera();
    // The newest picture, as the camera delivered it (not yet mirrored); null
    // while off.
    const QImage& frame() const { return m_frame; }

    void turnOn();
    void turnOff();

signals:
    void runningChanged(bool running);
    void deniedChanged(bool denied);
    void noCameraChanged(bool noCamera);
    void frameChanged();

private:
    void started(Camera::StartResult result);
    void receive(const QImage& frame);
    void setRunning(bool running);

    Camera& m_camera;
    bool m_running = false;
    bool m_denied = false;
    bool m_noCamera = false;
    bool m_noDevice = false;
    // The user asked for the camera and has not turned it off since.
    bool m_wanted = false;
    // Starts asked of the camera and not answered yet; only the answer to the
    // last one counts.
    int m_startsPending = 0;
    QImage m_frame;
};
