"""The salon cat: every layer on one 768 x 1024 canvas centred on the design point (384, 530)."""
import math
import random

import cairo

from canvas import (OUTLINE, Pic, circle, darker, ellipse, fill_path, gloss, hexc, lighter, mix,
                    paint_shape, rgrad, set_col, smooth, stroke_path, vgrad)
import palette as P

W, H, CX, CY = 768, 1024, 384, 530
AX = 398                       # the cat's vertical axis
HEAD = (AX, 628, 178, 172)     # centre and radii of the head
EYES = ((338, 598), (458, 598))
EYE_R = (44, 50)
NOSE_Y = 532
PAWS = ((340, 138), (468, 138))
LW = 5.0


def canvas():
    return Pic(W, H, CX, CY)


def mirror_x(x):
    return 2 * AX - x


# ---- head and body -------------------------------------------------------------------------------------

def head_points(grow=0.0):
    hx, hy, rx, ry = HEAD
    pts = []
    n = 72
    for i in range(n):
        a = 2 * math.pi * i / n
        # fuller cheeks low on the sides, a flatter crown
        bulge = 1.0 + 0.06 * math.exp(-((math.sin(a) + 0.45) ** 2) / 0.05) * abs(math.cos(a))
        r_x = (rx + grow) * bulge
        r_y = (ry + grow) * (0.97 if math.sin(a) > 0 else 1.0)
        pts.append((hx + r_x * math.cos(a), hy + r_y * math.sin(a)))
    return pts


def head_path(ctx, grow=0.0):
    smooth(ctx, head_points(grow))


def body_path(ctx):
    pts = [(304, 520), (262, 440), (232, 340), (214, 240), (214, 150), (236, 96), (560, 96), (582, 150),
           (582, 240), (564, 340), (534, 440), (492, 520)]
    smooth(ctx, pts)


def ear_path(ctx, side):
    pts = [(250, 720), (236, 820), (232, 902), (300, 850), (370, 792), (330, 700)]
    if side == 'right':
        pts = [(mirror_x(x), y) for x, y in pts]
    ctx.move_to(*pts[0])
    ctx.curve_to(pts[1][0], pts[1][1], pts[2][0] - 4 * (1 if side == 'left' else -1), pts[2][1] - 10,
                 pts[2][0], pts[2][1])
    ctx.curve_to(pts[2][0] + 18 * (1 if side == 'left' else -1), pts[2][1] + 2, pts[3][0], pts[3][1],
                 pts[4][0], pts[4][1])
    ctx.line_to(*pts[5])
    ctx.close_path()


def inner_ear_path(ctx, side):
    pts = [(262, 760), (250, 860), (318, 812), (346, 780)]
    if side == 'right':
        pts = [(mirror_x(x), y) for x, y in pts]
    smooth(ctx, pts, tension=0.6)


def clip_outside_head(ctx, shrink=3.0):
    ctx.new_path()
    ctx.rectangle(-100, -100, 1000, 1300)
    head_path(ctx, -shrink)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.clip()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)


def ear_back(side, colour):
    p = canvas()
    c = p.ctx
    c.save()
    clip_outside_head(c)
    paint_shape(c, lambda k: ear_path(k, side), colour, lw=LW)
    # fur tip of the ear
    c.save()
    c.new_path()
    ear_path(c, side)
    c.clip()
    tipx = 232 if side == 'left' else mirror_x(232)
    fill_path(c, lambda k: circle(k, tipx, 905, 34), darker(colour, 0.18) + (0.8,))
    c.restore()
    stroke_path(c, lambda k: ear_path(k, side), OUTLINE, LW)
    c.restore()
    return p


