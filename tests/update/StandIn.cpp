// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the bundle's program in the install tests: it runs the
// updater's launch steps the way the program does, writes what it saw to the
// file named by TOBRIN_STAND_IN_LOG, and with --wait stays until its input ends.

#include "core/update/Updater.h"
#include "platform/linux/BundleUpdateFiles.h"
#include "platform/linux/IniSettingsStore.h"
#include "platform/linux/LinuxBundle.h"
#include "platform/linux/QtBackgroundTasks.h"
#include "platform/linux/QtHttpGetter.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SodiumSignatureCheck.h"

#include <cstdio>
#include <cstring>

#include <QCoreApplication>
#include <QFile>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const BundleInfo bundle = LinuxBundle::forExecutable(QCoreApplication::applicationFilePath());
    const Updater::Installation installation = LinuxBundle::canReplaceItself(bundle.bundleDir)
                                                   ? Updater::Installation::bundle
                                                   : Updater::Installation::managed;
    IniSettingsStore settings;
    QtScheduler scheduler;
    QtHttpGetter network;
    SodiumSignatureCheck signatures;
    BundleUpdateFiles files(BundleUpdateFiles::standardStagingDir(bundle.bundleDir), bundle.bundleDir);
    QtBackgroundTasks tasks;
    Updater updater(Updater::Config::standard(bundle, installation), {network, signatures, files, tasks},
                    settings, scheduler);

    const bool parked = files.hasParkedCopy();
    updater.start();
    const std::optional<QString> from = updater.justUpdatedFrom();
    // The launch raises the updated peek with this version whenever the
    // updater names a previous one.
    const QString version = bundle.shortVersion.isEmpty() ? QStringLiteral("1") : bundle.shortVersion;
    const QString peek =
        from && !from->isEmpty() ? QStringLiteral("updated:") + version : QStringLiteral("none");

    QFile log(qEnvironmentVariable("TOBRIN_STAND_IN_LOG"));
    if (!log.open(QIODevice::Append))
        return 2;
    // The updater's sentence only when it has one at launch: a failed install.
    const QString status =
        updater.status().isEmpty() ? QString() : QStringLiteral(" status=") + updater.status();
    log.write(QStringLiteral("version=%1 from=%2 peek=%3 parked=%4 parkedNow=%5%6\n")
                  .arg(version, from.value_or(QStringLiteral("-")), peek, parked ? "yes" : "no",
                       files.hasParkedCopy() ? "yes" : "no", status)
                  .toUtf8());
    log.close();

    if (argc > 1 && std::strcmp(argv[1], "--wait") == 0) {
        while (std::fgetc(stdin) != EOF) {
        }
    }
    return 0;
}
