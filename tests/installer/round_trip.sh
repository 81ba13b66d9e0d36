#!/usr/bin/env bash
# Installs an MSI silently in a fresh private Wine prefix, checks what it put
# there and that it works, uninstalls it and checks that nothing it added is
# left.
#   round_trip.sh MSI EARLIER_MSI STAGE BITS PREFIX_ARCH STATE CHECK_PROGRAM CLSID PROGID LIBID IID
# EARLIER_MSI is another build of the same version, installed first for MSI
# to replace; STAGE is the tree the MSI was made from; BITS (32 or 64) is the MSI's;
# PREFIX_ARCH (win32 or win64) the prefix's; CHECK_PROGRAM runs Varnick's five
# actions given the installed Varnick.exe; CLSID, PROGID, LIBID and IID are
# the component's identity, the keys its registration writes.
set -eEuo pipefail
# A step that stops the script names itself: Wine's reg and msiexec print
# their errors on the output the script throws away.
trap 'echo "round_trip.sh:$LINENO: \"$BASH_COMMAND\" exited $?" >&2' ERR
msi=$1 earlier=$2 stage=$3 bits=$4 arch=$5 state=$6 check=$7 clsid=$8 prog_id=$9 libid=${10} iid=${11}
here=$(cd "$(dirname "$0")" && pwd)
wine_env=$here/../../cmake/wine-env.sh

rm -rf "$state"
export QUALDEN_WINEPREFIX='' QUALDEN_WINEARCH=$arch
"$wine_env" setup "$state" >/dev/null
# A passed round trip leaves nothing; a failed one its logs and its prefix.
passed=0
trap '"$wine_env" teardown "$state"; [ "$passed" = 0 ] || rm -rf "$state"' EXIT
state=$(cd "$state" && pwd)
DISPLAY=$(cat "$state/display")
# No menu entries or .desktop files in $HOME from the shortcut.
export WINEPREFIX=$state/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY
drive_c=$WINEPREFIX/drive_c
# Debian's `wine` is the 32-bit loader: in a 64-bit prefix it starts the
# 32-bit msiexec, reg and cscript. The prefix's own ones need wine64.
loader=wine
[ "$arch" = win64 ] && loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
w() { env LC_ALL=zh_CN.UTF-8 "$loader" "$@"; }
windows_path() {
    local path
    path=$(realpath "$1")
    echo "Z:${path//\//\\}"
}
# shellcheck source=../support/checks.sh
. "$(dirname "$0")/../support/checks.sh"

program_files="Program Files" system=system32
if [ "$bits" = 32 ] && [ "$arch" = win64 ]; then program_files="Program Files (x86)" system=syswow64; fi
install_dir="C:\\$program_files\\Qualden"
installed=$drive_c/$program_files/Qualden
# The registry as callers of each bitness see it (32-bit ones through their
# redirected view); a 64-bit MSI describes the interface to both.
views=(32)
[ "$bits" = 64 ] && views=(32 64)

keys=("CLSID\\{$clsid}" "$prog_id" "TypeLib\\{$libid}" "Interface\\{$iid}")
# What callers of one bitness find under the component's keys, case folded
# (the registry ignores case; Wine spells one parent "Typelib").
dump_view() {
    local reg=reg key
    [ "$1" = 32 ] && [ "$arch" = win64 ] && reg='C:\windows\syswow64\reg.exe'
    for key in "${keys[@]}"; do
        echo "== $key"
        env LC_ALL=en_US.UTF-8 "$loader" "$reg" query "HKCR\\$key" /s 2>/dev/null | tr -d '\r' |
            tr '[:upper:]' '[:lower:]' || echo absent
    done
}
snapshot() {
    (cd "$drive_c" && find . | sort) >"$state/$1.files"
    local hive said
    for hive in hklm hkcu; do
        said=$(w reg export "$hive" "$(windows_path "$state")\\$1.$hive.reg" /y 2>&1) ||
            { echo "reg export $hive ($1) failed: $said" >&2; return 1; }
    done
}

# What regsvr32 writes for the DLL at the place the MSI puts it; taken back
# before the baseline below.
mkdir -p "$installed/bin"
cp "$stage/bin/Qualden.dll" "$installed/bin/"
w "C:\\windows\\$system\\regsvr32.exe" /s "$install_dir\\bin\\Qualden.dll" || fail "regsvr32 failed"
for view in "${views[@]}"; do dump_view "$view" >"$state/regsvr32$view.txt"; done
w "C:\\windows\\$system\\regsvr32.exe" /u /s "$install_dir\\bin\\Qualden.dll" || fail "regsvr32 /u failed"
rm -rf "$installed"
for view in "${views[@]}"; do dump_view "$view" >"$state/before$view.txt"; done
# The script host registers its own type library on first use: before the
# baseline, not inside the round trip.
echo 'WScript.Echo("ready");' >"$state/ready.js"
w "C:\\windows\\$system\\cscript.exe" //nologo "$(windows_path "$state/ready.js")" >/dev/null 2>&1 || true
snapshot before

echo "Installing an earlier build, then $(basename "$msi") over it, into a $arch prefix"
w msiexec /i "$(windows_path "$earlier")" /qn /l*v "$(windows_path "$state")\\earlier.log" ||
    fail "msiexec /i of the earlier build failed"
w msiexec /i "$(windows_path "$msi")" /qn /l*v "$(windows_path "$state")\\install.log" || fail "msiexec /i failed"

