"""The review sheet: every picture small, on a checkerboard, with its file name under it."""
import math

import cairo

import font


def contact_sheet(asset_dir, names, out_path, cell=120, label=16, cols=22):
    rows = int(math.ceil(len(names) / float(cols)))
    w, h = cols * cell, rows * (cell + label)
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, w, h)
    c = cairo.Context(s)
    c.set_source_rgb(0.93, 0.93, 0.95)
    c.paint()
    for i, name in enumerate(names):
        x0, y0 = (i % cols) * cell, (i // cols) * (cell + label)
        # checkerboard shows what is transparent
        for yy in range(0, cell, 10):
            for xx in range(0, cell, 10):
                if (xx // 10 + yy // 10) % 2:
                    c.rectangle(x0 + xx, y0 + yy, 10, 10)
        c.set_source_rgb(0.85, 0.85, 0.88)
        c.fill()
        img = cairo.ImageSurface.create_from_png(f'{asset_dir}/{name}')
        iw, ih = img.get_width(), img.get_height()
        k = min((cell - 6.0) / iw, (cell - 6.0) / ih, 1.0)
        c.save()
        c.translate(x0 + (cell - iw * k) / 2.0, y0 + (cell - ih * k) / 2.0)
        c.scale(k, k)
        c.set_source_surface(img, 0, 0)
        c.get_source().set_filter(cairo.FILTER_GOOD)
        c.paint()
        c.restore()
        c.set_source_rgb(0.7, 0.7, 0.75)
        c.rectangle(x0 + 0.5, y0 + 0.5, cell - 1, cell + label - 1)
        c.set_line_width(1)
        c.stroke()
        font.label(c, name[:-4] if name.endswith('.png') else name, x0 + cell / 2.0, y0 + cell + label - 4,
                   cell - 6, 9.0)
    s.write_to_png(out_path)


def composite(asset_dir, layers, out_path, size=(768, 1024)):
    """Lays pictures out at design positions (origin bottom left), as the game does."""
    s = cairo.ImageSurface(cairo.FORMAT_RGB24, *size)
    c = cairo.Context(s)
    c.set_source_rgb(0, 0, 0)
    c.paint()
    for name, x, y in layers:
        img = cairo.ImageSurface.create_from_png(f'{asset_dir}/{name}')
        c.set_source_surface(img, x - img.get_width() / 2.0, size[1] - y - img.get_height() / 2.0)
        c.paint()
    s.write_to_png(out_path)
