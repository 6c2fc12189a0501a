#!/usr/bin/env python3
"""Checks that built programs do not hold the secrets of the build in the clear.

    check-no-secrets.py AUTH_SETTINGS_FILE CONTROL FILE...

AUTH_SETTINGS_FILE is the build folder's auth/auth-settings.cmake (the seed and the
two response secrets as hexadecimal text). CONTROL is a program that does hold them
(the unit tests), so that a search that finds nothing is known to work. Each FILE is a program, or a package
whose payload is checked file by file: an MSI (unpacked with msiextract) or a .deb
(unpacked with dpkg-deb). A secret counts as found when its bytes, or its characters
in UTF-16LE, stand anywhere in a file. The program keeps these secrets only as
scrambled pieces, so none of them may be found. Nothing here prints a secret.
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


def payload_files(path, work):
    if path.endswith(".msi"):
        subprocess.run(["msiextract", "-C", work, path], check=True, stdout=subprocess.DEVNULL)
    elif path.endswith(".deb"):
        subprocess.run(["dpkg-deb", "-x", path, work], check=True)
    else:
        return [path]
    found = []
    for root, _, names in os.walk(work):
        found.extend(os.path.join(root, name) for name in names)
    if not found:
        sys.exit("%s: the package holds no files" % path)
    return found


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    secrets = read_auth_settings(argv[1])
    # The search must find the secrets where they are: the unit tests' program holds them
    # plain, for the tests to compare against.
    with open(argv[2], "rb") as f:
        control = f.read()
    for which, secret in secrets.items():
        if not any(form in control for form in forms(secret)):
            sys.exit("the search does not find the %s in %s, which holds it" % (which, argv[2]))
    failures = 0
    checked = 0
    for path in argv[3:]:
        with tempfile.TemporaryDirectory() as work:
            for name in payload_files(path, work):
                if os.path.islink(name) or not os.path.isfile(name):
                    continue
                with open(name, "rb") as f:
                    data = f.read()
                checked += 1
                shown = os.path.relpath(name, work) if name.startswith(work) else name
                for which, secret in secrets.items():
                    if any(form in data for form in forms(secret)):
                        print("FAIL: %s holds the %s in the clear" % (shown, which))
                        failures += 1
    print("checked %d files for %d secrets" % (checked, len(secrets)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
