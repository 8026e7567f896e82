#include "app/Application.h"
#include "app/LinuxPlatform.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"
#include "core/launch/LaunchWiring.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const BundleInfo bundle = LinuxPlatform::bundle();

    SingleInstance instance(bundle.identifier);
    if (instance.claim() == SingleInstance::Outcome::AlreadyRunning)
        return 0;

    QApplication::setApplicationName(QStringLiteral("Tobrin"));
    QApplication::setApplicationVersion(LaunchWiring::aboutVersion(bundle));
    // No window of ours is a main window; closing one must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QuitOnSignal quitOnSignal;
    const std::unique_ptr<PlatformServices> platform = LinuxPlatform::load(bundle);
    Application application(*platform);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &application, &Application::shutDown);
    application.start();
    return QApplication::exec();
}