def ear_up(side):
    p = canvas()
    c = p.ctx
    c.save()
    clip_outside_head(c)
    paint_shape(c, lambda k: inner_ear_path(k, side), P.INNER_EAR, lw=3.0, outline=darker(P.INNER_EAR, 0.4))
    sgn = 1 if side == 'left' else -1
    bx = 300 if side == 'left' else mirror_x(300)
    for i, (dx, dy, ln) in enumerate(((-22, -20, 46), (0, -25, 54), (20, -22, 40))):
        x0, y0 = bx + dx * sgn * 0.8, 770 + dy * 0.2
        def tuft(k, x0=x0, y0=y0, ln=ln, i=i):
            k.move_to(x0 - 7, y0)
            k.curve_to(x0 - 6, y0 + ln * 0.6, x0 - 14 * sgn + i * 4 * sgn, y0 + ln * 0.8, x0 - 10 * sgn, y0 + ln)
            k.curve_to(x0 + 2, y0 + ln * 0.6, x0 + 6, y0 + ln * 0.3, x0 + 7, y0)
            k.close_path()
        paint_shape(c, tuft, P.CREAM, lw=2.0, outline=darker(P.INNER_EAR, 0.35), shade=False)
    c.restore()
    return p


def eye_hole(ctx, i, grow=0.0):
    ellipse(ctx, EYES[i][0], EYES[i][1], EYE_R[0] + grow, EYE_R[1] + grow)


def body():
    p = canvas()
    c = p.ctx
    # torso with a cream chest
    paint_shape(c, body_path, P.FUR, lw=LW, bbox=(214, 96, 582, 520))
    c.save()
    c.new_path()
    body_path(c)
    c.clip()
    fill_path(c, lambda k: ellipse(k, AX, 300, 105, 165), P.CREAM)
    # tabby stripes on the flanks
    for y in (420, 360, 300):
        stroke_path(c, lambda k, y=y: (k.move_to(214, y), k.curve_to(240, y + 8, 256, y - 2, 262, y - 16)),
                    P.FUR_STRIPE, 9)
        stroke_path(c, lambda k, y=y: (k.move_to(582, y), k.curve_to(556, y + 8, 540, y - 2, 534, y - 16)),
                    P.FUR_STRIPE, 9)
    c.restore()
    # front legs
    for (x, _) in PAWS:
        def leg(k, x=x):
            k.move_to(x - 40, 330)
            k.curve_to(x - 44, 260, x - 42, 190, x - 40, 140)
            k.line_to(x + 40, 140)
            k.curve_to(x + 42, 190, x + 44, 260, x + 40, 330)
            k.close_path()
        paint_shape(c, leg, P.FUR, lw=LW, bbox=(x - 44, 140, x + 44, 330))
        fill_path(c, lambda k, x=x: ellipse(k, x, 230, 22, 70), P.CREAM + (0.55,))
    # chest fluff between the legs
    def fluff(k):
        pts = []
        for i in range(9):
            t = i / 8.0
            x = 356 + 84 * t
            pts.append((x, 300 - (12 if i % 2 else 0)))
        k.move_to(350, 420)
        k.curve_to(340, 380, 350, 330, 356, 300)
        for x, y in pts[1:]:
            k.line_to(x, y)
        k.curve_to(446, 330, 456, 380, 446, 420)
        k.close_path()
    paint_shape(c, fluff, P.CREAM, lw=3, outline=darker(P.CREAM, 0.3), shade=False)
    # head
    paint_shape(c, head_path, P.FUR, lw=LW, bbox=(220, 456, 576, 800))
    c.save()
    c.new_path()
    head_path(c)
    c.clip()
    # crown stripes
    for dx, ln in ((-40, 70), (0, 86), (40, 70)):
        def stripe(k, dx=dx, ln=ln):
            x = AX + dx
            k.move_to(x - 11, 802)
            k.curve_to(x - 8, 802 - ln * 0.6, x - 2, 802 - ln, x, 802 - ln)
            k.curve_to(x + 2, 802 - ln, x + 8, 802 - ln * 0.6, x + 11, 802)
            k.close_path()
        fill_path(c, stripe, P.FUR_STRIPE)
    # cheek stripes
    for y in (610, 575):
        for sgn in (1, -1):
            x0 = AX - sgn * 190
            stroke_path(c, lambda k, x0=x0, y=y, sgn=sgn: (k.move_to(x0, y), k.line_to(x0 + sgn * 40, y - 8)),
                        P.FUR_STRIPE, 9)
    # muzzle
    fill_path(c, lambda k: (ellipse(k, AX - 34, 505, 52, 40), ellipse(k, AX + 34, 505, 52, 40)), P.CREAM)
    fill_path(c, lambda k: ellipse(k, AX, 470, 48, 26), P.CREAM)
    # light band over the eyes
    fill_path(c, lambda k: ellipse(k, AX, 700, 120, 40), lighter(P.FUR, 0.25) + (0.5,))
    c.restore()
    # eye holes show the white of the eyes drawn below the body
    c.save()
    c.set_operator(cairo.OPERATOR_CLEAR)
    c.new_path()
    eye_hole(c, 0)
    eye_hole(c, 1)
    c.fill()
    c.restore()
    for i in range(2):
        stroke_path(c, lambda k, i=i: eye_hole(k, i), OUTLINE, LW)
        # lashes on the outer corners
        sgn = -1 if i == 0 else 1
        ex, ey = EYES[i]
        for j, (ax_, ln) in enumerate(((25, 18), (40, 16))):
            a = math.radians(90 - sgn * ax_ - sgn * 20)
            x1 = ex + (EYE_R[0] + 1) * math.cos(a)
            y1 = ey + (EYE_R[1] + 1) * math.sin(a)
            stroke_path(c, lambda k, x1=x1, y1=y1, a=a, ln=ln: (k.move_to(x1, y1),
                                                               k.line_to(x1 + ln * math.cos(a), y1 + ln * math.sin(a))),
                        OUTLINE, 4)
    # brows
    for i in range(2):
        ex, ey = EYES[i]
        stroke_path(c, lambda k, ex=ex, ey=ey: (k.move_to(ex - 22, ey + 70), k.curve_to(ex - 8, ey + 80, ex + 8, ey + 80,
                                                                                        ex + 22, ey + 70)),
                    darker(P.FUR_STRIPE, 0.2), 5)
    return p


