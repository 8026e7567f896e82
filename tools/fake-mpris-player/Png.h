// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// A small, valid RGB PNG (uncompressed deflate blocks, so no zlib is needed). The colours depend on
// `seed` and the byte length on `size`, so two tracks never share a picture or its length.
std::string makePng(int size, uint32_t seed);
