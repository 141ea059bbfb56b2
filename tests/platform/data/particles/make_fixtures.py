#!/usr/bin/env python3
"""Writes the small particle definitions the particle tests read. Run it from anywhere; it writes next
to itself. The outputs are kept in the repository, so the tests do not need Python."""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# 2 x 2 pixels, top row first: red, green / blue, half-transparent white.
PIXELS = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 128)]


def png_bytes():
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b""
    for row in range(2):
        raw += b"\x00" + b"".join(bytes(p) for p in PIXELS[row * 2:row * 2 + 2])
    ihdr = struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def tiff_bytes():
    # Baseline little-endian RGBA, uncompressed, unassociated alpha: what the editors write.
    pixels = b"".join(bytes(p) for p in PIXELS)
    entries = []
    header_size = 8
    bits_offset = header_size
    extra = struct.pack("<HHHH", 8, 8, 8, 8)
    strip_offset = bits_offset + len(extra)
    ifd_offset = strip_offset + len(pixels)

    def entry(tag, kind, count, value):
        entries.append(struct.pack("<HHII", tag, kind, count, value))

    SHORT, LONG = 3, 4
    entry(256, LONG, 1, 2)  # width
    entry(257, LONG, 1, 2)  # height
    entry(258, SHORT, 4, bits_offset)  # bits per sample
    entry(259, SHORT, 1, 1)  # no compression
    entry(262, SHORT, 1, 2)  # RGB
    entry(273, LONG, 1, strip_offset)
    entry(277, SHORT, 1, 4)  # samples per pixel
    entry(278, LONG, 1, 2)  # rows per strip
    entry(279, LONG, 1, len(pixels))
    entry(284, SHORT, 1, 1)  # chunky
    entry(338, SHORT, 1, 2)  # extra sample: unassociated alpha
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    return b"II*\x00" + struct.pack("<I", ifd_offset) + extra + pixels + ifd


def plist(entries):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for key, value in entries:
        lines.append("\t<key>%s</key>" % key)
        lines.append("\t" + value)
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def real(v):
    return "<real>%s</real>" % v


def integer(v):
    return "<integer>%s</integer>" % v


def string(v):
    return "<string>%s</string>" % v


def base(**over):
    """A complete gravity-mode definition; keyword arguments replace values (None drops the key)."""
    keys = [
        ("angle", real(90)), ("angleVariance", real(0)),
        ("blendFuncDestination", integer(771)), ("blendFuncSource", integer(770)),
        ("duration", real(-1)), ("emitterType", real(0)),
        ("finishColorAlpha", real(0)), ("finishColorBlue", real(1)), ("finishColorGreen", real(1)),
        ("finishColorRed", real(1)),
        ("finishColorVarianceAlpha", real(0)), ("finishColorVarianceBlue", real(0)),
        ("finishColorVarianceGreen", real(0)), ("finishColorVarianceRed", real(0)),
        ("finishParticleSize", real(-1)), ("finishParticleSizeVariance", real(0)),
        ("gravityx", real(0)), ("gravityy", real(0)),
        ("maxParticles", real(20)), ("maxRadius", real(0)), ("maxRadiusVariance", real(0)),
        ("minRadius", real(0)), ("minRadiusVariance", real(0)),
        ("particleLifespan", real(2)), ("particleLifespanVariance", real(0)),
        ("radialAccelVariance", real(0)), ("radialAcceleration", real(0)),
        ("rotatePerSecond", real(0)), ("rotatePerSecondVariance", real(0)),
        ("rotationEnd", real(0)), ("rotationEndVariance", real(0)),
        ("rotationStart", real(0)), ("rotationStartVariance", real(0)),
        ("sourcePositionVariancex", real(0)), ("sourcePositionVariancey", real(0)),
        ("sourcePositionx", real(160)), ("sourcePositiony", real(240)),
        ("speed", real(0)), ("speedVariance", real(0)),
        ("startColorAlpha", real(1)), ("startColorBlue", real(1)), ("startColorGreen", real(1)),
        ("startColorRed", real(1)),
        ("startColorVarianceAlpha", real(0)), ("startColorVarianceBlue", real(0)),
        ("startColorVarianceGreen", real(0)), ("startColorVarianceRed", real(0)),
        ("startParticleSize", real(8)), ("startParticleSizeVariance", real(0)),
        ("tangentialAccelVariance", real(0)), ("tangentialAcceleration", real(0)),
        ("textureFileName", string("dot.png")),
    ]
    out = []
    seen = set()
    for k, v in keys:
        seen.add(k)
        if k in over:
            if over[k] is not None:
                out.append((k, over[k]))
        else:
            out.append((k, v))
    for k, v in over.items():
        if k not in seen and v is not None:
            out.append((k, v))
    return plist(out)


def write(name, text, mode="w"):
    with open(os.path.join(HERE, name), mode) as f:
        f.write(text)


def main():
    png = png_bytes()
    write("dot.png", png, "wb")
    # 20 particles living 2 s: 10 per second, steady at 20.
    write("steady.plist", base())
    # Half a second of 100 per second (50 particles, each living 0.5 s), then gone.
    write("burst.plist", base(duration=real(0.5), maxParticles=integer(50), particleLifespan=real(0.5)))
    # Radius mode on a fixed circle of 40 around the emitter, all the way round.
    write("radius.plist", base(emitterType=integer(1), maxRadius=real(40), minRadius=real(40),
                               angleVariance=real(180), rotatePerSecond=real(90), rotatePerSecondVariance=real(30)))
    # Flies straight up at 100 points a second.
    write("rising.plist", base(speed=real(100), maxParticles=integer(60), particleLifespan=real(3)))
    gz = base64.b64encode(gzip.compress(png)).decode()
    wrapped = "\n".join(gz[i:i + 60] for i in range(0, len(gz), 60))
    write("embedded_png.plist", base(textureImageData=string(wrapped), textureFileName=string("not_there.png"),
                                     blendFuncDestination=integer(1)))
    tz = base64.b64encode(zlib.compress(tiff_bytes())).decode()
    write("embedded_tiff.plist", base(textureImageData=string(tz), textureFileName=string("not_there.png")))
    write("embedded_bad.plist", base(textureImageData=string(base64.b64encode(b"certainly not zlib").decode())))
    write("untextured.plist", base(textureFileName=string("not_there.png")))
    write("malformed.plist", base()[:600])
    write("not_a_plist.plist", '<?xml version="1.0"?>\n<array><string>hello</string></array>\n')
    write("missing_keys.plist", plist([("angle", real(90)), ("speed", real(10)), ("startParticleSize", real(4))]))
    # Values as real exports hold them: <real> for counts, empty numbers, numbers in strings.
    write("lenient.plist", base(maxParticles=real("30.0"), gravityy="<integer></integer>",
                                particleLifespan=string(" 1.5 "), speed=string("2,5"),
                                rotationIsDir="<true/>", emitterType="<integer>0</integer>",
                                angleVariance=string("lots")))
    write("clamped.plist", base(maxParticles=integer(0), particleLifespan=real(0)))
    write("huge.plist", base(maxParticles=integer(5000000)))
    write("rated.plist", base(emissionRate=real(5)))


if __name__ == "__main__":
    main()