def white_eye():
    p = canvas()
    c = p.ctx
    for i in range(2):
        ex, ey = EYES[i]
        g = rgrad(ex, ey - 10, EYE_R[1] + 6, [(0, (1, 1, 1)), (0.75, (0.97, 0.98, 1.0)), (1, (0.82, 0.86, 0.95))])
        fill_path(c, lambda k, i=i: eye_hole(k, i, 4), g)
        # shadow of the lid
        fill_path(c, lambda k, ex=ex, ey=ey: ellipse(k, ex, ey + 46, 52, 18), (0.75, 0.78, 0.9, 0.6))
    return p


def tail():
    p = canvas()
    c = p.ctx

    def build(k):
        k.move_to(520, 190)
        k.curve_to(640, 200, 700, 300, 676, 420)
        k.curve_to(664, 480, 626, 520, 600, 500)
    c.save()
    c.new_path()
    build(c)
    set_col(c, OUTLINE)
    c.set_line_width(60)
    c.stroke()
    build(c)
    set_col(c, P.FUR)
    c.set_line_width(50)
    c.stroke()
    build(c)
    c.set_source_rgba(*lighter(P.FUR, 0.4), 0.6)
    c.set_line_width(14)
    c.translate(-8, 8)
    c.stroke()
    c.restore()
    for (x, y, a) in ((640, 240, 30), (676, 330, 80), (668, 430, 110)):
        def band(k, x=x, y=y, a=a):
            ellipse(k, x, y, 8, 25, a)
        fill_path(c, band, P.FUR_STRIPE)
    return p


