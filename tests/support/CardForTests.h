// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Models.h"
#include "core/update/Updater.h"
#include "platform/fake/FakeStartAtLogin.h"
#include "platform/fake/UpdateFakes.h"
#include "ui/open/OpenCard.h"

// What the open card needs besides the models, for tests of other tabs: a
// login switch and an updater of a package-manager install on fakes, which
// never reaches out.
struct CardExtras {
    CardExtras(SettingsStore& settings, Scheduler& scheduler)
        : updater(Updater::Config{}, Updater::Services{network, signatures, files, tasks}, settings,
                  scheduler) {}

    CardParts parts(Models& models, const Clock& clock) {
        return {
            models, clock, login, updater, QStringLiteral("2.4.1"), QStringLiteral("https://tobrin.example")};
    }

    FakeStartAtLogin login;
    TableHttpGetter network;
    FakeSignatureCheck signatures;
    MemoryUpdateFiles files;
    ManualBackgroundTasks tasks;
    Updater updater;
};
