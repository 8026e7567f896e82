#pragma once

#include <QString>

// Names that come from outside (file names, device names a Bluetooth peer
// chose) go into one line of the notch: line breaks, tabs and other control
// characters become spaces, and undecodable bytes have already become U+FFFD.
QString singleLine(const QString& text);