def paw(side):
    p = canvas()
    c = p.ctx
    x, y = PAWS[0 if side == 'left' else 1]

    def build(k):
        ellipse(k, x, y, 58, 40)
    paint_shape(c, build, P.FUR, lw=LW)
    fill_path(c, lambda k: ellipse(k, x, y - 6, 44, 26), P.CREAM + (0.6,))
    for dx in (-18, 18):
        stroke_path(c, lambda k, dx=dx: (k.move_to(x + dx, y - 38), k.line_to(x + dx * 0.9, y - 14)), OUTLINE, 4)
    return p


def nail():
    p = Pic(60, 26)
    c = p.ctx
    for dx in (-19, 0, 19):
        def claw(k, dx=dx):
            k.move_to(dx - 6, 10)
            k.curve_to(dx - 5, 0, dx - 2, -8, dx + 1, -11)
            k.curve_to(dx + 3, -4, dx + 6, 4, dx + 6, 10)
            k.close_path()
        paint_shape(c, claw, hexc('#FFF7EC'), lw=2.5, outline=hexc('#8A6A6A'), shade=False)
    return p


def beard():
    p = canvas()
    c = p.ctx

    def build(k):
        pts = [(340, 470), (352, 436), (366, 452), (380, 420), (398, 444), (416, 420), (430, 452), (444, 436),
               (456, 470)]
        k.move_to(*pts[0])
        for a, b in zip(pts[1:], pts[2:] + [pts[-1]]):
            k.line_to(*a)
        k.curve_to(430, 486, 366, 486, 340, 470)
        k.close_path()
    paint_shape(c, build, P.CREAM, lw=3.5, outline=darker(P.CREAM, 0.35), shade=False)
    return p


def mustache():
    p = canvas()
    c = p.ctx
    for sgn in (-1, 1):
        for j, (dy, end_dy) in enumerate(((14, 30), (0, 2), (-14, -28))):
            x0 = AX + sgn * 62
            y0 = 505 + dy
            stroke_path(c, lambda k, x0=x0, y0=y0, end_dy=end_dy, sgn=sgn: (
                k.move_to(x0, y0), k.curve_to(x0 + sgn * 60, y0 + end_dy * 0.5 + 6, x0 + sgn * 120, y0 + end_dy,
                                              x0 + sgn * 170, y0 + end_dy - 4)), OUTLINE, 3.5)
        for (dx, dy) in ((-6, 14), (8, 4), (-4, -8)):
            fill_path(c, lambda k, dx=dx, dy=dy: circle(k, AX + sgn * (44 + dx), 515 + dy, 3.2), darker(P.CREAM, 0.45))
    return p


def nose(c):
    def build(k):
        k.move_to(AX, NOSE_Y - 14)
        k.curve_to(AX - 10, NOSE_Y - 6, AX - 22, NOSE_Y + 4, AX - 18, NOSE_Y + 10)
        k.curve_to(AX - 12, NOSE_Y + 16, AX + 12, NOSE_Y + 16, AX + 18, NOSE_Y + 10)
        k.curve_to(AX + 22, NOSE_Y + 4, AX + 10, NOSE_Y - 6, AX, NOSE_Y - 14)
        k.close_path()
    paint_shape(c, build, P.NOSE, lw=3.5)
    gloss(c, AX - 6, NOSE_Y + 7, 6, 3, 0, 0.8)


