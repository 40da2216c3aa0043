#!/usr/bin/env bash
# Builds every shipping artefact with the release presets: fendrel.exe, the per-user setup and
# the per-machine MSI in build/windows-release/packages/, and the Debian package of the Linux
# program in build/linux-release/packages/. The Windows files are signed when
# FENDREL_SIGN_PKCS12 names a PKCS#12 file (its password in FENDREL_SIGN_PASSWORD); otherwise
# unsigned, and said so.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh

cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release
