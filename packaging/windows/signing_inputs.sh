#!/usr/bin/env bash
# Records what the Windows artefacts' signatures depend on in STAMP, rewriting it only when that
# changed, so that the packaging step runs again when a certificate is given, replaced or taken
# away. Run at every build; an unsigned build says so every time.
#
#   signing_inputs.sh STAMP
set -euo pipefail
stamp=$1
if [ -n "${FENDREL_SIGN_PKCS12:-}" ]; then
    # The certificate file's digest, never its password.
    state="signed with $(sha256sum <"$FENDREL_SIGN_PKCS12" | cut -d' ' -f1)"
    state+=" time stamps from ${FENDREL_TIMESTAMP_URL:-none}"
else
    state="unsigned"
    echo "FENDREL_SIGN_PKCS12 is not set: the Windows artefacts are NOT signed"
fi
mkdir -p "$(dirname "$stamp")"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$state" ]; then
    printf '%s' "$state" >"$stamp"
fi
