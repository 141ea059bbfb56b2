"""The salon cat: every layer on one 768 x 1024 canvas centred on the design point (384, 530)."""
import math
import random

import cairo

from canvas import (OUTLINE, Pic, circle, darker, ellipse, fill_path, gloss, hexc, lgrad, lighter, mix,
                    paint_shape, rgrad, set_col, smooth, stroke_path)
import palette as P

W, H, CX, CY = 768, 1024, 384, 530
AX = 398                       # the cat's vertical axis
HEAD = (AX, 630, 178, 176)     # centre and radii of the head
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
        r_y = ry + grow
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
    # front legs, their tops hidden under the chest fluff
    for (x, _) in PAWS:
        def leg(k, x=x):
            k.move_to(x - 42, 360)
            k.curve_to(x - 46, 280, x - 44, 200, x - 40, 140)
            k.line_to(x + 40, 140)
            k.curve_to(x + 44, 200, x + 46, 280, x + 42, 360)
            k.close_path()
        paint_shape(c, leg, P.FUR, lw=LW, bbox=(x - 46, 140, x + 46, 360))
        for y in (260, 220):
            stroke_path(c, lambda k, x=x, y=y: (k.move_to(x - 40, y), k.curve_to(x - 30, y - 4, x - 24, y - 10, x - 22, y - 16)),
                        P.FUR_STRIPE, 7)
    # fluffy cream bib from the chin down over the tops of the legs
    def bib(k):
        k.move_to(AX - 96, 480)
        k.curve_to(AX - 120, 420, AX - 104, 350, AX - 84, 318)
        n = 7
        for i in range(n):
            x0 = AX - 84 + 168 * i / n
            x1 = AX - 84 + 168 * (i + 1) / n
            yb = 318 - 8 * math.sin(math.pi * (i + 0.5) / n) * 3
            k.curve_to(x0 + 4, yb - 22, x1 - 4, yb - 22, x1, 318 if i == n - 1 else yb + 2)
        k.curve_to(AX + 104, 350, AX + 120, 420, AX + 96, 480)
        k.close_path()
    paint_shape(c, bib, P.CREAM, lw=3.5, outline=darker(P.CREAM, 0.3), shade=False)
    for dx in (-30, 0, 30):
        stroke_path(c, lambda k, dx=dx: (k.move_to(AX + dx - 8, 400 - abs(dx) * 0.3), k.curve_to(AX + dx - 2, 388, AX + dx + 2, 380,
                                                                                          AX + dx + 8, 372 - abs(dx) * 0.3)),
                    darker(P.CREAM, 0.18), 3)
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
            k.curve_to(dx - 5, 0, dx - 2, -6, dx + 1, -9)
            k.curve_to(dx + 3, -3, dx + 6, 4, dx + 6, 10)
            k.close_path()
        paint_shape(c, claw, hexc('#FFF7EC'), lw=2.5, outline=hexc('#8A6A6A'), shade=False)
    return p


def beard():
    p = canvas()
    c = p.ctx

    def build(k):
        k.move_to(AX - 58, 472)
        k.curve_to(AX - 62, 448, AX - 44, 436, AX - 30, 446)
        k.curve_to(AX - 26, 424, AX - 6, 414, AX, 420)
        k.curve_to(AX + 6, 414, AX + 26, 424, AX + 30, 446)
        k.curve_to(AX + 44, 436, AX + 62, 448, AX + 58, 472)
        k.curve_to(AX + 30, 490, AX - 30, 490, AX - 58, 472)
        k.close_path()
    paint_shape(c, build, P.CREAM, lw=3.5, outline=darker(P.CREAM, 0.35), shade=False)
    for dx in (-30, 0, 30):
        stroke_path(c, lambda k, dx=dx: (k.move_to(AX + dx, 462), k.line_to(AX + dx * 1.1, 444 - (8 if dx == 0 else 0))),
                    darker(P.CREAM, 0.2), 2.5)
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
            fill_path(c, lambda k, i=i: eye_hole(k, i, 4.5), P.FUR)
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
        fill_path(c, lambda k, i=i: eye_hole(k, i, 4.5), P.FUR)
        fill_path(c, lambda k, ex=ex, ey=ey: ellipse(k, ex, ey + 10, 40, 30), lighter(P.FUR, 0.2) + (0.5,))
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
    """Roots on the left edge of the head and tips of each lock, back to front."""
    specs = []
    angles = (168, 176, 184, 192, 200, 208, 216, 226)
    for i, ang in enumerate(angles):
        rx, ry = head_edge(ang, 30)
        if length == 0:
            a = math.radians(ang + 6)
            ln = 70 + (i % 2) * 18
            tip = (rx + ln * math.cos(a) - 4, ry + ln * math.sin(a) - 22)
            width = 56
        elif length == 1:
            tip = (172 + (i % 3) * 14 - i * 2, 470 - i * 12 - (i % 2) * 16)
            width = 66
        else:
            tip = (180 + (i % 3) * 18 - i * 2, 300 - i * 10 - (i % 2) * 22)
            width = 74
        specs.append(((rx, ry), tip, width))
    return specs


