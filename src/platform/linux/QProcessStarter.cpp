// SPDX-License-Identifier: GPL-3.0-or-later
#include "QProcessStarter.h"

#include <cerrno>
#include <csignal>

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// What dropping the handle does to a child that still runs.
enum class OnRelease {
    // Let it end on its own (the keyboard-lock helper exits once it reads "done"
    // or its input closes) and reap it then: deleting a running QProcess
    // would kill it.
    letItEnd,
    // Stop it: a reading child goes with its handle, and reports nothing more.
    stop,
};

// The read end of the child's standard output. QProcess reads every byte a
// child writes as soon as it comes, with no way to hold off; this pipe is ours,
// so reading it can pause and leave the child waiting in its writes.
class OutputPipe final : public QObject {
public:
    static constexpr qsizetype chunkSize = 64 * 1024;

    OutputPipe(int fd, std::shared_ptr<ChildOutput> events, QProcess* process)
        : QObject(process), m_fd(fd), m_events(std::move(events)), m_notifier(fd, QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { readOnce(); });
        QObject::connect(process, &QProcess::finished, this, [this] {
            m_childEnded = true;
            drainAndEnd();
        });
    }

    ~OutputPipe() override { closeFd(); }

    void pause() {
        m_paused = true;
        m_notifier.setEnabled(false);
    }

    void resume() {
        if (!m_paused)
            return;
        m_paused = false;
        if (m_fd >= 0)
            m_notifier.setEnabled(true);
        if (m_childEnded)
            drainAndEnd();
    }

    // The handle is gone: nothing is reported any more.
    void forget() { *m_events = ChildOutput{}; }

private:
    enum class Read { more, empty, closed };

    Read readOnce() {
        if (m_fd < 0)
            return Read::closed;
        QByteArray bytes(chunkSize, Qt::Uninitialized);
        const ssize_t count = ::read(m_fd, bytes.data(), bytes.size());
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return Read::empty;
        if (count <= 0) {
            closeFd();
            return Read::closed;
        }
        bytes.truncate(count);
        // A copy: the receiver may drop the handle, and with it the callbacks, while it runs.
        if (const auto report = m_events->onOutput)
            report(bytes);
        return Read::more;
    }

    // Everything still in the pipe belongs to the child that ended, and is
    // reported before its end, unless reading is paused meanwhile.
    void drainAndEnd() {
        for (;;) {
            if (m_paused)
                return;
            const Read read = readOnce();
            if (read == Read::more)
                continue;
            // At the end of the pipe, or something the child started still holds it open: the
            // child itself is done either way.
            closeFd();
            reportEnd();
            return;
        }
    }

    void reportEnd() {
        if (m_ended)
            return;
        m_ended = true;
        if (const auto report = m_events->onEnded)
            report(ChildEnd::exited);
    }

    void closeFd() {
        if (m_fd < 0)
            return;
        m_notifier.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    std::shared_ptr<ChildOutput> m_events;
    QSocketNotifier m_notifier;
    bool m_paused = false;
    bool m_childEnded = false;
    bool m_ended = false;
};

class QtPipedProcess final : public PipedProcess {
public:
    static constexpr int graceMs = 1000;

    QtPipedProcess(QProcess* process, OutputPipe* output, OnRelease onRelease)
        : m_process(process), m_output(output), m_onRelease(onRelease) {}

    ~QtPipedProcess() override {
        if (m_output)
            m_output->forget();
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

    void pauseOutput() override {
        if (m_output)
            m_output->pause();
    }

    void resumeOutput() override {
        if (m_output)
            m_output->resume();
    }

private:
    QPointer<QProcess> m_process;
    QPointer<OutputPipe> m_output;
    OnRelease m_onRelease;
};

// The environment a helper starts with, whatever ours holds.
QProcessEnvironment helperEnvironment() {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    return environment;
}

} // namespace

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

std::unique_ptr<PipedProcess> QProcessStarter::startHelper(const QString& program,
                                                           const QStringList& arguments, ChildOutput output) {
    const QFileInfo file(program);
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return nullptr;
    auto* process = new QProcess;
    process->setProcessEnvironment(helperEnvironment());
    process->setWorkingDirectory(QStringLiteral("/"));
    return launch(process, program, arguments, std::move(output));
}

std::unique_ptr<PipedProcess>
QProcessStarter::startReading(const QString& program, const QStringList& arguments, ChildOutput output) {
    return launch(new QProcess(&m_readers), program, arguments, std::move(output));
}

std::unique_ptr<PipedProcess> QProcessStarter::launch(QProcess* process, const QString& program,
                                                      const QStringList& arguments, ChildOutput output) {
    const OnRelease onRelease = process->parent() ? OnRelease::stop : OnRelease::letItEnd;
    auto events = std::make_shared<ChildOutput>(std::move(output));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        QTimer::singleShot(0, process, [events] {
            if (events->onEnded)
                events->onEnded(ChildEnd::failedToStart);
        });
        return std::make_unique<QtPipedProcess>(process, nullptr, onRelease);
    }
    // The child's end blocks: a child writing faster than we read waits instead of failing.
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
    auto* pipe = new OutputPipe(ends[0], events, process);

    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const int childEnd = ends[1];
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec; dup2 leaves the copy open across exec.
    process->setChildProcessModifier([childEnd, parent, onRelease] {
        ::dup2(childEnd, STDOUT_FILENO);
        if (onRelease != OnRelease::stop)
            return;
        // A reading child must not outlive us, however we end (a crash, SIGKILL, the X
        // server's exit) and so never get to stop it: the kernel ends it with us. Had we
        // already gone before the request took hold, the child is the orphan it guards against.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });

    auto pid = std::make_shared<qint64>(0);
    QObject::connect(process, &QProcess::started, process, [process, pid, report = onStarted] {
        *pid = process->processId();
        if (report)
            report(*pid);
    });
    if (onFinished) {
        QObject::connect(process, &QProcess::finished, process,
                         [pid, report = onFinished](int exitCode, QProcess::ExitStatus status) {
                             report(*pid, status == QProcess::NormalExit ? exitCode : -1);
                         });
    }
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, events](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         // QProcess may say so from inside start(), before the caller holds the handle.
                         QTimer::singleShot(0, process, [events] {
                             if (const auto report = events->onEnded)
                                 report(ChildEnd::failedToStart);
                         });
                     });
    process->start(program, arguments, QIODevice::WriteOnly);
    ::close(childEnd);
    return std::make_unique<QtPipedProcess>(process, pipe, onRelease);
}
