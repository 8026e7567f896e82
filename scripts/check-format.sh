#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file is not formatted with the repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
# Every source file names its licence in its first lines.
missing=$(git ls-files '*.cpp' '*.h' '*.c' '*.sh' '*.py' '*.pl' '*.cmake' 'CMakeLists.txt' |
  while read -r file; do head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$file"; done)
if [ -n "$missing" ]; then
  echo "These files lack the 'SPDX-License-Identifier: GPL-3.0-or-later' line:" >&2
  echo "$missing" >&2
  exit 1
fi