def face_exp(kind):
    p = canvas()
    c = p.ctx
    for sgn in (-1, 1):
        fill_path(c, lambda k, sgn=sgn: ellipse(k, AX + sgn * 112, 535, 34, 18), P.BLUSH)
    if kind == 'rest':
        nose(c)
        stroke_path(c, lambda k: (k.move_to(AX, NOSE_Y - 14), k.line_to(AX, 505)), OUTLINE, 4)
        stroke_path(c, lambda k: (k.move_to(AX - 30, 512), k.curve_to(AX - 26, 496, AX - 4, 494, AX, 505),
                                  k.curve_to(AX + 4, 494, AX + 26, 496, AX + 30, 512)), OUTLINE, 4.5)
    else:
        # happy closed eyes while chewing
        for i in range(2):
            ex, ey = EYES[i]
            paint_shape(c, lambda k, i=i: eye_hole(k, i, 2), P.FUR, lw=LW, shade=False)
            stroke_path(c, lambda k, ex=ex, ey=ey: (k.move_to(ex - 30, ey - 6), k.curve_to(ex - 15, ey + 22, ex + 15, ey + 22,
                                                                                          ex + 30, ey - 6)), OUTLINE, 6)
        def mouth(k):
            k.move_to(AX - 34, 505)
            k.curve_to(AX - 34, 450, AX + 34, 450, AX + 34, 505)
            k.curve_to(AX + 12, 512, AX - 12, 512, AX - 34, 505)
            k.close_path()
        paint_shape(c, mouth, hexc('#8E2F45'), lw=4.5, shade=False)
        c.save()
        c.new_path()
        mouth(c)
        c.clip()
        fill_path(c, lambda k: ellipse(k, AX, 466, 24, 16), hexc('#FF7D95'))
        c.restore()
        nose(c)
    return p


def eye_blink():
    p = canvas()
    c = p.ctx
    for i in range(2):
        ex, ey = EYES[i]
        paint_shape(c, lambda k, i=i: eye_hole(k, i, 2), P.FUR, lw=LW)
        stroke_path(c, lambda k, ex=ex, ey=ey: (k.move_to(ex - 38, ey + 4), k.curve_to(ex - 15, ey - 20, ex + 15, ey - 20,
                                                                                      ex + 38, ey + 4)), OUTLINE, 6)
        for dx in (-20, 0, 20):
            stroke_path(c, lambda k, ex=ex, ey=ey, dx=dx: (k.move_to(ex + dx, ey - 13 + abs(dx) * 0.25),
                                                           k.line_to(ex + dx * 1.3, ey - 26 + abs(dx) * 0.2)), OUTLINE, 4)
    return p


# ---- hair tufts ----------------------------------------------------------------------------------------

STYLE_LEN = {'short': 0, 'medium': 1, 'long': 2}


def hair_palette(colour):
    return colour, darker(colour, 0.3), lighter(colour, 0.45), mix(colour, OUTLINE, 0.7)


def head_edge(angle_deg, inset):
    hx, hy, rx, ry = HEAD
    a = math.radians(angle_deg)
    return hx + (rx - inset) * math.cos(a), hy + (ry - inset) * math.sin(a)


def lock_specs(length):
    """Roots on the left edge of the head and tips of each straight lock, back to front."""
    specs = []
    if length == 0:
        for i, ang in enumerate((150, 162, 174, 186, 198, 210, 222, 234)):
            rx, ry = head_edge(ang, 26)
            a = math.radians(ang + 8)
            ln = 62 + (i % 2) * 16
            specs.append(((rx, ry), (rx + ln * math.cos(a) - 6, ry + ln * math.sin(a) - 14), 30))
    elif length == 1:
        for i, ang in enumerate((146, 158, 170, 182, 194, 206, 218, 230)):
            rx, ry = head_edge(ang, 28)
            tx = 168 + (i % 3) * 18 - i * 3
            ty = 470 - i * 14 - (i % 2) * 18
            specs.append(((rx, ry), (tx, ty), 38))
    else:
        for i, ang in enumerate((146, 158, 170, 182, 194, 206, 218, 230)):
            rx, ry = head_edge(ang, 28)
            tx = 176 + (i % 3) * 22 - i * 2
            ty = 300 - i * 12 - (i % 2) * 24
            specs.append(((rx, ry), (tx, ty), 44))
    return specs


def lock_path(k, root, tip, width, wave=0.0):
    (x0, y0), (x1, y1) = root, tip
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / ln, dx / ln
    hw = width / 2.0
    mx, my = x0 + dx * 0.45, y0 + dy * 0.45
    bend = ln * 0.12 + wave
    k.move_to(x0 + nx * hw, y0 + ny * hw)
    k.curve_to(mx + nx * (hw + bend), my + ny * (hw + bend), x1 + nx * hw * 0.4 - dx * 0.15,
               y1 + ny * hw * 0.4 - dy * 0.15, x1, y1)
    k.curve_to(x1 - nx * hw * 0.2 - dx * 0.25, y1 - ny * hw * 0.2 - dy * 0.25, mx - nx * (hw - bend),
               my - ny * (hw - bend), x0 - nx * hw, y0 - ny * hw)
    k.close_path()


