"""Drawing helpers shared by every picture: a canvas in design units, outlined and shaded shapes."""
import math

import cairo

OUTLINE = (0.30, 0.17, 0.16)
WHITE = (1.0, 1.0, 1.0)


def hexc(s, a=None):
    s = s.lstrip('#')
    c = tuple(int(s[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return c if a is None else c + (a,)


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def darker(c, t=0.25):
    return mix(c[:3], (0.15, 0.05, 0.1), t)


def lighter(c, t=0.45):
    return mix(c[:3], (1, 1, 1), t)


class Pic:
    """A picture whose drawing coordinates are design units (y up).

    The picture is w x h pixels and its centre lies on the design point (cx, cy); a sprite made from it and
    placed at (cx, cy) shows everything exactly where it was drawn. Pictures that are not placed on the
    salon's design grid use the default centre (0, 0)."""

    def __init__(self, w, h, cx=0.0, cy=0.0):
        self.w, self.h, self.cx, self.cy = w, h, cx, cy
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_matrix(cairo.Matrix(1, 0, 0, -1, w / 2.0 - cx, h / 2.0 + cy))
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)

    @property
    def left(self):
        return self.cx - self.w / 2.0

    @property
    def bottom(self):
        return self.cy - self.h / 2.0

    def save(self, path):
        self.surface.flush()
        self.surface.write_to_png(path)


# ---- paths -------------------------------------------------------------------------------------------

def ellipse(ctx, x, y, rx, ry, rot=0.0):
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(math.radians(rot))
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def circle(ctx, x, y, r):
    ctx.new_sub_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)


def rrect(ctx, x, y, w, h, r):
    """Rounded rectangle with its lower left corner at (x, y)."""
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def crect(ctx, cx, cy, w, h, r):
    rrect(ctx, cx - w / 2.0, cy - h / 2.0, w, h, r)


def poly(ctx, pts, close=True):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    if close:
        ctx.close_path()


def smooth(ctx, pts, close=True, tension=0.5):
    """Catmull-Rom spline through the points, as cubic Beziers."""
    n = len(pts)
    if n < 3:
        poly(ctx, pts, close)
        return
    ctx.move_to(*pts[0])
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if (close or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (close or i + 2 < n) else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3.0, p1[1] + (p2[1] - p0[1]) * tension / 3.0)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3.0, p2[1] - (p3[1] - p1[1]) * tension / 3.0)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        ctx.close_path()


def star_pts(x, y, r_out, r_in, n=5, rot=90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180.0 * i / n)
        pts.append((x + r * math.cos(a), y + r * math.sin(a)))
    return pts


def heart(ctx, x, y, s):
    """Heart of width about 2s centred near (x, y)."""
    ctx.move_to(x, y - s * 0.95)
    ctx.curve_to(x - s * 0.3, y - s * 0.55, x - s * 1.05, y - s * 0.15, x - s * 1.0, y + s * 0.35)
    ctx.curve_to(x - s * 0.95, y + s * 0.85, x - s * 0.25, y + s * 0.95, x, y + s * 0.45)
    ctx.curve_to(x + s * 0.25, y + s * 0.95, x + s * 0.95, y + s * 0.85, x + s * 1.0, y + s * 0.35)
    ctx.curve_to(x + s * 1.05, y - s * 0.15, x + s * 0.3, y - s * 0.55, x, y - s * 0.95)
    ctx.close_path()


# ---- painting ----------------------------------------------------------------------------------------

def set_col(ctx, c):
    if len(c) == 4:
        ctx.set_source_rgba(*c)
    else:
        ctx.set_source_rgb(*c)


def vgrad(y0, y1, c0, c1):
    g = cairo.LinearGradient(0, y0, 0, y1)
    g.add_color_stop_rgba(0, *(tuple(c0[:3]) + (c0[3] if len(c0) > 3 else 1.0,)))
    g.add_color_stop_rgba(1, *(tuple(c1[:3]) + (c1[3] if len(c1) > 3 else 1.0,)))
    return g


