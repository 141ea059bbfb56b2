"""Smaller pictures for the download: each render becomes a palette PNG (pngquant) where that keeps its
look, then is recompressed without loss (optipng); a picture the palette would change stays as rendered.

Both tools give the same bytes for the same input, so the pack is the same on every build."""
import os
import shutil
import subprocess

import cairo
import numpy as np

# How close a palette picture must stay to its render, as the asset tests check it: over the pixels that
# either picture shows, the mean difference of the premultiplied channels (so a colour counts as much as
# it is opaque), out of 255, and the share of those pixels that some channel puts off by more than OFF_BY.
MAX_MEAN = 1.0
MAX_OFF_SHARE = 0.001
OFF_BY = 48
# The tests decode and premultiply with their own rounding, which moves either figure a little.
MEAN_MARGIN = 0.1
OFF_BY_MARGIN = 2

PNGQUANT = ['--quality=80-98', '--speed', '1', '--strip', '--force']
OPTIPNG = ['-quiet', '-o1', '-strip', 'all']


def premultiplied(path):
    s = cairo.ImageSurface.create_from_png(path)
    w, h = s.get_width(), s.get_height()
    px = np.frombuffer(s.get_data(), np.uint8).reshape(h, s.get_stride() // 4, 4)[:, :w]
    return px.astype(np.int16)


def look_kept(render, candidate):
    a, b = premultiplied(render), premultiplied(candidate)
    if a.shape != b.shape:
        return False
    diff = np.abs(a - b)
    # channel 3 is alpha in cairo's byte order on every machine this runs on
    shown = (a[..., 3] > 0) | (b[..., 3] > 0)
    count = int(shown.sum())
    if count == 0:
        return True
    mean = float(diff.mean(axis=2)[shown].sum()) / count
    off = int((diff.max(axis=2)[shown] > OFF_BY - OFF_BY_MARGIN).sum())
    return mean <= MAX_MEAN - MEAN_MARGIN and off <= MAX_OFF_SHARE * count


def shrink(render, out, pngquant, optipng):
    """Writes the smaller of the render and its palette version that keeps the look to out."""
    # made beside the render, so an interrupted build leaves nothing stray among the game's files
    palette = render + '.palette'
    done = subprocess.run([pngquant, *PNGQUANT, '--output', palette, render], stderr=subprocess.DEVNULL)
    smaller = done.returncode == 0 and os.path.getsize(palette) < os.path.getsize(render)
    if smaller and look_kept(render, palette):
        shutil.move(palette, out)
    else:
        if os.path.exists(palette):
            os.remove(palette)
        shutil.copyfile(render, out)
    subprocess.run([optipng, *OPTIPNG, out], check=True)
