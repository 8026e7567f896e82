// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QString>

class QLockFile;

// One copy per user session: the session-bus name equal to the bundle
// identifier, or a lock file in $XDG_RUNTIME_DIR when there is no bus.
class SingleInstance final {
public:
    enum class Outcome { first, alreadyRunning };

    explicit SingleInstance(const QString& identifier);
    ~SingleInstance();

    Outcome claim();

private:
    QString m_identifier;
    std::unique_ptr<QLockFile> m_lock;
};