def lock_path(k, root, tip, width, wave=0.0):
    (x0, y0), (x1, y1) = root, tip
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy) or 1.0
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy, ux
    hw = width / 2.0
    bend = ln * 0.1 + wave
    # rounded root, full belly, tip flicked outwards
    k.move_to(x0 + nx * hw, y0 + ny * hw)
    k.curve_to(x0 + ux * ln * 0.35 + nx * (hw + bend), y0 + uy * ln * 0.35 + ny * (hw + bend),
               x0 + ux * ln * 0.8 + nx * (hw * 0.5 + bend), y0 + uy * ln * 0.8 + ny * (hw * 0.5 + bend),
               x1 + nx * 6, y1 + ny * 6)
    k.curve_to(x0 + ux * ln * 0.75 + nx * bend * 0.6, y0 + uy * ln * 0.75 + ny * bend * 0.6,
               x0 + ux * ln * 0.35 - nx * (hw - bend), y0 + uy * ln * 0.35 - ny * (hw - bend),
               x0 - nx * hw, y0 - ny * hw)
    k.curve_to(x0 - nx * hw - ux * hw * 0.9, y0 - ny * hw - uy * hw * 0.9, x0 + nx * hw - ux * hw * 0.9,
               y0 + ny * hw - uy * hw * 0.9, x0 + nx * hw, y0 + ny * hw)
    k.close_path()


def cheek_puff(c, colour, big=False):
    """Fluff over the roots of the locks, where the tuft grows out of the cheek."""
    base, shade, light, line = hair_palette(colour)
    r = 23 if big else 20
    centres = [head_edge(a, 4) for a in range(172, 228, 11)]

    def build(k):
        for x, y in centres:
            circle(k, x, y, r)
    c.save()
    c.new_path()
    build(c)
    c.set_source_rgb(*line)
    c.set_line_width(8)
    c.stroke()
    c.restore()
    fill_path(c, build, base)
    for x, y in centres:
        fill_path(c, lambda k, x=x, y=y: ellipse(k, x - 6, y + 8, r * 0.4, r * 0.22, 30), light + (0.6,))
        stroke_path(c, lambda k, x=x, y=y: k.arc(x, y, r * 0.6, math.radians(200), math.radians(290)),
                    mix(base, line, 0.45), 2.5)


def sideburn(c, colour):
    """A smooth swept mass over the roots of straight locks."""
    base, shade, light, line = hair_palette(colour)
    top = head_edge(164, -4)
    bottom = head_edge(232, 10)
    inner_top = head_edge(160, 40)
    inner_bottom = head_edge(236, 40)

    def build(k):
        k.move_to(*inner_top)
        k.curve_to(top[0] - 6, top[1] + 10, top[0] - 40, top[1] - 60, head_edge(196, -34)[0],
                   head_edge(196, -34)[1])
        k.curve_to(head_edge(214, -30)[0], head_edge(214, -30)[1], bottom[0] - 10, bottom[1] - 6, *bottom)
        k.curve_to(inner_bottom[0] - 10, inner_bottom[1] + 10, inner_bottom[0], inner_bottom[1] + 20, *inner_bottom)
        k.curve_to(head_edge(205, 46)[0], head_edge(205, 46)[1], head_edge(180, 50)[0], head_edge(180, 50)[1],
                   *inner_top)
        k.close_path()
    paint_shape(c, build, base, outline=line, lw=4.5)
    for d in (0, 14, 28):
        a0 = head_edge(170 + d * 0.3, 10 + d * 0.4)
        a1 = head_edge(222 - d * 0.2, -10 + d * 0.6)
        stroke_path(c, lambda k, a0=a0, a1=a1, d=d: (k.move_to(*a0), k.curve_to(a0[0] - 30 + d, a0[1] - 40, a1[0] - 20 + d * 0.5,
                                                                               a1[1] + 40, *a1)),
                    light + (0.75,) if d == 0 else mix(base, line, 0.4) + (0.9,), 3.5 if d == 0 else 2.5)


def draw_straight(c, length, colour):
    base, shade, light, line = hair_palette(colour)
    specs = lock_specs(length)
    for i, (root, tip, width) in enumerate(specs):
        col = mix(base, shade, 0.3) if i % 2 == 0 else base
        paint_shape(c, lambda k, r=root, t=tip, w=width: lock_path(k, r, t, w), col, outline=line, lw=4.5)
        (x0, y0), (x1, y1) = root, tip
        stroke_path(c, lambda k, x0=x0, y0=y0, x1=x1, y1=y1: (
            k.move_to(x0 + (x1 - x0) * 0.25 + 6, y0 + (y1 - y0) * 0.25),
            k.curve_to(x0 + (x1 - x0) * 0.45 + 9, y0 + (y1 - y0) * 0.45, x0 + (x1 - x0) * 0.6 + 7,
                       y0 + (y1 - y0) * 0.6, x0 + (x1 - x0) * 0.75 + 3, y0 + (y1 - y0) * 0.75)),
            light + (0.85,), 4)
        stroke_path(c, lambda k, x0=x0, y0=y0, x1=x1, y1=y1: (
            k.move_to(x0 + (x1 - x0) * 0.3 - 8, y0 + (y1 - y0) * 0.3),
            k.curve_to(x0 + (x1 - x0) * 0.5 - 6, y0 + (y1 - y0) * 0.5, x0 + (x1 - x0) * 0.65 - 6,
                       y0 + (y1 - y0) * 0.65, x0 + (x1 - x0) * 0.8 - 2, y0 + (y1 - y0) * 0.8)),
            mix(base, line, 0.4), 2.5)
    sideburn(c, colour)


