#include "QProcessStarter.h"

#include <QPointer>
#include <QProcess>

namespace {

class QtPipedProcess final : public PipedProcess {
public:
    explicit QtPipedProcess(QProcess* process) : m_process(process) {}

    ~QtPipedProcess() override {
        if (!m_process)
            return;
        // Deleting a running QProcess would kill the child; let it end on its
        // own (the helper exits once it reads "done" or its input closes) and
        // reap it then.
        if (m_process->state() == QProcess::NotRunning) {
            m_process->deleteLater();
            return;
        }
        QObject::connect(m_process, &QProcess::finished, m_process, &QObject::deleteLater);
    }

    void write(const QByteArray& bytes) override {
        if (m_process && m_process->state() == QProcess::Running)
            m_process->write(bytes);
    }

    void closeInput() override {
        if (m_process)
            m_process->closeWriteChannel();
    }

private:
    QPointer<QProcess> m_process;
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
    return std::make_unique<QtPipedProcess>(process);
}