def draw_straight(c, length, colour):
    base, shade, light, line = hair_palette(colour)
    specs = lock_specs(length)
    for i, (root, tip, width) in enumerate(specs):
        col = mix(base, shade, 0.35) if i % 2 == 0 else base
        paint_shape(c, lambda k, r=root, t=tip, w=width: lock_path(k, r, t, w), col, outline=line, lw=4.0)
        (x0, y0), (x1, y1) = root, tip
        stroke_path(c, lambda k, x0=x0, y0=y0, x1=x1, y1=y1: (
            k.move_to(x0 + (x1 - x0) * 0.15 + 4, y0 + (y1 - y0) * 0.15),
            k.curve_to(x0 + (x1 - x0) * 0.4 + 8, y0 + (y1 - y0) * 0.4, x0 + (x1 - x0) * 0.6 + 6,
                       y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.75 + 2, y0 + (y1 - y0) * 0.75)),
            light + (0.8,), 3.5)


def draw_curly(c, length, colour):
    base, shade, light, line = hair_palette(colour)
    specs = lock_specs(length)
    for i, (root, tip, width) in enumerate(specs):
        (x0, y0), (x1, y1) = root, tip
        ln = math.hypot(x1 - x0, y1 - y0)
        n = max(2, int(ln / 26))
        r = width * 0.48
        for j in range(n + 1):
            t = j / float(n)
            x = x0 + (x1 - x0) * t + math.sin(t * math.pi * 3 + i) * 8
            y = y0 + (y1 - y0) * t
            rr = r * (1.0 - 0.35 * t)
            col = mix(base, shade, 0.3) if (i + j) % 2 else base
            paint_shape(c, lambda k, x=x, y=y, rr=rr: circle(k, x, y, rr), col, outline=line, lw=3.5)
            stroke_path(c, lambda k, x=x, y=y, rr=rr: k.arc(x, y, rr * 0.55, math.radians(100), math.radians(330)),
                        mix(base, line, 0.5), 2.5)
            fill_path(c, lambda k, x=x, y=y, rr=rr: ellipse(k, x - rr * 0.35, y + rr * 0.35, rr * 0.28, rr * 0.18, 30),
                      light + (0.85,))


def hair_layer(side, style, colour):
    """style: 'cut' short straight, 'big_cut' medium straight, 'big' long straight,
    'short_curly', 'curly' medium curly, 'big_curly' long curly."""
    p = canvas()
    c = p.ctx
    if side == 'right':
        c.translate(2 * AX, 0)
        c.scale(-1, 1)
    length = {'cut': 0, 'big_cut': 1, 'big': 2, 'short_curly': 0, 'curly': 1, 'big_curly': 2}[style]
    if style in ('cut', 'big_cut', 'big'):
        draw_straight(c, length, colour)
    else:
        draw_curly(c, length, colour)
    return p


