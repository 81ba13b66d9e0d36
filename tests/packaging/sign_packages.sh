#!/usr/bin/env bash
# Signs the offline build's packages with a throwaway certificate authority,
# each signature time-stamped by a time-stamp service of its own on loopback;
# checks every signature and time stamp against that authority, and runs the
# signed binaries under Wine. First, signing set up with a password file that
# is missing or holds a wrong password must stop the build with no package.
#   sign_packages.sh WORK PRESET C_COMPILER CONSUMER WINE_RUN WINE_STATE CHECK_VARNICK PYTHON
# WORK is what offline_build.sh left; CONSUMER a C caller of the exports;
# CHECK_VARNICK presses Varnick's buttons given its Windows path.
set -euo pipefail
work=$1 preset=$2 c_compiler=$3 consumer=$4 wine_run=$5 wine_state=$6 check_varnick=$7 python=$8
build=$work/src/build/$preset
keys=$work/signing
rm -rf "$keys" "$work/signed"
mkdir -p "$keys" "$work/signed"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
openssl_quiet() { openssl "$@" 2>>"$keys/openssl.log" >/dev/null; }

# A certificate authority, a code-signing and a time-stamping certificate it
# issued, and a second authority that issued nothing here.
for ca in ca other-ca; do
    openssl_quiet req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Qualden test $ca" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
        -keyout "$keys/$ca.key" -out "$keys/$ca.pem"
done
issue() {
    local name=$1 subject=$2 usage=$3
    openssl_quiet req -newkey rsa:2048 -nodes -subj "$subject" -keyout "$keys/$name.key" -out "$keys/$name.csr"
    printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature "extendedKeyUsage=$usage" \
        >"$keys/$name.ext"
    openssl_quiet x509 -req -in "$keys/$name.csr" -CA "$keys/ca.pem" -CAkey "$keys/ca.key" -CAcreateserial \
        -days 2 -extfile "$keys/$name.ext" -out "$keys/$name.pem"
}
issue signer "/CN=the Qualden authors" codeSigning
issue tsa "/CN=Qualden test time stamps" critical,timeStamping
openssl rand -hex 16 >"$keys/password"
openssl rand -hex 16 >"$keys/wrong-password"
openssl_quiet pkcs12 -export -inkey "$keys/signer.key" -in "$keys/signer.pem" -certfile "$keys/ca.pem" \
    -passout "file:$keys/password" -out "$keys/signer.pfx"

# The time-stamp service, answering with openssl ts -reply.
echo 01 >"$keys/tsa.serial"
printf '%s\n' "[ tsa ]" "default_tsa = test_tsa" "[ test_tsa ]" "serial = $keys/tsa.serial" \
    "signer_cert = $keys/tsa.pem" "certs = $keys/ca.pem" "signer_key = $keys/tsa.key" "signer_digest = sha256" \
    "default_policy = 1.2.3.4.1" "digests = sha1, sha256, sha384, sha512" "accuracy = secs:1" \
    "ess_cert_id_alg = sha256" >"$keys/tsa.cnf"
"$python" "$(dirname "$0")/timestamp_service.py" "$(command -v openssl)" "$keys/tsa.cnf" "$keys/tsa.url" \
    2>"$keys/tsa.log" &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    if [ -f "$keys/tsa.url" ] || ! kill -0 "$service" 2>/dev/null; then break; fi
    sleep 0.1
done
[ -f "$keys/tsa.url" ] || {
    cat "$keys/tsa.log"
    echo "FAIL: the time-stamp service did not start"
    exit 1
}
timestamp_url=$(cat "$keys/tsa.url")

# The offline build configured to sign with PASSWORD_FILE (and to find wixl
# and osslsigncode where the system keeps them), its binaries built already;
# then both packages made, each step's output in LOG.
packages_signed_with() {
    local password_file=$1 log=$2 target
    rm -f "$build"/package/Qualden-*.zip "$build"/package/Qualden-*.msi
    cmake -S "$work/src" -B "$build" -UCMAKE_IGNORE_PATH "-DQUALDEN_SIGN_PFX=$keys/signer.pfx" \
        "-DQUALDEN_SIGN_PASSWORD_FILE=$password_file" "-DQUALDEN_SIGN_TIMESTAMP_URL=$timestamp_url" >"$log" 2>&1 ||
        return 1
    for target in package installer; do
        cmake --build "$build" --target "$target" >>"$log" 2>&1 || return 1
    done
}

