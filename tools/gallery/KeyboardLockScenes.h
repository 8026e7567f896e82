// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QDir;

// Draws the keyboard lock's cover and clean tab in their named states into
// OUTDIR (all of them, or those in `wanted`). Returns how many were written,
// or -1 when one could not be saved.
int writeKeyboardLockScenes(const QDir& out, const QStringList& wanted);
