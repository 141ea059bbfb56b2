"""The grooming tools: as they lie on the tray and as the hand holds them.

Hand sprites are drawn so that the working end (nozzle, blades, teeth) sits where the touch code puts the
tool's contact point relative to the sprite."""
import math

import cairo

from canvas import (OUTLINE, Pic, circle, crect, darker, ellipse, fill_path, gloss, heart, hexc, lighter,
                    paint_shape, poly, stroke_path)
import palette as P


def pic(w, h):
    p = Pic(w, h)
    return p, p.ctx


def tray_shadow(c, w, y):
    fill_path(c, lambda k: ellipse(k, 0, y, w / 2.0, 7), (0.25, 0.1, 0.1, 0.22))


# ---- bottles ------------------------------------------------------------------------------------------

def bottle(c, body_col, cap_col, label_col, open_cap=False, icon='bubbles', w=52, h=96):
    def body(k):
        k.move_to(-w / 2, -h / 2 + 10)
        k.curve_to(-w / 2, -h / 2 - 2, w / 2, -h / 2 - 2, w / 2, -h / 2 + 10)
        k.line_to(w / 2, h / 2 - 22)
        k.curve_to(w / 2, h / 2 - 8, w / 4, h / 2, w / 5, h / 2 + 2)
        k.line_to(-w / 5, h / 2 + 2)
        k.curve_to(-w / 4, h / 2, -w / 2, h / 2 - 8, -w / 2, h / 2 - 22)
        k.close_path()
    paint_shape(c, body, body_col, lw=4)
    paint_shape(c, lambda k: crect(k, 0, -6, w - 14, h * 0.42, 8), label_col, lw=3, shade=False)
    if icon == 'bubbles':
        for x, y, r in ((-6, -2, 9), (9, -12, 6), (8, 6, 5), (-10, -18, 4)):
            stroke_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), darker(body_col, 0.3), 2.5)
    elif icon == 'sprout':
        stroke_path(c, lambda k: (k.move_to(0, -22), k.line_to(0, 4)), hexc('#3F8A2E'), 3.5)
        paint_shape(c, lambda k: ellipse(k, -8, 6, 9, 5, 30), hexc('#6CC46C'), lw=2.5)
        paint_shape(c, lambda k: ellipse(k, 8, 10, 9, 5, -30), hexc('#6CC46C'), lw=2.5)
    elif icon == 'drop':
        fill_path(c, lambda k: heart(k, 0, -6, 10), darker(body_col, 0.2))
    gloss(c, -w / 2 + 10, 8, 5, 22, 0, 0.55)
    neck_y = h / 2 + 2
    paint_shape(c, lambda k: crect(k, 0, neck_y + 10, w * 0.5, 20, 5), cap_col, lw=4)
    if open_cap:
        # flip-top lid open to the side, nozzle out
        paint_shape(c, lambda k: crect(k, 0, neck_y + 26, 10, 14, 3), darker(cap_col, 0.1), lw=3)
        paint_shape(c, lambda k: ellipse(k, w * 0.38, neck_y + 24, 14, 7, 60), cap_col, lw=3)
    else:
        paint_shape(c, lambda k: crect(k, 0, neck_y + 24, w * 0.36, 10, 4), darker(cap_col, 0.1), lw=3)


def shampoo_desk():
    p, c = pic(76, 146)
    tray_shadow(c, 64, -62)
    c.translate(0, -11)
    bottle(c, P.PINK, P.SKY, (1, 1, 1), icon='bubbles', w=56, h=98)
    return p


def shampoo_open():
    p, c = pic(130, 180)
    c.translate(4, -18)
    c.rotate(math.radians(35))
    bottle(c, P.PINK, P.SKY, (1, 1, 1), open_cap=True, icon='bubbles', w=56, h=104)
    # a dribble of shampoo at the nozzle
    fill_path(c, lambda k: ellipse(k, 0, 88, 8, 10), (0.85, 0.95, 1.0, 0.9))
    return p


def grow_spray(body_only=False):
    def draw(c, pressed=False):
        bottle(c, P.MINT, P.LEMON, (1, 1, 1), icon='sprout', w=50, h=96)
        # trigger head with its nozzle pointing left
        def head(k):
            k.move_to(-14, 54)
            k.line_to(-14, 76)
            k.curve_to(-14, 86, 20, 88, 24, 76)
            k.line_to(24, 60)
            k.close_path()
        paint_shape(c, head, P.LEMON, lw=4)
        paint_shape(c, lambda k: crect(k, -24, 74, 22, 10, 3), darker(P.LEMON, 0.15), lw=3)
        t = 4 if pressed else 0
        paint_shape(c, lambda k: poly(k, [(10, 56 - t), (30, 50 - t), (32, 26 - t), (22, 30 - t)]), darker(P.LEMON, 0.1),
                    lw=3.5)
    return draw


