#!/usr/bin/env python3
"""Checks that built programs do not hold the secrets of the build in the clear.

    check-no-secrets.py AUTH_SETTINGS_FILE CONTROL BUNDLE_SECRETS_FILE FILE...

AUTH_SETTINGS_FILE is the build folder's auth/auth-settings.cmake (the seed and the
two response secrets as hexadecimal text). CONTROL is a program that does hold them
(the unit tests), so that a search that finds nothing is known to work.
BUNDLE_SECRETS_FILE is the owner-only file from which the build step of the program's
bundle resource takes its pass phrase, salt and vector; it is their control too, as
neither the program nor the unit tests hold them plain. Each FILE is a program, or a
package whose payload is checked file by file: an MSI (unpacked with msiextract) or a
.deb (unpacked with dpkg-deb). A secret counts as found when its bytes, or its
characters in UTF-16LE, stand anywhere in a file (for the salt and the vector: their
hexadecimal text in either case, or the bytes it stands for). The program keeps these
secrets only as scrambled pieces, so none of them may be found. Nothing here prints a
secret.
"""

import os
import re
import subprocess
import sys
import tempfile


def read_auth_settings(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    secrets = {}
    for name in ("AUTH_SEED_HEX", "AUTH_SECRET1_HEX", "AUTH_SECRET2_HEX"):
        match = re.search(r'set\(%s "([0-9a-f]+)"\)' % name, text)
        if not match:
            sys.exit("%s: no %s" % (path, name))
        secrets[name[:-4].lower()] = bytes.fromhex(match.group(1))
    return secrets


def forms(secret):
    """The byte forms a secret could take in a program: as stored, as UTF-8 of its
    codes (the response secrets are characters 0..255), and in UTF-16LE."""
    text = secret.decode("latin-1")
    return {secret, text.encode("utf-8"), text.encode("utf-16-le")}


def read_bundle_secrets(path):
    """The pass phrase, salt and vector, each with the byte forms it could take."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    values = {}
    for name in ("PASSPHRASE", "SALT_HEX", "IV_HEX"):
        match = re.search(r"set\(ENV\{PELLOKIN_BUNDLE_%s\} \[==\[(.*?)\]==\]\)" % name, text)
        if not match:
            sys.exit("%s: no PELLOKIN_BUNDLE_%s" % (path, name))
        values[name] = match.group(1)
    # The build takes nothing else; a value of another shape means the file was misread.
    if not re.fullmatch(r"[ -~]{18}", values["PASSPHRASE"]):
        sys.exit("%s: the pass phrase is not 18 printable ASCII characters" % path)
    secrets = {"bundle pass phrase": forms(values["PASSPHRASE"].encode("ascii"))}
    for name, which in (("SALT_HEX", "bundle salt"), ("IV_HEX", "bundle vector")):
        hex_text = values[name]
        if not re.fullmatch(r"[0-9A-Fa-f]{32}", hex_text):
            sys.exit("%s: the %s is not 32 hexadecimal digits" % (path, which))
        secrets[which] = set().union(*(forms(t.encode("ascii")) for t in (hex_text, hex_text.lower(), hex_text.upper())),
                                     {bytes.fromhex(hex_text)})
    return secrets


def payload_files(path, work):
    if path.endswith(".msi"):
        subprocess.run(["msiextract", "-C", work, path], check=True, stdout=subprocess.DEVNULL)
    elif path.endswith(".deb"):
        subprocess.run(["dpkg-deb", "-x", path, work], check=True)
    elif not os.path.isfile(path):
        sys.exit("%s: no such file" % path)
    else:
        return [path]
    found = []
    for root, _, names in os.walk(work):
        found.extend(os.path.join(root, name) for name in names)
    if not found:
        sys.exit("%s: the package holds no files" % path)
    return found


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    auth = read_auth_settings(argv[1])
    # The search must find the secrets where they are: the unit tests' program holds the
    # authentication settings plain, for the tests to compare against, and the build
    # step's secrets file the bundle's.
    bundle = read_bundle_secrets(argv[3])
    for control_path, group in ((argv[2], {which: forms(secret) for which, secret in auth.items()}), (argv[3], bundle)):
        with open(control_path, "rb") as f:
            control = f.read()
        for which, secret_forms in group.items():
            if not any(form in control for form in secret_forms):
                sys.exit("the search does not find the %s in %s, which holds it" % (which, control_path))
    secrets = {which: forms(secret) for which, secret in auth.items()}
    secrets.update(bundle)
    failures = 0
    checked = 0
    for path in argv[4:]:
        with tempfile.TemporaryDirectory() as work:
            for name in payload_files(path, work):
                if os.path.islink(name) or not os.path.isfile(name):
                    continue
                with open(name, "rb") as f:
                    data = f.read()
                checked += 1
                shown = os.path.relpath(name, work) if name.startswith(work) else name
                for which, secret_forms in secrets.items():
                    if any(form in data for form in secret_forms):
                        print("FAIL: %s holds the %s in the clear" % (shown, which))
                        failures += 1
    print("checked %d files for %d secrets" % (checked, len(secrets)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
