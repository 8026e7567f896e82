#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

// A child process that reads lines we write to its standard input. Dropping
// the object neither kills nor waits for the process.
class PipedProcess {
public:
    virtual ~PipedProcess() = default;
    // Write failures (the child has gone) are ignored: the caller has no better move.
    virtual void write(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
};

// Starts children with a pipe on standard input and the null device on
// standard output and error.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Null when the program could not be started; decided before returning.
    virtual std::unique_ptr<PipedProcess> start(const QString& program, const QStringList& arguments) = 0;
};
