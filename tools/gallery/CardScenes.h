// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QDir;
class QUrl;

// Draws the open card on each of its tabs, in their named states, into OUTDIR
// (all of them, or those in `wanted`), with lyrics from the loopback service
// of main.cpp at `lyricsAddress`. Returns how many were written, or -1 when
// one could not be saved.
int writeCardScenes(const QDir& out, const QStringList& wanted, const QUrl& lyricsAddress);
