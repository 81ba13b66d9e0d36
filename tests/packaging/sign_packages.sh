#!/usr/bin/env bash
# Signs the offline build's packages with a throwaway certificate authority,
# checks every signature against it, and runs the signed binaries under Wine.
#   sign_packages.sh WORK PRESET C_COMPILER CONSUMER WINE_RUN WINE_STATE CHECK_VARNICK
# WORK is what offline_build.sh left; CONSUMER a C caller of the exports;
# CHECK_VARNICK presses Varnick's buttons given its Windows path.
set -euo pipefail
work=$1 preset=$2 c_compiler=$3 consumer=$4 wine_run=$5 wine_state=$6 check_varnick=$7
build=$work/src/build/$preset
keys=$work/signing
rm -rf "$keys" "$work/signed"
mkdir -p "$keys" "$work/signed"

# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
openssl_quiet() { openssl "$@" 2>>"$keys/openssl.log" >/dev/null; }

# A certificate authority, a code-signing certificate it issued, and a second
# authority that issued nothing here.
for ca in ca other-ca; do
    openssl_quiet req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Qualden test $ca" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign \
        -keyout "$keys/$ca.key" -out "$keys/$ca.pem"
done
openssl_quiet req -newkey rsa:2048 -nodes -subj "/CN=the Qualden authors" \
    -keyout "$keys/signer.key" -out "$keys/signer.csr"
printf '%s\n' basicConstraints=CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=codeSigning \
    >"$keys/signer.ext"
openssl_quiet x509 -req -in "$keys/signer.csr" -CA "$keys/ca.pem" -CAkey "$keys/ca.key" -CAcreateserial \
    -days 2 -extfile "$keys/signer.ext" -out "$keys/signer.pem"
openssl rand -hex 16 >"$keys/password"
openssl_quiet pkcs12 -export -inkey "$keys/signer.key" -in "$keys/signer.pem" -certfile "$keys/ca.pem" \
    -passout "file:$keys/password" -out "$keys/signer.pfx"

# The offline build, configured to sign (and to find wixl and osslsigncode
# where the system keeps them); its binaries are built already.
cmake -S "$work/src" -B "$build" -UCMAKE_IGNORE_PATH "-DQUALDEN_SIGN_PFX=$keys/signer.pfx" \
    "-DQUALDEN_SIGN_PASSWORD_FILE=$keys/password" >"$work/sign-configure.log" 2>&1 || {
    cat "$work/sign-configure.log"
    exit 1
}
for target in package installer; do
    cmake --build "$build" --target "$target" >"$work/sign-$target.log" 2>&1 || {
        tail -n 40 "$work/sign-$target.log"
        exit 1
    }
done

verified_by() {
    osslsigncode verify -CAfile "$keys/$2" -in "$1" >"$keys/verify.log" 2>&1
}
signed=$work/signed
cmake -E chdir "$signed" cmake -E tar xf "$(echo "$build"/package/Qualden-*-"$preset".zip)"
root=$(echo "$signed"/Qualden-*)
msi=$(echo "$build"/package/Qualden-*.msi)
stage=$build/package/installer-stage
# What each package carries, and the MSI itself.
for file in "$root/bin/Qualden.dll" "$root/bin/Varnick.exe" "$stage/bin/Qualden.dll" "$stage/bin/Varnick.exe" "$msi"; do
    verified_by "$file" ca.pem || fail "${file#"$work"/}: $(cat "$keys/verify.log")"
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
echo "Signed Qualden.dll, Varnick.exe and the MSI; each verifies against the test authority and runs"