def grow_spray_desk():
    p, c = pic(76, 150)
    tray_shadow(c, 60, -66)
    c.translate(2, -18)
    grow_spray()(c)
    return p


def grow_spray_hand(pressed):
    p, c = pic(96, 200)
    c.translate(12, -40)
    grow_spray()(c, pressed)
    if pressed:
        for i, (x, y, r) in enumerate(((-48, 80, 9), (-60, 90, 7), (-58, 70, 6), (-40, 94, 5))):
            fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x + 12, y, r), (0.75, 0.95, 0.85, 0.85))
    return p


# ---- dryer --------------------------------------------------------------------------------------------

def draw_dryer(c, body=P.LILAC):
    # handle first, then the barrel with the nozzle to the left
    def handle(k):
        k.move_to(14, -4)
        k.curve_to(18, -40, 26, -62, 34, -78)
        k.line_to(60, -72)
        k.curve_to(52, -52, 46, -30, 46, -4)
        k.close_path()
    paint_shape(c, handle, darker(body, 0.15), lw=4)
    stroke_path(c, lambda k: (k.move_to(46, -76), k.curve_to(60, -90, 72, -86, 80, -80)), OUTLINE, 4)
    paint_shape(c, lambda k: crect(k, 37, -30, 18, 10, 4), P.PINK, lw=3)
    paint_shape(c, lambda k: poly(k, [(-76, 18), (-50, 26), (-50, -10), (-76, -4)]), darker(body, 0.25), lw=4)
    def barrel(k):
        k.move_to(-54, 30)
        k.curve_to(-20, 42, 40, 44, 60, 30)
        k.curve_to(84, 14, 84, -14, 60, -24)
        k.curve_to(40, -32, -20, -22, -54, -14)
        k.close_path()
    paint_shape(c, barrel, body, lw=4.5)
    paint_shape(c, lambda k: circle(k, 52, 4, 20), lighter(body, 0.4), lw=3.5)
    for r in (6, 12):
        stroke_path(c, lambda k, r=r: circle(k, 52, 4, r), darker(body, 0.2), 2.5)
    gloss(c, -6, 28, 30, 5, 3, 0.6)


def dryer_desk():
    p, c = pic(150, 110)
    tray_shadow(c, 120, -46)
    c.translate(-6, 18)
    c.scale(0.72, 0.72)
    c.rotate(math.radians(-8))
    draw_dryer(c)
    return p


def dryer_hand():
    p, c = pic(200, 170)
    c.translate(-2, 30)
    draw_dryer(c)
    # warm air leaving the nozzle
    for i, y in enumerate((24, 8, -8)):
        stroke_path(c, lambda k, y=y: (k.move_to(-81, y), k.curve_to(-85, y + 6, -88, y - 4, -93, y)),
                    hexc('#FFB36A', 0.8), 3)
    return p


# ---- combs --------------------------------------------------------------------------------------------

def draw_comb(c, length, height, col, teeth=20):
    top = height / 2
    def spine(k):
        crect(k, 0, top - 10, length, 20, 8)
    n = teeth
    span = length - 16
    for i in range(n):
        x = -span / 2 + span * i / (n - 1)
        tl = height - 16
        paint_shape(c, lambda k, x=x: crect(k, x, top - 10 - tl / 2, 5, tl, 2.5), col, lw=2.5, shade=False)
    paint_shape(c, spine, col, lw=4)
    gloss(c, -length * 0.2, top - 6, length * 0.22, 3, 0, 0.6)


