#!/usr/bin/env python3
"""Seed corpora for the fuzz targets from the game's own generated assets.

    make_seeds.py ASSETS OUT

OUT/particle_plist: every particle definition; OUT/embedded_image: the pictures embedded in them
(base64 and inflate undone, as the target wraps its input again) and the pictures they name; OUT/png:
the PNGs up to a size where the fuzzer still runs fast. Files are named after their asset.
"""
import base64
import binascii
import pathlib
import plistlib
import shutil
import sys
import zlib

PNG_LIMIT = 32 * 1024       # bytes: larger pictures slow every mutation and add little


def read_definition(plist_path):
    try:
        with open(plist_path, "rb") as f:
            definition = plistlib.load(f)
    except (plistlib.InvalidFileException, ValueError, OSError):
        return {}
    return definition if isinstance(definition, dict) else {}


def embedded_picture(definition):
    """The picture a definition embeds, or None."""
    data = definition.get("textureImageData")
    if not isinstance(data, str) or not data.strip():
        return None
    try:
        packed = base64.b64decode("".join(data.split()))
        return zlib.decompress(packed, 32 + 15)  # zlib or gzip, by its header
    except (binascii.Error, zlib.error):
        return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    dirs = {name: out / name for name in ("particle_plist", "embedded_image", "png")}
    for d in dirs.values():
        if d.exists():
            shutil.rmtree(d)
        d.mkdir(parents=True)
    counts = dict.fromkeys(dirs, 0)
    named = set()
    for plist in sorted(assets.glob("**/*.plist")):
        shutil.copyfile(plist, dirs["particle_plist"] / plist.name)
        counts["particle_plist"] += 1
        definition = read_definition(plist)
        picture = embedded_picture(definition)
        if picture:
            kind = "tiff" if picture[:2] in (b"II", b"MM") else "png"
            (dirs["embedded_image"] / f"{plist.stem}-embedded.{kind}").write_bytes(picture)
            counts["embedded_image"] += 1
        if isinstance(definition.get("textureFileName"), str):
            named.add(definition["textureFileName"])
    for png in sorted(assets.glob("**/*.png")):
        if png.stat().st_size <= PNG_LIMIT:
            shutil.copyfile(png, dirs["png"] / png.name)
            counts["png"] += 1
        if png.name in named:
            shutil.copyfile(png, dirs["embedded_image"] / png.name)
            counts["embedded_image"] += 1
    print("seeds from %s: %s" % (assets, ", ".join("%s %d" % kv for kv in counts.items())))


if __name__ == "__main__":
    main()
