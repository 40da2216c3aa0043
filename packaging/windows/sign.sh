#!/usr/bin/env bash
# Signs one Windows file in place with the certificate named by the environment:
# FENDREL_SIGN_PKCS12 (a PKCS#12 file) and FENDREL_SIGN_PASSWORD (its password). The password
# reaches osslsigncode through a pipe, never on a command line. The signing time is
# SOURCE_DATE_EPOCH, so that signing the same file twice gives the same bytes. With
# FENDREL_TIMESTAMP_URL, an RFC 3161 time-stamp server (SHA-256) countersigns the signature, so
# that it stays valid after the certificate expires (the bytes then differ from run to run).
#
#   sign.sh FILE
set -euo pipefail
file=$1
: "${FENDREL_SIGN_PKCS12:?names the PKCS#12 file to sign with}"
: "${SOURCE_DATE_EPOCH:?the signing time}"
signed="$file.signing"
trap 'rm -f "$signed"' EXIT
time_stamp=()
[ -z "${FENDREL_TIMESTAMP_URL:-}" ] || time_stamp=(-ts "$FENDREL_TIMESTAMP_URL")
osslsigncode sign -pkcs12 "$FENDREL_SIGN_PKCS12" \
    -readpass <(printf '%s' "${FENDREL_SIGN_PASSWORD:-}") \
    -h sha256 -n "Fendrel" -time "$SOURCE_DATE_EPOCH" "${time_stamp[@]}" \
    -in "$file" -out "$signed" >/dev/null
mv -f "$signed" "$file"
echo "signed $(basename "$file")"
