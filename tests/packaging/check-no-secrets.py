#!/usr/bin/env python3
"""Checks that built programs do not hold the secrets of the build in the clear.

    check-no-secrets.py [--nm NM] AUTH_SETTINGS_FILE CONTROL BUNDLE_SECRETS_FILE FILE...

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

Each program among the files (ELF or PE) is also read with NM (the binutils nm of its
toolchain, `nm` by default), the way anyone would look for the pieces: a shipped
program carries no symbol table at all (nm lists nothing), and its dynamic table
(nm -D, ELF) or export table (PE, read with the objdump beside NM) defines no C++
symbol of its own (those of namespace std are the standard library's) and nothing
whose name speaks of a piece, key, seed, secret or token.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# Names that would lead a reader to the secrets: the pieces and their keys, the seed,
# the response secrets, the token functions and the bundle's pieces.
TELLING_NAME = re.compile(r"Piece|Seed|Secret|Token|Scrambled|PassPhrase|SaltHex|IvHex|AuthBuild")
# C++ symbols of namespace std (a name, or its typeinfo, vtable or a static of one of its
# functions): the standard library's copies of its own data and the single copies of
# its templates' typeinfo, which the dynamic linker must see to bind one for all. They
# name nothing of the program.
STANDARD_LIBRARY = re.compile(r"_Z(?:T[ISV]|Z)?N?St")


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


def program_kind(data):
    if data[:4] == b"\x7fELF":
        return "elf"
    if data[:2] == b"MZ" and len(data) > 0x40:
        at = int.from_bytes(data[0x3C:0x40], "little")
        if data[at:at + 4] == b"PE\0\0":
            return "pe"
    return None


def symbol_lines(nm, *args):
    run = subprocess.run([nm, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # nm says "no symbols" on its error stream, and fails on a file without a dynamic table.
    if run.returncode != 0 and "no symbols" not in run.stderr:
        sys.exit("%s %s failed: %s" % (nm, " ".join(args), run.stderr.strip()))
    return [line for line in run.stdout.splitlines() if line.strip() and not line.endswith(":")]


def pe_exports(objdump, path):
    """The names in a PE file's export table."""
    run = subprocess.run([objdump, "-p", path], stdout=subprocess.PIPE, text=True, check=True)
    names = []
    in_table = False
    for line in run.stdout.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_table = True
        elif in_table and not line.strip():
            in_table = False
        elif in_table:
            names.append(line.split()[-1])
    return names


def symbol_failures(nm, path, shown, kind):
    """What the program's symbol tables give away, one text per finding."""
    failures = []
    listed = symbol_lines(nm, "--defined-only", path)
    if listed:
        telling = [line for line in listed if TELLING_NAME.search(line.split()[-1])]
        failures.append("%s carries a symbol table of %d symbols, %d of them naming pieces, seeds, secrets or tokens"
                        % (shown, len(listed), len(telling)))
    if kind == "elf":
        exported = [line.split()[-1] for line in symbol_lines(nm, "-D", "--defined-only", path)]
    else:
        objdump = os.path.join(os.path.dirname(nm), os.path.basename(nm).replace("nm", "objdump"))
        if not shutil.which(objdump):
            sys.exit("no %s to read the export table of %s" % (objdump, shown))
        exported = pe_exports(objdump, path)
    cxx = [name for name in exported if name.startswith("_Z") and not STANDARD_LIBRARY.match(name)]
    telling = [name for name in exported if TELLING_NAME.search(name)]
    if cxx:
        failures.append("%s exports %d C++ symbols" % (shown, len(cxx)))
    if telling:
        failures.append("%s exports %d symbols naming pieces, seeds, secrets or tokens" % (shown, len(telling)))
    return failures


def main(argv):
    nm = "nm"
    if len(argv) > 2 and argv[1] == "--nm":
        nm = argv[2]
        argv = argv[:1] + argv[3:]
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
    programs = 0
    for path in argv[4:]:
        with tempfile.TemporaryDirectory() as work:
            for name in payload_files(path, work):
                if os.path.islink(name) or not os.path.isfile(name):
                    continue
                with open(name, "rb") as f:
                    data = f.read()
                checked += 1
                shown = os.path.relpath(name, work) if name.startswith(work) else name
                kind = program_kind(data)
                if kind:
                    programs += 1
                    for failure in symbol_failures(nm, name, shown, kind):
                        print("FAIL: " + failure)
                        failures += 1
                for which, secret_forms in secrets.items():
                    if any(form in data for form in secret_forms):
                        print("FAIL: %s holds the %s in the clear" % (shown, which))
                        failures += 1
    print("checked %d files for %d secrets, and the symbol tables of %d programs" % (checked, len(secrets), programs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
