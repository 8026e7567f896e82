#include "QProcessStarter.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

// What dropping the handle does to a child that still runs.
enum class OnRelease {
    // Let it end on its own (the key-lock helper exits once it reads "done"
    // or its input closes) and reap it then: deleting a running QProcess
    // would kill it.
    letItEnd,
    // Stop it: a reading child goes with its handle, and reports nothing more.
    stop,
};

class QtPipedProcess final : public PipedProcess {
public:
    static constexpr int graceMs = 1000;

    QtPipedProcess(QProcess* process, OnRelease onRelease) : m_process(process), m_onRelease(onRelease) {}

    ~QtPipedProcess() override {
        if (!m_process)
            return;
        if (m_onRelease == OnRelease::stop) {
            m_process->disconnect();
            stop();
        }
        if (m_process->state() == QProcess::NotRunning) {
            m_process->deleteLater();
            return;
        }
        QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }

    void write(const QByteArray& bytes) override {
        // A child still starting keeps what is written until it runs.
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->write(bytes);
    }

    void closeInput() override {
        if (m_process)
            m_process->closeWriteChannel();
    }

    void stop() override {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return;
        m_process->closeWriteChannel();
        m_process->terminate();
        // A child that ignores SIGTERM is killed after the grace period,
        // without anyone waiting for it meanwhile.
        QPointer<QProcess> process = m_process;
        QTimer::singleShot(graceMs, process, [process] {
            if (process && process->state() != QProcess::NotRunning)
                process->kill();
        });
    }

private:
    QPointer<QProcess> m_process;
    OnRelease m_onRelease;
};

} // namespace

std::unique_ptr<PipedProcess> QProcessStarter::start(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments, QIODevice::WriteOnly);
    if (!process->waitForStarted()) {
        delete process;
        return nullptr;
    }
    const qint64 pid = process->processId();
    if (onFinished) {
        QObject::connect(process, &QProcess::finished, process,
                         [pid, report = onFinished](int exitCode, QProcess::ExitStatus status) {
                             report(pid, status == QProcess::NormalExit ? exitCode : -1);
                         });
    }
    if (onStarted)
        onStarted(pid);
    return std::make_unique<QtPipedProcess>(process, OnRelease::letItEnd);
}

QProcessStarter::QProcessStarter() = default;

QProcessStarter::~QProcessStarter() {
    // The event loop is over: a reading child still running (one that ignored
    // SIGTERM during its grace period) is killed now rather than left behind.
    for (QProcess* process : m_readers.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect();
        if (process->state() == QProcess::NotRunning)
            continue;
        process->kill();
        process->waitForFinished(1000);
    }
}

std::unique_ptr<PipedProcess>
QProcessStarter::startReading(const QString& program, const QStringList& arguments, ChildOutput output) {
    auto* process = new QProcess(&m_readers);
    process->setStandardErrorFile(QProcess::nullDevice());
    auto events = std::make_shared<ChildOutput>(std::move(output));
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, events] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (!bytes.isEmpty() && events->onOutput)
            events->onOutput(bytes);
    });
    QObject::connect(process, &QProcess::finished, process, [process, events] {
        // Output still in the pipe belongs to the child that ended.
        const QByteArray rest = process->readAllStandardOutput();
        if (!rest.isEmpty() && events->onOutput)
            events->onOutput(rest);
        if (events->onEnded)
            events->onEnded(ChildEnd::exited);
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, events](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart || !events->onEnded)
                return;
            // QProcess may say so from inside start(), before the caller holds the handle.
            QTimer::singleShot(0, process, [events] { events->onEnded(ChildEnd::failedToStart); });
        });
    if (onStarted)
        QObject::connect(process, &QProcess::started, process,
                         [process, report = onStarted] { report(process->processId()); });
    process->start(program, arguments);
    return std::make_unique<QtPipedProcess>(process, OnRelease::stop);
}
