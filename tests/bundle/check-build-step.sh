#!/bin/sh
# Checks the output of scripts/build-webview2-resource with other tools: the digest
# with sha256sum, the ciphertext with `openssl kdf` + `openssl enc`, the archive
# with Python's zipfile, against the files of the front end; and that the same
# inputs give the same bytes and bad inputs a clear failure.
#   check-build-step.sh SCRIPT FRONTEND_DIR WORK_DIR
set -eu
script=$1 frontend=$2 work=$3
rm -rf "$work" && mkdir -p "$work"

# Fixed test values, not secrets of any build.
export PELLOKIN_BUNDLE_PASSPHRASE='check-build-step18'
export PELLOKIN_BUNDLE_SALT_HEX='8899aabbccddeeff0011223344556677'
export PELLOKIN_BUNDLE_IV_HEX='00112233445566778899aabbccddeeff'

fail() { echo "FAIL: $*" >&2; exit 1; }

"$script" "$frontend" "$work/out.bin" > "$work/stdout"
digest=$(tail -n 1 "$work/stdout")
echo "$digest" | grep -Eq '^[0-9a-f]{64}$' || fail "last line is not a digest: $digest"
[ "$digest" = "$(sha256sum "$work/out.bin" | cut -d' ' -f1)" ] || fail "digest differs from sha256sum"
[ $(( $(stat -c %s "$work/out.bin") % 16 )) -eq 0 ] || fail "ciphertext length is no multiple of 16"

"$script" "$frontend" "$work/again.bin" > /dev/null
cmp -s "$work/out.bin" "$work/again.bin" || fail "the same inputs gave different bytes"

key=$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt "pass:$PELLOKIN_BUNDLE_PASSPHRASE" \
  -kdfopt "hexsalt:$PELLOKIN_BUNDLE_SALT_HEX" -kdfopt iter:120000 PBKDF2 | tr -d ':\n')
openssl enc -d -aes-256-cbc -K "$key" -iv "$PELLOKIN_BUNDLE_IV_HEX" -in "$work/out.bin" -out "$work/archive.zip" \
  || fail "openssl could not decipher the resource"

python3 - "$work/archive.zip" "$frontend" <<'PY' || fail "the archive does not hold the front end"
import os, sys, zipfile
archive, frontend = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive) as z:
    assert z.testzip() is None, "CRC error"
    names = z.namelist()
    expected = sorted(os.path.relpath(os.path.join(r, f), frontend).replace(os.sep, "/")
                      for r, _, fs in os.walk(frontend) for f in fs)
    assert sorted(names) == expected, (names, expected)
    for name in names:
        with open(os.path.join(frontend, name), "rb") as f:
            assert z.read(name) == f.read(), name
PY

# Bad inputs: a clear message and a non-zero exit, and no digest.
mkdir -p "$work/empty"
expect_failure() {
  if "$@" > "$work/bad.out" 2> "$work/bad.err"; then fail "accepted: $*"; fi
  [ -s "$work/bad.err" ] || fail "no message for: $*"
}
expect_failure "$script" "$work/missing" "$work/x.bin"
expect_failure "$script" "$work/empty" "$work/x.bin"
expect_failure "$script" "$frontend"
PELLOKIN_BUNDLE_SALT_HEX=abc expect_failure "$script" "$frontend" "$work/x.bin"
PELLOKIN_BUNDLE_IV_HEX=zz112233445566778899aabbccddeeff expect_failure "$script" "$frontend" "$work/x.bin"
PELLOKIN_BUNDLE_PASSPHRASE=short expect_failure "$script" "$frontend" "$work/x.bin"
grep -q "$PELLOKIN_BUNDLE_PASSPHRASE" "$work/stdout" && fail "the pass phrase was printed"
echo "build step output checked"