# Signing that cannot be done stops the build and says why, and no package
# is left behind: none unsigned, none half signed.
while IFS='|' read -r password_file wanted what; do
    log=$work/sign-$password_file.log
    if packages_signed_with "$keys/$password_file" "$log"; then
        fail "$what: the packages were made"
    elif ! grep -Eq "$wanted" "$log"; then
        fail "$what: the build did not say '$wanted': $(tail -n 20 "$log")"
    fi
    for package in "$build"/package/Qualden-*.zip "$build"/package/Qualden-*.msi; do
        [ ! -e "$package" ] || fail "$what: $(basename "$package") was left"
    done
done <<'ROWS'
no-such-password|Signing needs both QUALDEN_SIGN_PFX and QUALDEN_SIGN_PASSWORD_FILE|a missing password file
wrong-password|failed \([0-9]+\):|a wrong password
ROWS

packages_signed_with "$keys/password" "$work/sign.log" || {
    tail -n 40 "$work/sign.log"
    exit 1
}

verified_by() {
    osslsigncode verify -CAfile "$keys/$2" -TSA-CAfile "$keys/$2" -in "$1" >"$keys/verify.log" 2>&1
}
signed=$work/signed
cmake -E chdir "$signed" cmake -E tar xf "$(echo "$build"/package/Qualden-*-"$preset".zip)"
root=$(echo "$signed"/Qualden-*)
msi=$(echo "$build"/package/Qualden-*.msi)
stage=$build/package/installer-stage
# What each package carries, and the MSI itself.
for file in "$root/bin/Qualden.dll" "$root/bin/Varnick.exe" "$stage/bin/Qualden.dll" "$stage/bin/Varnick.exe" "$msi"; do
    verified_by "$file" ca.pem || fail "${file#"$work"/}: $(cat "$keys/verify.log")"
    grep -q "Timestamp Server Signature verification: ok" "$keys/verify.log" ||
        fail "${file#"$work"/} carries no time stamp of the service"
    if verified_by "$file" other-ca.pem; then fail "${file#"$work"/} verifies against an authority that did not issue its certificate"; fi
done
grep -q 'Message digest algorithm  *: SHA256' <(osslsigncode verify -CAfile "$keys/ca.pem" -in "$msi" 2>&1) ||
    fail "the MSI's digest is not SHA-256"
# The build's own binaries stay as the compiler made them.
for file in "$build/bin/Qualden.dll" "$build/bin/Varnick.exe"; do
    if verified_by "$file" ca.pem; then fail "${file#"$work"/} is signed in the build folder"; fi
done

# The symbols ZIP holds the binaries the ZIP ships: the signed ones.
symbols=$(echo "$build"/package/Qualden-*-"$preset"-symbols.zip)
if [ -f "$symbols" ]; then
    mkdir "$signed/symbols"
    cmake -E chdir "$signed/symbols" cmake -E tar xf "$symbols"
    for binary in Qualden.dll Varnick.exe; do
        cmp -s "$signed/symbols/$binary"/*/"$binary" "$root/bin/$binary" ||
            fail "the symbols ZIP's $binary is not the one the signed ZIP ships"
    done
fi

# The signed binaries still load and work: a caller linked against the signed
# package, and Varnick pressed through its window.
(cd "$root" && "$c_compiler" -Iinclude "$consumer" -Llib -lQualden -loleaut32 -o bin/caller.exe) || fail "linking a caller"
"$wine_run" "$wine_state" "$root/bin/caller.exe" || fail "a caller of the signed Qualden.dll"
varnick_path=$(realpath "$root/bin/Varnick.exe")
"$wine_run" "$wine_state" "$check_varnick" "Z:${varnick_path//\//\\}" || fail "the signed Varnick.exe's buttons"

[ "$failures" -eq 0 ] || exit 1
echo "Signed and time-stamped Qualden.dll, Varnick.exe and the MSI; each verifies against the test authority and runs"
