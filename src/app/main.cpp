#include "app/AppDelegate.h"
#include "app/QuitOnSignal.h"
#include "app/SingleInstance.h"
#include "platform/linux/LinuxBundle.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const BundleInfo bundle = LinuxBundle::forExecutable(QCoreApplication::applicationFilePath());

    SingleInstance instance(bundle.identifier);
    if (instance.claim() == SingleInstance::Outcome::AlreadyRunning)
        return 0;

    QApplication::setApplicationName(QStringLiteral("Tobrin"));
    QApplication::setApplicationVersion(AppDelegate::aboutVersion(bundle));
    // No window of ours is a main window; closing one must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QuitOnSignal quitOnSignal;
    AppDelegate delegate(bundle);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
