#!/usr/bin/env bash
# Makes the Windows artefacts from a built fendrel.exe: the executable as shipped, the per-user
# setup (NSIS) and the per-machine MSI (wixl), all signed when a certificate is given (see
# sign.sh), and the same bytes for the same input.
#
#   build_packages.sh EXE VERSION OUT_DIR
#
# SOURCE_DATE_EPOCH is the only time that reaches the artefacts (default: the last commit's).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$1 version=$2 out=$3

if [[ ! $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "build_packages: the version must be major.minor.patch, not '$version'" >&2
    exit 2
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

signing=""
if [ -n "${FENDREL_SIGN_PKCS12:-}" ]; then
    signing="$here/sign.sh"
    # The setup is made from another folder.
    FENDREL_SIGN_PKCS12=$(realpath "$FENDREL_SIGN_PKCS12")
    export FENDREL_SIGN_PKCS12
    if [ -z "${FENDREL_TIMESTAMP_URL:-}" ]; then
        echo "build_packages: FENDREL_TIMESTAMP_URL is not set: the signatures carry no time stamp and end with the certificate"
    fi
else
    echo "build_packages: FENDREL_SIGN_PKCS12 is not set: the artefacts are NOT signed"
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/stage"
rm -rf "$stage"
mkdir -p "$stage"
cp "$exe" "$stage/fendrel.exe"
cp "$root/icons/icon.ico" "$stage/icon.ico"
"$here/wizard_bitmap.sh" "$stage/icon.ico" "$stage/wizard.bmp"
"$here/../third_party_notices.sh" windows >"$stage/THIRD-PARTY-NOTICES.txt"
[ -z "$signing" ] || "$signing" "$stage/fendrel.exe"
# The MSI's cabinet keeps file dates: the commit's.
touch -d "@$SOURCE_DATE_EPOCH" "$stage/fendrel.exe" "$stage/icon.ico" "$stage/THIRD-PARTY-NOTICES.txt"

setup="$out/Fendrel-$version-x64-setup.exe"
nsis_args=(-V2 "-DVERSION=$version" "-DEXE=$stage/fendrel.exe" "-DICON=$stage/icon.ico"
           "-DNOTICES=$stage/THIRD-PARTY-NOTICES.txt" "-DWIZARD_BITMAP=$stage/wizard.bmp"
           "-DOUTFILE=$setup")
[ -z "$signing" ] || nsis_args+=("-DSIGN=$signing")
(cd "$here" && makensis "${nsis_args[@]}" setup.nsi)

# Each version its own product code, the same for every build of it; the package code follows
# every input of the package (the files it holds, its description, the tool and the time
# stamp), so that two different packages never share one.
read -r product_code package_code < <(/usr/bin/python3 - "$version" "$SOURCE_DATE_EPOCH" \
    "$(wixl --version 2>&1 | head -1)" "$here/fendrel.wxs" "$stage/fendrel.exe" \
    "$stage/icon.ico" "$stage/THIRD-PARTY-NOTICES.txt" <<'PY'
import hashlib, sys, uuid
upgrade_code = uuid.UUID("248FF276-2F6F-4546-A9CE-6755F13E6C2C")
version, epoch, tool, *files = sys.argv[1:]
digest = hashlib.sha256(f"{version}\n{epoch}\n{tool}\n".encode())
for name in files:
    digest.update(hashlib.sha256(open(name, "rb").read()).digest())
print(str(uuid.uuid5(upgrade_code, "product " + version)).upper(),
      str(uuid.uuid5(upgrade_code, "package " + digest.hexdigest())).upper())
PY
)
msi="$out/Fendrel-$version-x64.msi"
(cd "$stage" && wixl -a x64 -D "VERSION=$version" -D "PRODUCT_CODE=$product_code" \
    -o "$msi" "$here/fendrel.wxs")
/usr/bin/python3 "$here/fix_msi_summary.py" "$msi" "$package_code" "$SOURCE_DATE_EPOCH"
[ -z "$signing" ] || "$signing" "$msi"

cp "$stage/fendrel.exe" "$out/fendrel.exe"
rm -rf "$stage"
for artefact in "$out/fendrel.exe" "$setup" "$msi"; do
    printf '%s  %s bytes\n' "$artefact" "$(stat -c %s "$artefact")"
done