def draw_fine_comb(c, length, height, teeth):
    """A steel nit comb: a row of long thin teeth with light between them, on a spine with a grip."""
    top = height / 2
    span = length - 14
    tl = height - 14
    edge = darker(P.STEEL_D, 0.25)
    # the teeth as one steel comb-shaped fill, so the thin outlines never merge into a dark block
    for i in range(teeth):
        x = -span / 2 + span * i / (teeth - 1)
        def tooth(k, x=x):
            k.move_to(x - 1.3, top - 12)
            k.line_to(x - 1.3, top - 10 - tl + 2)
            k.curve_to(x - 1.3, top - 10 - tl, x + 1.3, top - 10 - tl, x + 1.3, top - 10 - tl + 2)
            k.line_to(x + 1.3, top - 12)
            k.close_path()
        paint_shape(c, tooth, lighter(P.STEEL, 0.2), outline=edge, lw=1.1, shade=False)
    paint_shape(c, lambda k: crect(k, 0, top - 9, length, 18, 6), P.STEEL, lw=3.5)
    stroke_path(c, lambda k: (k.move_to(-length / 2 + 8, top - 5), k.line_to(length / 2 - 8, top - 5)),
                (1, 1, 1, 0.7), 2)
    paint_shape(c, lambda k: crect(k, 0, top - 9, length * 0.42, 11, 5), hexc('#6FB7FF'), lw=3)
    gloss(c, -length * 0.08, top - 6, length * 0.12, 2, 0, 0.6)


def hair_comb_desk():
    p, c = pic(170, 52)
    tray_shadow(c, 150, -17)
    draw_comb(c, 158, 44, P.CORAL, teeth=22)
    return p


def hair_comb_hand():
    p, c = pic(190, 70)
    c.rotate(math.radians(4))
    draw_comb(c, 176, 52, P.CORAL, teeth=24)
    return p


def ju_comb():
    p, c = pic(130, 56)
    tray_shadow(c, 110, -19)
    draw_fine_comb(c, 112, 46, teeth=19)
    return p


def draw_round_brush(c, length=150, col=P.PINK):
    # handle to the right, bristles on a barrel to the left
    paint_shape(c, lambda k: crect(k, 36, 0, 74, 20, 10), col, lw=4)
    gloss(c, 30, 5, 24, 3, 0, 0.6)
    paint_shape(c, lambda k: crect(k, -2, 0, 12, 26, 3), P.STEEL, lw=3)
    for i in range(9):
        x = -72 + i * 7.5
        for sgn in (-1, 1):
            stroke_path(c, lambda k, x=x, sgn=sgn: (k.move_to(x, 0), k.line_to(x, sgn * 22)), OUTLINE, 3)
            fill_path(c, lambda k, x=x, sgn=sgn: circle(k, x, sgn * 22, 2.8), hexc('#FFFFFF'))
    paint_shape(c, lambda k: crect(k, -40, 0, 66, 16, 7), darker(col, 0.2), lw=3.5)


def curly_desk():
    p, c = pic(140, 60)
    tray_shadow(c, 120, -21)
    c.translate(2, 2)
    c.scale(0.84, 0.84)
    draw_round_brush(c)
    return p


def curly_hand():
    p, c = pic(160, 96)
    c.translate(8, -8)
    c.rotate(math.radians(-25))
    c.scale(0.95, 0.95)
    draw_round_brush(c)
    return p


def draw_straightener(c, opened=True, steam=False):
    ang = 12 if opened else 2
    for sgn in (1, -1):
        c.save()
        c.translate(50, 0)
        c.rotate(math.radians(sgn * ang))
        c.translate(-50, 0)
        def arm(k, sgn=sgn):
            crect(k, 0, sgn * 11, 150, 20, 9)
        paint_shape(c, arm, hexc('#7A6BD6'), lw=4)
        paint_shape(c, lambda k, sgn=sgn: crect(k, -34, sgn * 4, 70, 8, 3), P.STEEL, lw=2.5, shade=False)
        c.restore()
    paint_shape(c, lambda k: circle(k, 68, 0, 9), P.PINK, lw=3)
    # the cord's stub with its sleeve
    stroke_path(c, lambda k: (k.move_to(76, 0), k.curve_to(84, -2, 88, -6, 90, -10)), OUTLINE, 6)
    if steam:
        for x in (-60, -38, -16):
            stroke_path(c, lambda k, x=x: (k.move_to(x, 20), k.curve_to(x - 8, 30, x + 8, 38, x, 48)), (1, 1, 1, 0.9), 4)


def straightener_desk():
    p, c = pic(140, 64)
    tray_shadow(c, 120, -24)
    c.translate(-6, 2)
    c.scale(0.8, 0.8)
    draw_straightener(c, opened=False)
    return p


def straightener_hand(n):
    p, c = pic(190, 150)
    c.translate(16, -10)
    c.rotate(math.radians(-32))
    draw_straightener(c, opened=(n == 1), steam=(n == 2))
    return p


