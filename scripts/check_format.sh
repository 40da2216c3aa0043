#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what the pinned clang-format makes of it.
# One version for everybody: formatters of other versions disagree on details.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
git ls-files -z '*.cpp' '*.hpp' '*.h' '*.inc' | xargs -0 clang-format-19 --dry-run --Werror
