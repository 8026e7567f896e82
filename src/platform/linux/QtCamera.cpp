// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtCamera.h"

#include "platform/linux/VideoDevices.h"
#include "platform/linux/VideoSinkFrames.h"

#include <optional>

#include <QCamera>
#include <QCameraDevice>
#include <QDir>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

// Lives on the camera thread: every Qt Multimedia object is made, used and
// dropped there.
class QtCamera::Worker final : public QObject {
public:
    Worker(QtCamera& owner, VideoSinkFrames& frames) : m_owner(owner), m_frames(frames) {}

    // Configures only while no camera is held, so a start after a stop reuses the same device and
    // session. The result is judged by the camera's error right after start(): any error is
    // reported as noCamera, just like a missing device.
    void start() {
        if (!m_camera && !configure()) {
            report(StartResult::noCamera);
            return;
        }
        m_camera->start();
        report(m_camera->error() == QCamera::NoError ? StartResult::started : StartResult::noCamera);
    }

    void stop() {
        if (m_camera)
            m_camera->stop();
    }

    // Drops the session before the camera and sink it was given, and the sink last. That way the
    // session never outlives the objects it points to.
    void release() {
        stop();
        m_session.reset();
        m_camera.reset();
        m_sink.reset();
    }

private:
    bool configure() {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return false;
        auto camera = std::make_unique<QCamera>(device);
        if (camera->error() != QCamera::NoError)
            return false;
        const QList<QCameraFormat> formats = device.videoFormats();
        if (!formats.isEmpty()) {
            std::vector<Mode> modes;
            for (const QCameraFormat& format : formats) {
                const QVideoFrameFormat::PixelFormat pixels = format.pixelFormat();
                modes.push_back(
                    {format.resolution(), format.maxFrameRate(), pixels == QVideoFrameFormat::Format_Jpeg});
            }
            // Modes were built in the same order as formats, so the returned index picks the
            // matching format. When nothing fits, chooseMode returns 0 and the device's first
            // format is used.
            camera->setCameraFormat(formats.at(qsizetype(chooseMode(modes))));
        }
        m_sink = std::make_unique<QVideoSink>();
        // The frame reader follows the sink before the session starts feeding it, so no early
        // frame is missed.
        m_frames.follow(m_sink.get());
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(camera.get());
        m_session->setVideoSink(m_sink.get());
        // The camera is stored only once everything is set up. A failed configure therefore leaves
        // m_camera null, and the next start() tries again from scratch.
        m_camera = std::move(camera);
        return true;
    }

    void report(StartResult result) {
        // Queued to the owner, so the answer runs on the main thread where QtCamera lives, never
        // on the camera thread.
        QMetaObject::invokeMethod(
            &m_owner, [owner = &m_owner, result] { owner->answer(result); }, Qt::QueuedConnection);
    }

    QtCamera& m_owner;
    VideoSinkFrames& m_frames;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
};

QtCamera::QtCamera(QObject* parent) : QObject(parent), m_frames(new VideoSinkFrames(this)) {
    m_thread.setObjectName(QStringLiteral("tobrin.mirror"));
    m_worker = new Worker(*this, *m_frames);
    m_worker->moveToThread(&m_thread);
    // The worker is deleted on its own thread once that thread's event loop has ended.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_frames->onFrame = [this](const QImage& image) {
        if (onFrame)
            onFrame(image);
    };
    m_thread.start();
}

QtCamera::~QtCamera() {
    // The device is closed on its own thread before that thread ends.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->release(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool QtCamera::hasDevice() const {
    return anyVideoDevice();
}

void QtCamera::start() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->start(); }, Qt::QueuedConnection);
}

void QtCamera::stop() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->stop(); }, Qt::QueuedConnection);
}

void QtCamera::answer(StartResult result) {
    if (onStartResult)
        onStartResult(result);
}

// Example: for 1920×1080@30, 1280×720@30 JPEG, 1280×720@30 raw and 640×480@60, the first is too
// large. The two 720p modes tie on area, and the raw one wins, giving index 2. If every mode runs
// below 24 fps, the result is 0.
std::size_t QtCamera::chooseMode(const std::vector<Mode>& modes) {
    constexpr int maxWidth = 1280;
    constexpr int maxHeight = 720;
    constexpr double smooth = 24;
    std::optional<std::size_t> best;
    const auto better = [](const Mode& a, const Mode& b) {
        // The area is computed in 64 bits so a large width times height cannot overflow int.
        const qint64 areaA = qint64(a.resolution.width()) * a.resolution.height();
        const qint64 areaB = qint64(b.resolution.width()) * b.resolution.height();
        if (areaA != areaB)
            return areaA > areaB;
        return !a.compressed && b.compressed;
    };
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const Mode& mode = modes[i];
        if (mode.resolution.width() > maxWidth || mode.resolution.height() > maxHeight ||
            mode.maxFrameRate < smooth)
            continue;
        if (!best || better(mode, modes[*best]))
            best = i;
    }
    return best.value_or(0);
}