# ---- scissors -----------------------------------------------------------------------------------------

def draw_scissors(c, opened=True, col=P.PINK):
    ang = 16 if opened else 3
    for sgn in (1, -1):
        c.save()
        c.rotate(math.radians(sgn * ang))
        def blade(k, sgn=sgn):
            k.move_to(0, -5 * sgn)
            k.curve_to(-40, -8 * sgn, -72, -4 * sgn, -86, sgn * 2)
            k.curve_to(-60, 6 * sgn, -30, 8 * sgn, 0, 6 * sgn)
            k.close_path()
        paint_shape(c, blade, P.STEEL, lw=3.5)
        def ring(k, sgn=sgn):
            ellipse(k, 34, -sgn * 14, 20, 15, -sgn * 20)
            ellipse(k, 34, -sgn * 14, 11, 7, -sgn * 20)
        c.save()
        c.new_path()
        ring(c)
        c.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        c.set_source_rgb(*col)
        c.fill_preserve()
        c.set_source_rgb(*OUTLINE)
        c.set_line_width(3.5)
        c.stroke()
        c.restore()
        paint_shape(c, lambda k, sgn=sgn: crect(k, 10, -sgn * 5, 22, 8, 3), col, lw=3)
        c.restore()
    paint_shape(c, lambda k: circle(k, 0, 0, 5), P.GOLD, lw=2.5)


def scissor_desk():
    p, c = pic(140, 100)
    tray_shadow(c, 110, -40)
    c.translate(6, 0)
    c.rotate(math.radians(-10))
    c.scale(0.86, 0.86)
    draw_scissors(c, opened=False)
    return p


def scissor_hand(n):
    p, c = pic(150, 170)
    c.translate(24, -32)
    c.rotate(math.radians(-52))
    # smaller about the tips of the blades, which stay where the cut happens, so the rings fit
    c.translate(-86, 0)
    c.scale(0.88, 0.88)
    c.translate(86, 0)
    draw_scissors(c, opened=(n == 1))
    return p


# ---- colouring ----------------------------------------------------------------------------------------