def draw_curly(c, length, colour):
    base, shade, light, line = hair_palette(colour)
    specs = lock_specs(length)
    for i, (root, tip, width) in enumerate(specs):
        (x0, y0), (x1, y1) = root, tip
        ln = math.hypot(x1 - x0, y1 - y0)
        r = width * 0.5
        n = max(2, int(ln / (r * 1.1)))
        for j in range(n + 1):
            t = j / float(n)
            x = x0 + (x1 - x0) * t + (7 if (i + j) % 2 else -7)
            y = y0 + (y1 - y0) * t
            rr = r * (1.0 - 0.3 * t)
            col = mix(base, shade, 0.3) if (i + j) % 2 else base
            paint_shape(c, lambda k, x=x, y=y, rr=rr: circle(k, x, y, rr), col, outline=line, lw=4)

            def spiral(k, x=x, y=y, rr=rr):
                for s_ in range(26):
                    a = math.radians(120 + s_ * 18)
                    q = rr * (0.72 - s_ * 0.022)
                    (k.move_to if s_ == 0 else k.line_to)(x + q * math.cos(a), y + q * math.sin(a))
            stroke_path(c, spiral, mix(base, line, 0.55), 3)
            fill_path(c, lambda k, x=x, y=y, rr=rr: ellipse(k, x - rr * 0.4, y + rr * 0.42, rr * 0.26, rr * 0.15, 30),
                      light + (0.9,))
    cheek_puff(c, colour, big=True)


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
    mud = hexc('#8A6A48')
    sgn = -1 if side == 'left' else 1
    # soft grubby smudges, then grit
    for i in range(12):
        x = AX + sgn * rnd.uniform(50, 190)
        y = rnd.uniform(200, 780)
        r = rnd.uniform(26, 52)
        fill_path(c, lambda k, x=x, y=y, r=r: ellipse(k, x, y, r, r * 0.7, rnd.uniform(0, 180)),
                  rgrad(x, y, r, [(0, mud + (0.55,)), (0.7, mud + (0.35,)), (1, mud + (0.0,))]))
    for i in range(50):
        x = AX + sgn * rnd.uniform(30, 200)
        y = rnd.uniform(160, 790)
        fill_path(c, lambda k, x=x, y=y: circle(k, x, y, rnd.uniform(1.8, 4.2)), darker(mud, 0.35) + (0.8,))
    c.restore()
    # tangled, matted fur at the cheek
    c.save()
    if side == 'right':
        c.translate(2 * AX, 0)
        c.scale(-1, 1)
    matted = mix(P.HAIR[0], mud, 0.5)
    for i in range(9):
        ang = 170 + i * 7
        x0, y0 = head_edge(ang, 22)
        a = math.radians(ang + rnd.uniform(-30, 30))
        ln = rnd.uniform(45, 75)
        tip = (x0 + ln * math.cos(a), y0 + ln * math.sin(a) - 16)
        paint_shape(c, lambda k, r=(x0, y0), t=tip: lock_path(k, r, t, 30, wave=rnd.uniform(-14, 14)),
                    matted if i % 2 else darker(matted, 0.15), outline=darker(mud, 0.5), lw=3.5)
    for i in range(6):
        x0, y0 = head_edge(172 + i * 10, 6)
        stroke_path(c, lambda k, x0=x0, y0=y0: (k.move_to(x0, y0), k.curve_to(x0 - 30, y0 + 20, x0 - 10, y0 - 30,
                                                                             x0 - 40, y0 - 14)),
                    darker(mud, 0.4), 2.5)
    # a stray leaf caught in the fur
    paint_shape(c, lambda k: ellipse(k, 262, 742, 16, 8, 35), hexc('#7CB342'), lw=2.5)
    stroke_path(c, lambda k: (k.move_to(250, 734), k.line_to(274, 750)), darker(hexc('#7CB342'), 0.4), 2)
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
    blobs = [(x, y, r) for x, y, r in blobs
             if min(math.hypot(x - ex, y - ey) for ex, ey in EYES) > r + 40 and not (abs(x - AX) < 70 and y < 560)]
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
    c.new_path()
    head_path(c, 4)
    body_path(c)
    c.clip()
    sgn = -1 if side == 'left' else 1
    tint = (0.25, 0.4, 0.75)
    g = lgrad(AX + sgn * 200, 0, AX + sgn * 20, 0, [(0, tint + (0.3,)), (0.6, tint + (0.18,)), (1, tint + (0.0,))])
    c.rectangle(-10, -10, 800, 1100)
    c.set_source(g)
    c.fill()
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
