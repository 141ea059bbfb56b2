"""Lettering. The title is drawn from our own stroke letters, so it looks the same on every machine;
the review sheet's small labels use whatever sans font cairo finds."""
import math

import cairo

# Each letter: strokes in a 0..1 (x) by 0..1 (y, up) box, plus its advance. Strokes are lists of points
# ('M' starts a stroke, points follow; 'A' is an arc: centre, radius, start, end in degrees).
GLYPHS = {
    'C': (0.82, [('A', (0.46, 0.5), (0.42, 0.48), 40, 320)]),
    'a': (0.70, [('A', (0.34, 0.3), (0.26, 0.3), 0, 360), ('L', [(0.62, 0.6), (0.62, 0.0)])]),
    't': (0.46, [('L', [(0.2, 0.86), (0.2, 0.12), (0.3, 0.0), (0.42, 0.04)]), ('L', [(0.02, 0.58), (0.42, 0.58)])]),
    'S': (0.70, [('S', None)]),
    'l': (0.28, [('L', [(0.14, 1.0), (0.14, 0.0)])]),
    'o': (0.68, [('A', (0.34, 0.3), (0.29, 0.3), 0, 360)]),
    'n': (0.66, [('L', [(0.08, 0.0), (0.08, 0.6)]), ('A', (0.33, 0.32), (0.25, 0.28), 180, 0),
                 ('L', [(0.58, 0.32), (0.58, 0.0)])]),
    ' ': (0.3, []),
}


def _s_curve(c, x, y, s):
    pts = [(0.62, 0.86), (0.45, 0.98), (0.18, 0.92), (0.12, 0.72), (0.3, 0.55), (0.5, 0.48), (0.66, 0.3),
           (0.6, 0.08), (0.35, 0.0), (0.08, 0.12)]
    c.move_to(x + pts[0][0] * s, y + pts[0][1] * s)
    for i in range(1, len(pts) - 1, 1):
        p0, p1 = pts[i], pts[i + 1]
        mx, my = (p0[0] + p1[0]) / 2.0, (p0[1] + p1[1]) / 2.0
        c.curve_to(x + p0[0] * s, y + p0[1] * s, x + p0[0] * s, y + p0[1] * s, x + mx * s, y + my * s)
    c.line_to(x + pts[-1][0] * s, y + pts[-1][1] * s)


def word_path(c, text, x, y, size, spacing=0.08):
    """Adds the centre lines of the letters; returns the advance width."""
    cx = x
    for ch in text:
        adv, strokes = GLYPHS[ch]
        for kind, a, *rest in [(s[0], s[1], *s[2:]) for s in strokes]:
            if kind == 'L':
                c.move_to(cx + a[0][0] * size, y + a[0][1] * size)
                for px, py in a[1:]:
                    c.line_to(cx + px * size, y + py * size)
            elif kind == 'A':
                (ax, ay), (rx, ry), a0, a1 = a, rest[0], rest[1], rest[2]
                c.save()
                c.translate(cx + ax * size, y + ay * size)
                c.scale(rx * size, ry * size)
                c.new_sub_path()
                if a1 >= a0:
                    c.arc(0, 0, 1, math.radians(a0), math.radians(a1))
                else:
                    c.arc_negative(0, 0, 1, math.radians(a0), math.radians(a1))
                c.restore()
            elif kind == 'S':
                _s_curve(c, cx, y, size)
        cx += (adv + spacing) * size
    return cx - x - spacing * size


def word_width(text, size, spacing=0.08):
    return sum((GLYPHS[ch][0] + spacing) * size for ch in text) - spacing * size


def bubble_word(c, text, cx, y, size, fill, outline, weight=0.2, shadow=True):
    """Fat rounded letters: an outline stroke, a coloured stroke and a highlight, centred on cx."""
    w = word_width(text, size)
    x = cx - w / 2.0
    c.save()
    c.set_line_cap(cairo.LINE_CAP_ROUND)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    if shadow:
        c.new_path()
        word_path(c, text, x + size * 0.04, y - size * 0.06, size)
        c.set_source_rgba(0.2, 0.05, 0.2, 0.35)
        c.set_line_width(size * (weight + 0.14))
        c.stroke()
    c.new_path()
    word_path(c, text, x, y, size)
    c.set_source_rgb(*outline)
    c.set_line_width(size * (weight + 0.12))
    c.stroke_preserve()
    c.set_source(fill)
    c.set_line_width(size * weight)
    c.stroke()
    c.new_path()
    word_path(c, text, x - size * 0.015, y + size * 0.03, size)
    c.set_source_rgba(1, 1, 1, 0.55)
    c.set_line_width(size * weight * 0.28)
    c.stroke()
    c.restore()


def label(c, text, cx, baseline, max_w, size):
    c.save()
    c.select_font_face('sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    c.set_font_size(size)
    ext = c.text_extents(text)
    if ext.x_advance > max_w:
        c.set_font_size(size * max_w / ext.x_advance)
        ext = c.text_extents(text)
    c.move_to(cx - ext.x_advance / 2.0, baseline)
    c.set_source_rgb(0.1, 0.1, 0.15)
    c.show_text(text)
    c.restore()