def hair_dye_box():
    p, c = pic(90, 110)
    tray_shadow(c, 80, -45)
    def box(k):
        crect(k, 0, -4, 76, 92, 8)
    paint_shape(c, box, P.LILAC, lw=4)
    # rainbow of swatches on the front
    cols = [P.HAIR[i] for i in (1, 2, 3, 4, 5, 6)]
    for i, col in enumerate(cols):
        x = -25 + (i % 3) * 25
        y = 10 - (i // 3) * 26
        paint_shape(c, lambda k, x=x, y=y: crect(k, x, y, 20, 22, 5), col, lw=2.5)
    paint_shape(c, lambda k: crect(k, 0, 38, 56, 10, 4), (1, 1, 1), lw=2.5, shade=False)
    return p


def draw_tint_brush(c, dye, length=150, w=30):
    # handle down, flat bristles up with dye on them
    paint_shape(c, lambda k: crect(k, 0, -30, 14, length * 0.6, 7), hexc('#3D3D5C'), lw=3.5)
    paint_shape(c, lambda k: crect(k, 0, 22, w - 6, 18, 3), P.STEEL, lw=3)
    def bristle(k):
        k.move_to(-w / 2 + 2, 30)
        k.line_to(-w / 2 + 4, 62)
        k.curve_to(-4, 72, 4, 72, w / 2 - 4, 62)
        k.line_to(w / 2 - 2, 30)
        k.close_path()
    paint_shape(c, bristle, hexc('#F4E2C8'), lw=3.5, shade=False)
    c.save()
    c.new_path()
    bristle(c)
    c.clip()
    fill_path(c, lambda k: crect(k, 0, 66, w + 4, 26, 8), dye)
    c.restore()
    stroke_path(c, bristle, OUTLINE, 3.5)


def hair_dye_brush():
    p, c = pic(40, 164)
    c.translate(0, 4)
    c.scale(1.0, 1.02)
    draw_tint_brush(c, P.HAIR[1], w=30)
    return p


def ear_color_btl():
    p, c = pic(70, 56)
    def jar(k):
        k.move_to(-26, 12)
        k.curve_to(-30, -10, -26, -22, -18, -24)
        k.line_to(18, -24)
        k.curve_to(26, -22, 30, -10, 26, 12)
        k.close_path()
    paint_shape(c, jar, hexc('#E6F4FF'), lw=3.5)
    fill_path(c, lambda k: crect(k, 0, -8, 44, 18, 6), P.HAIR[3] + (0.85,))
    fill_path(c, lambda k: heart(k, 0, -8, 7), (1, 1, 1, 0.9))
    paint_shape(c, lambda k: crect(k, 0, 18, 46, 12, 4), P.PINK, lw=3.5)
    gloss(c, -16, -2, 3, 8, 0, 0.6)
    return p


def ear_color_brush():
    p, c = pic(150, 30)
    # lying flat, bristles to the left so that a 45 degree turn lifts them to the upper left
    paint_shape(c, lambda k: crect(k, 24, 0, 96, 10, 5), hexc('#FFB347'), lw=3)
    paint_shape(c, lambda k: crect(k, -30, 0, 16, 14, 3), P.STEEL, lw=2.5)
    def tip(k):
        k.move_to(-38, 8)
        k.curve_to(-52, 8, -66, 4, -72, 0)
        k.curve_to(-66, -4, -52, -8, -38, -8)
        k.close_path()
    paint_shape(c, tip, P.HAIR[3], lw=3)
    return p


# ---- nails --------------------------------------------------------------------------------------------

def rotated(pt, about, deg):
    a = math.radians(deg)
    x, y = pt[0] - about[0], pt[1] - about[1]
    return (about[0] + x * math.cos(a) - y * math.sin(a), about[1] + x * math.sin(a) + y * math.cos(a))


CLIPPER_PIVOT = (-34, 0)


def clipper_handle_line(h):
    """The middle line of a handle, from the pivot out to the right; h is the side it lies on."""
    return [(-30, h * 3), (6, h * 6), (46, h * 9), (84, h * 11)]


def draw_clipper(c, closed=False, col=P.PINK):
    """A pet's nail clipper as it lies in the hand: two pieces crossing at a rivet like scissors, short
    curved steel jaws at the left with the half-moon notch a claw goes into, long rubber-gripped handles
    at the right held apart by a spring. Open, the jaws gape and the handles spread."""
    ang = 2 if closed else 13
    for sgn in (1, -1):
        c.save()
        c.translate(*CLIPPER_PIVOT)
        c.rotate(math.radians(-sgn * ang))
        c.translate(-CLIPPER_PIVOT[0], -CLIPPER_PIVOT[1])
        h = -sgn
        line = clipper_handle_line(h)

        def handle(k, line=line):
            k.move_to(*line[0])
            k.curve_to(*line[1], *line[2], *line[3])
        stroke_path(c, handle, OUTLINE, 14)
        stroke_path(c, handle, P.STEEL, 8)

        def grip(k, line=line):
            k.move_to(12, line[1][1] + h * 1)
            k.curve_to(30, line[2][1] - h * 1, 60, line[2][1] + h * 2, line[3][0], line[3][1])
        stroke_path(c, grip, OUTLINE, 20)
        stroke_path(c, grip, col, 13)
        stroke_path(c, lambda k, h=h: (k.move_to(24, h * 9 + 3), k.curve_to(40, h * 12 + 3, 56, h * 14 + 3,
                                                                         72, h * 16 + 3)), lighter(col, 0.45), 3)

        def jaw(k, s=sgn):
            # outer edge from the rivet to the tip, then back along the biting edge round the notch
            k.move_to(-28, s * 12)
            k.curve_to(-46, s * 19, -68, s * 18, -80, s * 4)
            k.line_to(-80, 0)
            k.line_to(-67, 0)
            if s > 0:
                k.arc(-59, 0, 8, math.pi, 0)
            else:
                k.arc_negative(-59, 0, 8, math.pi, 0)
            k.line_to(-34, 0)
            k.close_path()
        paint_shape(c, jaw, P.STEEL, lw=3.5, bbox=(-80, -19, -28, 19))
        stroke_path(c, lambda k, s=sgn: (k.move_to(-75, s * 6), k.curve_to(-68, s * 13, -52, s * 15, -40, s * 12)),
                    (1, 1, 1, 0.85), 2.5)
        c.restore()
    # the spring that pushes the handles apart: a steel V from one handle to the other
    ends = []
    for sgn in (1, -1):
        p = clipper_handle_line(-sgn)[2]
        ends.append(rotated((p[0] - 8, p[1] * 0.8), CLIPPER_PIVOT, -sgn * ang))
    def spring(k):
        k.move_to(*ends[0])
        k.line_to(-10, 0)
        k.line_to(*ends[1])
    stroke_path(c, spring, OUTLINE, 5)
    stroke_path(c, spring, P.STEEL_D, 2.5)
    paint_shape(c, lambda k: circle(k, *CLIPPER_PIVOT, 7), P.GOLD, lw=3)
    fill_path(c, lambda k: circle(k, CLIPPER_PIVOT[0] - 2, 2, 2.5), (1, 1, 1, 0.8))


def nail_cutter_desk():
    p, c = pic(130, 90)
    tray_shadow(c, 110, -34)
    c.translate(-4, -18)
    c.scale(0.66, 0.66)
    draw_clipper(c, closed=True)
    return p


def nail_cutter(n):
    p, c = pic(220, 170)
    # the jaws lie low on the left, where the cutter bites
    c.translate(4, -22)
    c.rotate(math.radians(25))
    c.scale(1.0, 1.0)
    draw_clipper(c, closed=(n == 2))
    return p


# ---- eye tool -----------------------------------------------------------------------------------------

def eye_box():
    p, c = pic(150, 90)
    tray_shadow(c, 140, -36)
    def box(k):
        crect(k, 0, -6, 140, 66, 14)
    paint_shape(c, box, hexc('#4E7BE0'), lw=4)
    fill_path(c, lambda k: crect(k, 0, 4, 122, 40, 12), hexc('#2E4FA8'))
    fill_path(c, lambda k: crect(k, 0, 2, 118, 36, 10), hexc('#FFE3EE'))
    for x in (30, 52):
        fill_path(c, lambda k, x=x: ellipse(k, x, 2, 9, 13), hexc('#F2C2D4'))
    return p


def eye_lid():
    p, c = pic(90, 44)
    def lid(k):
        k.move_to(-40, -10)
        k.curve_to(-40, 16, 40, 16, 40, -10)
        k.close_path()
    paint_shape(c, lid, hexc('#4E7BE0'), lw=4)
    fill_path(c, lambda k: heart(k, 0, 0, 7), (1, 1, 1, 0.9))
    return p


def eye_desk():
    p, c = pic(96, 46)
    for i, x in enumerate((-24, 24)):
        paint_shape(c, lambda k, x=x: circle(k, x, 0, 19), (1, 1, 1), lw=3)
        paint_shape(c, lambda k, x=x: circle(k, x, -2, 12), hexc('#3E8EF7'), lw=2.5, shade=False)
        fill_path(c, lambda k, x=x: circle(k, x, -2, 6), OUTLINE)
        fill_path(c, lambda k, x=x: circle(k, x - 4, 3, 3.5), (1, 1, 1))
    return p


def jobs():
    return [
        ('shampoo_btl_desk.png', shampoo_desk, ()), ('shampoo_btl_open.png', shampoo_open, ()),
        ('dryer_desk.png', dryer_desk, ()), ('dryer.png', dryer_hand, ()),
        ('hair_comb_desk.png', hair_comb_desk, ()), ('hair_comb.png', hair_comb_hand, ()),
        ('scissor_desk.png', scissor_desk, ()), ('scissor_1.png', scissor_hand, (1,)),
        ('scissor_2.png', scissor_hand, (2,)),
        ('grow_spray_desk.png', grow_spray_desk, ()), ('grow_spray_01.png', grow_spray_hand, (False,)),
        ('grow_spray_02.png', grow_spray_hand, (True,)), ('ju_comb.png', ju_comb, ()),
        ('curly-hair_desk.png', curly_desk, ()), ('curly-hair_comb.png', curly_hand, ()),
        ('strating_hair_desk.png', straightener_desk, ()), ('strating_hair_1.png', straightener_hand, (1,)),
        ('strating_hair_2.png', straightener_hand, (2,)),
        ('hair_dye_box.png', hair_dye_box, ()), ('hair_dye_brush.png', hair_dye_brush, ()),
        ('ear_color_btl.png', ear_color_btl, ()), ('ear_color_brush_desk.png', ear_color_brush, ()),
        ('nail_cutter_desk.png', nail_cutter_desk, ()), ('nail_cutter_1.png', nail_cutter, (1,)),
        ('nail_cutter_2.png', nail_cutter, (2,)),
        ('eye_box.png', eye_box, ()), ('eye_lid.png', eye_lid, ()), ('eye_desk.png', eye_desk, ()),
    ]
