#!/usr/bin/env python3
"""Reads the resources and imports of a built Windows binary, as Windows would see them.

check_pe.py <binary> --version 0.1.11.0 --kind exe|dll [--icon] [--execution-level requireAdministrator]

The binary must carry a version block whose fixed file and product versions and whose FileVersion
and ProductVersion strings are the given version, a manifest asking for the given rights (no
elevation, asInvoker, unless told) and for version 6 of the common controls, and (with --icon) an
icon group. It may import only DLLs that come with Windows: the compiler's runtime must be linked
in, not left beside the binary.
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# DLLs every Windows installation has, in the system folder. The api-ms-win-* names are the
# system's own forwarders.
SYSTEM_DLLS = {
    "advapi32.dll",
    "comctl32.dll",
    "comdlg32.dll",
    "crypt32.dll",
    "d2d1.dll",
    "d3d11.dll",
    "dwrite.dll",
    "dxgi.dll",
    "gdi32.dll",
    "gdiplus.dll",
    "imm32.dll",
    "kernel32.dll",
    "msvcrt.dll",
    "ole32.dll",
    "oleaut32.dll",
    "opengl32.dll",
    "rpcrt4.dll",
    "setupapi.dll",
    "shell32.dll",
    "shlwapi.dll",
    "user32.dll",
    "uuid.dll",
    "version.dll",
    "winhttp.dll",
    "wininet.dll",
    "winmm.dll",
    "winspool.drv",
    "ws2_32.dll",
    "wsock32.dll",
    "ucrtbase.dll",
    "dwmapi.dll",
    "uxtheme.dll",
    "shcore.dll",
    "avrt.dll",
    "mfplat.dll",
    "ksuser.dll",
    "msimg32.dll",
}

# Resource types as wrestool numbers them.
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def resource_types(binary):
    listing = run("wrestool", "-l", str(binary)).decode()
    types = set()
    for line in listing.splitlines():
        match = re.search(r"--type=(\d+)", line)
        if match:
            types.add(int(match.group(1)))
    return listing, types


def extract(binary, kind):
    return run("wrestool", "-x", "--raw", f"--type={kind}", str(binary))


def version_strings(block):
    """The VS_FIXEDFILEINFO versions and the StringFileInfo values of a version resource."""
    signature = block.find(b"\xbd\x04\xef\xfe")
    if signature < 0:
        return None, None, {}
    words = [int.from_bytes(block[signature + 8 + 4 * i : signature + 12 + 4 * i], "little") for i in range(4)]

    def dotted(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    text = block.decode("utf-16-le", errors="replace")
    values = {}
    for key in ("FileVersion", "ProductVersion", "CompanyName", "ProductName"):
        match = re.search(key + r"\x00+([^\x00]+)", text)
        if match:
            values[key] = match.group(1)
    return dotted(words[0], words[1]), dotted(words[2], words[3]), values


def imported_dlls(binary):
    dump = run("x86_64-w64-mingw32-objdump", "-p", str(binary)).decode(errors="replace")
    return sorted({name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", type=Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--kind", choices=("exe", "dll"), required=True)
    parser.add_argument("--icon", action="store_true")
    parser.add_argument("--company", required=True)
    parser.add_argument("--execution-level", default="asInvoker")
    args = parser.parse_args()

    failures = []
    listing, types = resource_types(args.binary)
    print(listing)

    if RT_VERSION not in types:
        failures.append("no version block")
    else:
        file_version, product_version, values = version_strings(extract(args.binary, RT_VERSION))
        print(f"fixed file version {file_version}, fixed product version {product_version}, {values}")
        for name, found in (
            ("fixed file version", file_version),
            ("fixed product version", product_version),
            ("FileVersion", values.get("FileVersion")),
            ("ProductVersion", values.get("ProductVersion")),
        ):
            if found != args.version:
                failures.append(f"{name} is {found}, not {args.version}")
        if values.get("CompanyName") != args.company:
            failures.append(f"CompanyName is {values.get('CompanyName')}, not {args.company}")

    if RT_MANIFEST not in types:
        failures.append("no manifest")
    else:
        manifest = extract(args.binary, RT_MANIFEST).decode("utf-8", errors="replace")
        wanted_id = "1" if args.kind == "exe" else "2"
        if not re.search(rf"--type=24 --name={wanted_id}\b", listing):
            failures.append(f"the manifest is not resource {wanted_id}, which Windows reads for a {args.kind}")
        if not re.search(rf'requestedExecutionLevel\s+level="{args.execution_level}"', manifest):
            failures.append(f"the manifest does not ask for {args.execution_level}")
        if not re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', manifest):
            failures.append("the manifest does not ask for Microsoft.Windows.Common-Controls 6.0.0.0")

    if args.icon and RT_GROUP_ICON not in types:
        failures.append("no icon group")

    dlls = imported_dlls(args.binary)
    print("imports:", " ".join(dlls))
    foreign = [dll for dll in dlls if dll not in SYSTEM_DLLS and not dll.startswith("api-ms-win-")]
    if foreign:
        failures.append("imports DLLs that are not Windows' own: " + " ".join(foreign))

    for failure in failures:
        print(f"FAIL {args.binary.name}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
