#pragma once

#include <QStringList>

class QDir;

// Draws the open card on each of its tabs, in their named states, into OUTDIR
// (all of them, or those in `wanted`). Needs the loopback lyrics service of
// main.cpp in TOBRIN_LRCLIB_URL. Returns how many were written, or -1 when
// one could not be saved.
int writeCardScenes(const QDir& out, const QStringList& wanted);
