// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessStarter.h"

#include <memory>
#include <vector>

#include <QByteArrayList>

// Records each started child and the lines written to it; can be told to
// fail. A test plays a reading child's part through its `output`.
class FakeProcessStarter final : public ProcessStarter {
public:
    struct Child {
        QString program;
        QStringList arguments;
        QByteArrayList writes;
        bool inputClosed = false;
        bool stopped = false;
        bool reading = false;
        bool outputPaused = false;
        // A helper answers every heartbeat line it is sent, as the real one does, until told not to.
        bool answersHeartbeats = true;
        ChildOutput output;
    };

    std::unique_ptr<PipedProcess> startHelper(const QString& program, const QStringList& arguments,
                                              ChildOutput output) override {
        if (failStarts)
            return nullptr;
        return add(program, arguments, std::move(output), false);
    }

    std::unique_ptr<PipedProcess> startReading(const QString& program, const QStringList& arguments,
                                               ChildOutput output) override {
        return add(program, arguments, std::move(output), true);
    }

    std::shared_ptr<Child> last() const { return children.empty() ? nullptr : children.back(); }

    bool failStarts = false;
    std::vector<std::shared_ptr<Child>> children;

private:
    class Pipe final : public PipedProcess {
    public:
        explicit Pipe(std::shared_ptr<Child> child) : m_child(std::move(child)) {}
        // Like the real one: a reading child goes with its handle.
        ~Pipe() override {
            if (m_child->reading)
                m_child->stopped = true;
        }
        void write(const QByteArray& bytes) override {
            if (m_child->inputClosed || m_child->stopped)
                return;
            m_child->writes.append(bytes);
            if (!m_child->reading && m_child->answersHeartbeats && bytes == "ok\n" &&
                m_child->output.onOutput)
                m_child->output.onOutput(bytes);
        }
        void closeInput() override { m_child->inputClosed = true; }
        void stop() override { m_child->stopped = true; }
        void pauseOutput() override { m_child->outputPaused = true; }
        void resumeOutput() override { m_child->outputPaused = false; }

    private:
        std::shared_ptr<Child> m_child;
    };

    std::unique_ptr<PipedProcess> add(const QString& program, const QStringList& arguments,
                                      ChildOutput output, bool reading) {
        auto child = std::make_shared<Child>();
        child->program = program;
        child->arguments = arguments;
        child->output = std::move(output);
        child->reading = reading;
        children.push_back(child);
        return std::make_unique<Pipe>(child);
    }
};
