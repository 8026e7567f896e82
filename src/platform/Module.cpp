// SPDX-License-Identifier: GPL-3.0-or-later
#include "Module.h"

#include "platform/Log.h"

#include <QFile>
#include <QString>

#include <dlfcn.h>

void* moduleSymbol(const QString& path, const char* symbol, const QString& what) {
    // RTLD_NOW resolves every symbol while opening, so a module missing one of its libraries fails
    // here.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void* found = module ? dlsym(module, symbol) : nullptr;
    if (!found)
        systemLog(QStringLiteral("%1 (%2)").arg(what, QString::fromLocal8Bit(dlerror())));
    return found;
}
