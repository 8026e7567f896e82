// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/LinuxPlatform.h"
#include "app/QuitOnSignal.h"
#include "app/RemoteControl.h"
#include "app/SessionLoss.h"
#include "app/SingleInstance.h"
#include "core/control/CommandLine.h"
#include "core/launch/LaunchWiring.h"

#include <cstdio>

#include <QApplication>

namespace {

// An action on the command line goes to the running copy; it needs no display,
// so it runs without one, from a terminal, a key binding or a script alike.
int runAction(int argc, char* argv[]) {
    // The command line's output is its own one line; Qt's notes on its way
    // out (D-Bus types unregistered at exit) are no news to the user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "tobrin: %s\n", qPrintable(message));
    });
    QCoreApplication app(argc, argv);
    const BundleInfo bundle = LinuxPlatform::bundle();
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return RemoteControl::run(CommandLine::parse(arguments, LaunchWiring::aboutVersion(bundle)),
                              bundle.identifier, *LinuxPlatform::clock());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1)
        return runAction(argc, argv);

    // Qt ends the program with an abort and a hint to reinstall it when it cannot
    // reach a display; say what is really missing instead.
    if (!LinuxPlatform::hasDisplay()) {
        std::fputs("Tobrin needs a graphical session (no display found).\n", stderr);
        return 1;
    }

    QApplication app(argc, argv);
    const BundleInfo bundle = LinuxPlatform::bundle();
    LinuxPlatform::prepareBuses();

    // A second start from the applications menu shows the running copy's card,
    // the way a second launch of a desktop program brings its window up.
    SingleInstance instance(bundle.identifier);
    if (instance.claim() == SingleInstance::Outcome::alreadyRunning) {
        CommandRequest open;
        open.kind = CommandRequest::Kind::call;
        open.method = QStringLiteral("Open");
        open.arguments = {QString()};
        RemoteControl::run(open, bundle.identifier, *LinuxPlatform::clock());
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Tobrin"));
    QApplication::setApplicationVersion(LaunchWiring::aboutVersion(bundle));
    // No window of ours is a main window; closing one must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QuitOnSignal quitOnSignal;
    SessionLoss sessionLoss;
    SessionLoss::logDisplayLoss();
    const std::unique_ptr<PlatformServices> platform = LinuxPlatform::load(bundle);
    Application application(*platform);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &application, &Application::shutDown);
    application.start();
    return QApplication::exec();
}