def unkempt(side):
    """The frizz left after drying: every strand points its own way."""
    p = canvas()
    c = p.ctx
    if side == 'right':
        c.translate(2 * AX, 0)
        c.scale(-1, 1)
    rnd = random.Random(7)
    base, shade, light, line = hair_palette(P.HAIR[0])
    for i in range(16):
        ang = 140 + i * 6.5
        x0, y0 = head_edge(ang, 24)
        a = math.radians(ang + rnd.uniform(-35, 35))
        ln = rnd.uniform(70, 150)
        tip = (x0 + ln * math.cos(a), y0 + ln * math.sin(a) - 30)
        col = mix(base, shade, 0.4) if i % 2 else base
        paint_shape(c, lambda k, r=(x0, y0), t=tip: lock_path(k, r, t, 30, wave=rnd.uniform(-10, 10)), col,
                    outline=line, lw=3.5)
    for i in range(10):
        x0, y0 = head_edge(150 + i * 9, 10)
        a = math.radians(rnd.uniform(120, 250))
        ln = rnd.uniform(40, 90)
        stroke_path(c, lambda k, x0=x0, y0=y0, a=a, ln=ln: (
            k.move_to(x0, y0), k.curve_to(x0 + ln * 0.3 * math.cos(a) + 12, y0 + ln * 0.3 * math.sin(a) + 10,
                                          x0 + ln * 0.7 * math.cos(a) - 12, y0 + ln * 0.7 * math.sin(a),
                                          x0 + ln * math.cos(a), y0 + ln * math.sin(a))), line, 3)
    return p


def side_clip(c, side):
    c.new_path()
    if side == 'left':
        c.rectangle(0, 0, AX - 6, 1100)
    else:
        c.rectangle(AX + 6, 0, 800, 1100)
    c.clip()


def dust(side):
    p = canvas()
    c = p.ctx
    rnd = random.Random(11 if side == 'left' else 12)
    c.save()
    side_clip(c, side)
    c.new_path()
    head_path(c, 8)
    body_path(c)
    c.clip()
    mud = hexc('#7A5B3E')
    sgn = -1 if side == 'left' else 1
    for i in range(14):
        x = AX + sgn * rnd.uniform(40, 190)
        y = rnd.uniform(180, 780)
        fill_path(c, lambda k, x=x, y=y: ellipse(k, x, y, rnd.uniform(18, 48), rnd.uniform(12, 30), rnd.uniform(0, 180)),
                  mud + (0.45,))
    for i in range(40):
        x = AX + sgn * rnd.uniform(30, 200)
        y = rnd.uniform(160, 790)
        fill_path(c, lambda k, x=x, y=y: circle(k, x, y, rnd.uniform(2, 5)), darker(mud, 0.3) + (0.75,))
    c.restore()
    # matted clumps at the cheek
    c.save()
    if side == 'right':
        c.translate(2 * AX, 0)
        c.scale(-1, 1)
    for i in range(7):
        ang = 156 + i * 11
        x0, y0 = head_edge(ang, 20)
        a = math.radians(ang + rnd.uniform(-10, 25))
        ln = rnd.uniform(50, 80)
        tip = (x0 + ln * math.cos(a), y0 + ln * math.sin(a) - 20)
        paint_shape(c, lambda k, r=(x0, y0), t=tip: lock_path(k, r, t, 34, wave=6), mix(P.HAIR[0], mud, 0.55),
                    outline=darker(mud, 0.4), lw=3.5)
    # a stray leaf
    paint_shape(c, lambda k: ellipse(k, 268, 742, 16, 8, 35), hexc('#7CB342'), lw=2.5)
    c.restore()
    return p


def soap(side):
    p = canvas()
    c = p.ctx
    rnd = random.Random(21 if side == 'left' else 22)
    sgn = -1 if side == 'left' else 1
    blobs = []
    for i in range(34):
        t = i / 33.0
        y = 790 - t * 480 + rnd.uniform(-20, 20)
        x = AX + sgn * (rnd.uniform(70, 200) if y > 420 else rnd.uniform(60, 170))
        blobs.append((x, y, rnd.uniform(26, 46)))
    for x, y, r in blobs:
        shade = rgrad(x - r * 0.3, y + r * 0.3, r * 1.3, [(0, (1, 1, 1)), (0.7, (0.93, 0.95, 1.0)), (1, (0.75, 0.8, 0.95))])
        fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r + 3), (0.55, 0.65, 0.85, 0.9))
        fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), shade)
    for i in range(12):
        x = AX + sgn * rnd.uniform(60, 230)
        y = rnd.uniform(300, 820)
        r = rnd.uniform(8, 16)
        fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), (0.85, 0.93, 1.0, 0.55))
        stroke_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), (0.45, 0.6, 0.9, 0.9), 2.5)
        gloss(c, x - r * 0.35, y + r * 0.35, r * 0.3, r * 0.2, 30, 0.9)
    return p


