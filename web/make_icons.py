#!/usr/bin/env python3
"""Makes the web app's icons and the page's backdrop from the generated title pictures.

    make_icons.py ASSETS_DIR OUT_DIR

Writes OUT_DIR/icon-192.png and icon-512.png (the title's cat on its background, cropped square) and
backdrop.png (the title background, small: the page blurs and dims it behind the game's frame).
Only the standard library: the pictures are 8-bit PNGs (palette with transparency, RGB or RGBA).
"""
import struct
import sys
import zlib
from pathlib import Path


def read_png(path):
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, palette, alpha = 8, b"", None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or interlace or colour not in (2, 3, 6):
        raise ValueError(f"{path}: only 8-bit, non-interlaced RGB, RGBA or palette pictures")
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        unfilter(kind, row, prev, channels)
        rows.append(row)
        prev = row
    pixels = []
    for row in rows:
        if colour == 3:
            for i in row:
                a = alpha[i] if i < len(alpha) else 255
                pixels.append((palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], a))
        elif colour == 2:
            pixels.extend((row[i], row[i + 1], row[i + 2], 255) for i in range(0, stride, 3))
        else:
            pixels.extend(tuple(row[i:i + 4]) for i in range(0, stride, 4))
    return width, height, pixels


def unfilter(kind, row, prev, bpp):
    for i in range(len(row)):
        left = row[i - bpp] if i >= bpp else 0
        up = prev[i]
        corner = prev[i - bpp] if i >= bpp else 0
        if kind == 1:
            row[i] = (row[i] + left) & 255
        elif kind == 2:
            row[i] = (row[i] + up) & 255
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b, a))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                           + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def over(base, bw, layer, lw, lh, left, top):
    """Draws a picture over another at (left, top), alpha blended."""
    for y in range(lh):
        for x in range(lw):
            r, g, b, a = layer[y * lw + x]
            if a == 0:
                continue
            i = (top + y) * bw + left + x
            if not (0 <= top + y and 0 <= left + x < bw and i < len(base)):
                continue
            br, bg, bb, ba = base[i]
            k = a / 255
            base[i] = (round(r * k + br * (1 - k)), round(g * k + bg * (1 - k)), round(b * k + bb * (1 - k)), 255)


def crop_scaled(pixels, width, left, top, side, out):
    """A square of `side` pixels at (left, top), box-filtered down to out x out."""
    result = []
    for oy in range(out):
        y0, y1 = top + oy * side // out, top + max(oy * side // out + 1, (oy + 1) * side // out)
        for ox in range(out):
            x0, x1 = left + ox * side // out, left + max(ox * side // out + 1, (ox + 1) * side // out)
            acc, n = [0, 0, 0, 0], 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    p = pixels[y * width + x]
                    for c in range(4):
                        acc[c] += p[c]
                    n += 1
            result.append(tuple(round(v / n) for v in acc))
    return result


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_icons.py ASSETS_DIR OUT_DIR")
    assets, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    bw, bh, background = read_png(assets / "mainscreen_bg.png")
    cw, ch, cat = read_png(assets / "mainscreen_cat.png")
    # The cat where the title puts it (its centre at 474.85, 323.31 from the bottom left of 768 x 1024).
    left, top = round(474.85 * bw / 768 - cw / 2), round(bh - 323.31 * bh / 1024 - ch / 2)
    picture = list(background)
    over(picture, bw, cat, cw, ch, left, top)
    side = min(bw, bh, ch + 40)
    crop_left = max(0, min(bw - side, left + cw // 2 - side // 2))
    crop_top = max(0, min(bh - side, top + ch // 2 - side // 2))
    for size in (192, 512):
        write_png(out / f"icon-{size}.png", size, size, crop_scaled(picture, bw, crop_left, crop_top, side, size))
    small = 8
    write_png(out / "backdrop.png", bw // small, bh // small,
              [p for y in range(0, bh - small + 1, small) for p in
               crop_row(background, bw, y, small)])


def crop_row(pixels, width, y, small):
    row = []
    for x in range(0, width - small + 1, small):
        acc = [0, 0, 0]
        for dy in range(small):
            for dx in range(small):
                p = pixels[(y + dy) * width + x + dx]
                for c in range(3):
                    acc[c] += p[c]
        row.append(tuple(round(v / small / small) for v in acc) + (255,))
    return row


if __name__ == "__main__":
    main()