# Every file of the staged tree, byte for byte, and nothing in the other
# Program Files folder.
while IFS= read -r file; do
    cmp -s "$stage/$file" "$installed/$file" || fail "not installed as staged: $file"
done < <(cd "$stage" && find . -type f | sed 's|^\./||')
if [ "$program_files" != "Program Files" ] && [ -e "$drive_c/Program Files/Qualden" ]; then
    fail "files in the 64-bit Program Files"
fi

for view in "${views[@]}"; do
    diff -u "$state/regsvr32$view.txt" <(dump_view "$view") >"$state/registry$view.diff" ||
        fail "the registry ($view) is not what regsvr32 writes: $(cat "$state/registry$view.diff")"
done

shortcut=$(find "$drive_c/users" -path "*/Start Menu/Programs/Qualden/Varnick ($bits-bit).lnk" | head -n 1)
[ -n "$shortcut" ] || fail "no Start menu shortcut"
[ -z "$shortcut" ] || grep -aq 'Varnick.exe' "$shortcut" || fail "the shortcut does not name Varnick.exe"

# The installed-programs entry, in the view of the MSI's bitness.
arp_view=""
[ "$arch" = win64 ] && arp_view=/reg:$bits
# shellcheck disable=SC2086
entry=$(w reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s $arp_view | tr -d '\r' |
    awk -v RS= -v name="Qualden 1.0 ($bits-bit)" 'index($0, "REG_SZ    " name "\n")' || true)
entries=$(grep -c "DisplayName    REG_SZ    Qualden 1.0 ($bits-bit)$" <<<"$entry" || true)
[ "$entries" = 1 ] || fail "$entries installed-programs entries, wanted one (the later build replacing the earlier)"
grep -q 'DisplayVersion    REG_SZ    1.0$' <<<"$entry" || fail "installed-programs version: $entry"
grep -q 'Publisher    REG_SZ    the Qualden authors$' <<<"$entry" || fail "installed-programs publisher: $entry"
grep -qxF "    InstallLocation    REG_SZ    $install_dir\\" <<<"$entry" || fail "installed-programs location: $entry"

# A script host of the DLL's bitness creates the class. //B would hide a
# throw behind exit code 0, so the script says what happened.
cat >"$state/create.js" <<SCRIPT
try {
    var made = new ActiveXObject("$prog_id");
    WScript.Echo(made ? "created" : "null");
} catch (e) {
    WScript.Echo("failed: " + e.message);
}
SCRIPT
created=$(w "C:\\windows\\$system\\cscript.exe" //nologo "$(windows_path "$state/create.js")" 2>&1 | tr -d '\r' || true)
[ "$created" = created ] || fail "$prog_id from cscript: $created"

w "$check" "$install_dir\\bin\\Varnick.exe" || fail "Varnick's five actions"

# Repair, the way that works under Wine: the DLL and one of its keys taken
# away, then the package again with every feature to be reinstalled. (Wine's
# msiexec does not carry out /f with a product code, and hands /f's package
# path to the engine as if it were one; the engine itself repairs this
# package by its product code.)
echo "Repairing after the DLL and Qualden.Class1 are removed"
rm "$installed/bin/Qualden.dll"
reg_of_msi=reg
[ "$bits" = 32 ] && [ "$arch" = win64 ] && reg_of_msi='C:\windows\syswow64\reg.exe'
w "$reg_of_msi" delete 'HKCR\Qualden.Class1' /f >/dev/null || fail "could not delete HKCR\Qualden.Class1"
w msiexec /i "$(windows_path "$msi")" REINSTALL=ALL REINSTALLMODE=omus /qn /l*v "$(windows_path "$state")\\repair.log" ||
    fail "msiexec /i REINSTALL=ALL failed"
cmp -s "$stage/bin/Qualden.dll" "$installed/bin/Qualden.dll" || fail "the repair did not restore Qualden.dll"
for view in "${views[@]}"; do
    diff -u "$state/regsvr32$view.txt" <(dump_view "$view") >"$state/repaired$view.diff" ||
        fail "the registry ($view) after the repair is not what regsvr32 writes: $(cat "$state/repaired$view.diff")"
done

echo "Uninstalling"
w msiexec /x "$(windows_path "$msi")" /qn /l*v "$(windows_path "$state")\\uninstall.log" || fail "msiexec /x failed"
snapshot after
for view in "${views[@]}"; do
    diff -u "$state/before$view.txt" <(dump_view "$view") || fail "component keys left ($view)"
done
# The Windows Installer's own empty containers may stay: they are its, not
# the product's, and are there on every real Windows. Wine keeps passing
# state of its own under "Temporary System Parameters", and its display
# driver adds a video device key whenever it meets the display anew.
registry_text() {
    iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | awk -v RS= -v ORS='\n\n' '
        /^\[HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters[]\\]/ { next }
        /^\[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\/ { next }
        /^\[HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer(\\(Features|Products|UpgradeCodes))?|Microsoft\\Windows\\CurrentVersion\\Installer\\(UpgradeCodes|UserData(\\S-1-5-18(\\(Components|Products))?)?))\]$/ { next }
        { print }'
}
{ diff "$state/before.files" "$state/after.files" || true; } | grep '^[<>]' | grep -vx '> ./windows/Installer' &&
    fail "files differ after uninstalling"
for hive in hklm hkcu; do
    diff <(registry_text "$state/before.$hive.reg") <(registry_text "$state/after.$hive.reg") &&
        continue
    fail "the registry ($hive) differs after uninstalling"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; logs in $state"
    exit 1
fi
passed=1
echo "Round trip passed"