def lgrad(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for t, c in stops:
        g.add_color_stop_rgba(t, *(tuple(c[:3]) + (c[3] if len(c) > 3 else 1.0,)))
    return g


def rgrad(x, y, r, stops, x0=None, y0=None, r0=0.0):
    g = cairo.RadialGradient(x if x0 is None else x0, y if y0 is None else y0, r0, x, y, r)
    for t, c in stops:
        g.add_color_stop_rgba(t, *(tuple(c[:3]) + (c[3] if len(c) > 3 else 1.0,)))
    return g


def paint_shape(ctx, build, fill, outline=OUTLINE, lw=4.0, shade=True, bbox=None, light_dir=(-0.5, 0.6)):
    """Fill a path with a colour (soft top-left light, bottom-right shade) and stroke a cartoon outline.

    build(ctx) adds the path; fill is an rgb(a) tuple or a cairo pattern; bbox (x0, y0, x1, y1) in
    design units tells where to put the light and the shade (defaults to the path extents)."""
    ctx.save()
    ctx.new_path()
    build(ctx)
    if bbox is None:
        bbox = ctx.fill_extents()
        bbox = (min(bbox[0], bbox[2]), min(bbox[1], bbox[3]), max(bbox[0], bbox[2]), max(bbox[1], bbox[3]))
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        set_col(ctx, fill)
    ctx.fill_preserve()
    if shade and not isinstance(fill, cairo.Pattern):
        x0, y0, x1, y1 = bbox
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        r = max(x1 - x0, y1 - y0) * 0.75 + 1
        lx, ly = cx + light_dir[0] * (x1 - x0) * 0.35, cy + light_dir[1] * (y1 - y0) * 0.35
        ctx.save()
        ctx.clip_preserve()
        g = rgrad(lx, ly, r, [(0.0, lighter(fill, 0.35) + (0.55,)), (0.45, fill[:3] + (0.0,)),
                               (0.8, darker(fill, 0.1) + (0.0,)), (1.0, darker(fill, 0.35) + (0.6,))])
        ctx.set_source(g)
        ctx.paint()
        ctx.restore()
    if outline is not None and lw > 0:
        set_col(ctx, outline)
        ctx.set_line_width(lw)
        ctx.stroke_preserve()
    ctx.new_path()
    ctx.restore()


def stroke_path(ctx, build, col=OUTLINE, lw=3.0):
    ctx.save()
    ctx.new_path()
    build(ctx)
    set_col(ctx, col)
    ctx.set_line_width(lw)
    ctx.stroke()
    ctx.restore()


def fill_path(ctx, build, col):
    ctx.save()
    ctx.new_path()
    build(ctx)
    if isinstance(col, cairo.Pattern):
        ctx.set_source(col)
    else:
        set_col(ctx, col)
    ctx.fill()
    ctx.restore()


def gloss(ctx, x, y, rx, ry, rot=-20.0, alpha=0.7):
    """The white highlight blob that makes a cartoon surface look shiny."""
    fill_path(ctx, lambda c: ellipse(c, x, y, rx, ry, rot), (1, 1, 1, alpha))


def sparkle(ctx, x, y, r, col=(1, 1, 1, 0.95)):
    def b(c):
        c.move_to(x, y + r)
        c.curve_to(x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x + r, y)
        c.curve_to(x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x, y - r)
        c.curve_to(x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x - r, y)
        c.curve_to(x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x, y + r)
        c.close_path()
    fill_path(ctx, b, col)


def shadow(ctx, build, dx=0, dy=-5, alpha=0.25):
    """A soft drop shadow under a shape (drawn before the shape)."""
    ctx.save()
    ctx.translate(dx, dy)
    fill_path(ctx, build, (0.2, 0.1, 0.15, alpha))
    ctx.restore()
