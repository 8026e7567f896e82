// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QDir;

// Draws the stats tab with sample figures into OUTDIR (all of its states, or
// those in `wanted`). Returns how many were written, or -1 when one could not
// be saved.
int writeStatsScenes(const QDir& out, const QStringList& wanted);