def shower_mask(side):
    p = canvas()
    c = p.ctx
    rnd = random.Random(31 if side == 'left' else 32)
    c.save()
    side_clip(c, side)
    c.new_path()
    head_path(c, 4)
    body_path(c)
    c.clip()
    c.set_source_rgba(0.25, 0.4, 0.75, 0.28)
    c.paint()
    c.restore()
    c.save()
    if side == 'right':
        c.translate(2 * AX, 0)
        c.scale(-1, 1)
    wet = mix(P.HAIR[0], hexc('#5A3A66'), 0.45)
    for i, ang in enumerate((150, 163, 176, 189, 202, 215, 228)):
        x0, y0 = head_edge(ang, 24)
        tip = (x0 - 30 + i * 2, y0 - 170 - (i % 2) * 20)
        paint_shape(c, lambda k, r=(x0, y0), t=tip: lock_path(k, r, t, 26), wet if i % 2 else darker(wet, 0.15),
                    outline=darker(wet, 0.5), lw=3.5)
    c.restore()
    sgn = -1 if side == 'left' else 1
    for i in range(16):
        x = AX + sgn * rnd.uniform(50, 220)
        y = rnd.uniform(220, 800)
        s = rnd.uniform(7, 12)
        def drop(k, x=x, y=y, s=s):
            k.move_to(x, y + s * 1.6)
            k.curve_to(x + s * 0.4, y + s * 0.6, x + s, y, x + s, y - s * 0.3)
            k.arc_negative(x, y - s * 0.3, s, 0, math.pi)
            k.curve_to(x - s, y, x - s * 0.4, y + s * 0.6, x, y + s * 1.6)
            k.close_path()
        paint_shape(c, drop, (0.6, 0.85, 1.0, 0.9), outline=(0.2, 0.45, 0.8), lw=2.5, shade=False)
        gloss(c, x - s * 0.3, y - s * 0.1, s * 0.25, s * 0.4, 0, 0.9)
    return p


def back_hair():
    """The invisible hit zone of one side: as wide as a side of the head and its tuft."""
    p = Pic(250, 300)
    c = p.ctx
    fill_path(c, lambda k: ellipse(k, 0, 0, 122, 148), (0.9, 0.6, 0.3, 0.5))
    return p


def jobs():
    """(file name, function, args) for every cat layer."""
    out = [
        ('L1_body.png', body, ()), ('white_eye.png', white_eye, ()), ('tail.png', tail, ()),
        ('left_paw.png', paw, ('left',)), ('right_paw.png', paw, ('right',)), ('nail.png', nail, ()),
        ('cat_beard.png', beard, ()), ('mustache.png', mustache, ()),
        ('face_exp_01.png', face_exp, ('rest',)), ('face_exp_03.png', face_exp, ('eat',)),
        ('L1_eye_5.png', eye_blink, ()), ('back_hair.png', back_hair, ()),
    ]
    for side in ('left', 'right'):
        out += [
            (f'{side}_ear_back.png', ear_back, (side, P.FUR)),
            (f'{side}_ear_up.png', ear_up, (side,)),
            (f'{side}_dust.png', dust, (side,)),
            (f'{side}_soap_mask.png', soap, (side,)),
            (f'{side}_shower_mask.png', shower_mask, (side,)),
            (f'{side}_hair.png', unkempt, (side,)),
        ]
        for n in range(8):
            colour = P.FUR if n == 0 else P.HAIR[n]
            out.append((f'{side}_ear_colour_{n + 1:02d}.png', ear_back, (side, colour)))
            for style in ('cut', 'big_cut', 'big', 'short_curly', 'curly', 'big_curly'):
                out.append((f'{side}_{style}_hair_{n + 1:02d}.png', hair_layer, (side, style, P.HAIR[n])))
    return out
