"""What the cat can wear or eat: hair bands, collars, lockets, eyes, foods, and their thumbnails."""
import math

import cairo

from canvas import (OUTLINE, Pic, circle, crect, darker, ellipse, fill_path, gloss, heart, hexc, lighter,
                    mix, paint_shape, poly, rgrad, sparkle, star_pts, stroke_path, vgrad, lgrad)
import cat
import palette as P

THUMB5 = (100, 100)   # five-slot row, slots 110 apart
THUMB4 = (130, 100)   # four-slot row, slots 145 apart


def card(c, w, h, tint=(1.0, 0.9, 0.95)):
    crect(c, 0, 0, w - 6, h - 6, 16)
    c.set_source(vgrad(-h / 2, h / 2, mix(tint, (1, 1, 1), 0.2), (1, 1, 1)))
    c.fill_preserve()
    c.set_source_rgb(*darker(tint, 0.35))
    c.set_line_width(3.5)
    c.stroke()
    c.new_path()


def thumb(w, h, draw, scale, at=(0, 0), tint=(1.0, 0.9, 0.95)):
    p = Pic(w, h)
    c = p.ctx
    card(c, w, h, tint)
    c.save()
    c.translate(at[0], at[1])
    c.scale(scale, scale)
    draw(c)
    c.restore()
    return p


# ---- eyes ---------------------------------------------------------------------------------------------

EYE_STYLES = [
    # iris colour, pupil kind
    ('#3E8EF7', 'round'), ('#45C46A', 'slit'), ('#F2A33A', 'big'), ('#FF5FA2', 'heart'), ('#8E5CF5', 'star'),
    ('#1FB5A8', 'flower'), ('#E9B824', 'slit'), ('#B0532C', 'round'), ('rainbow', 'big'), ('#B04CE0', 'diamond'),
    ('#2EC5E8', 'spiral'), ('#8BCB2C', 'moon'), ('#6FAE3A', 'big'), ('#9FD8FF', 'cross'), ('hetero', 'round'),
]


def draw_iris(c, ex, ey, colour, kind, right):
    if colour == 'rainbow':
        g = lgrad(ex - 30, ey + 30, ex + 30, ey - 30, [(0, hexc('#FF5E5E')), (0.25, hexc('#FFC83D')),
                                                        (0.5, hexc('#5ED36A')), (0.75, hexc('#4DA6FF')),
                                                        (1, hexc('#A66BFF'))])
        base = hexc('#5ED36A')
    else:
        if colour == 'hetero':
            colour = '#F2A33A' if right else '#3E8EF7'
        base = hexc(colour)
        g = rgrad(ex, ey - 6, 36, [(0, lighter(base, 0.35)), (0.6, base), (1, darker(base, 0.4))])
    r = 40 if kind == 'big' else 34
    cy = ey - 6
    paint_shape(c, lambda k: circle(k, ex, cy, r), g, lw=3.5, outline=darker(base, 0.6), shade=False)
    pup = (0.12, 0.08, 0.14)
    if kind in ('round', 'big'):
        fill_path(c, lambda k: circle(k, ex, cy, r * 0.52), pup)
    elif kind == 'slit':
        fill_path(c, lambda k: ellipse(k, ex, cy, 7, r * 0.8), pup)
    elif kind == 'heart':
        fill_path(c, lambda k: heart(k, ex, cy + 2, 17), hexc('#B3125A'))
    elif kind == 'star':
        fill_path(c, lambda k: poly(k, star_pts(ex, cy, 20, 9)), pup)
    elif kind == 'flower':
        for i in range(5):
            a = math.radians(90 + 72 * i)
            fill_path(c, lambda k, a=a: circle(k, ex + 11 * math.cos(a), cy + 11 * math.sin(a), 9), pup)
        fill_path(c, lambda k: circle(k, ex, cy, 6), hexc('#FFE066'))
    elif kind == 'diamond':
        fill_path(c, lambda k: poly(k, [(ex, cy + 22), (ex + 14, cy), (ex, cy - 22), (ex - 14, cy)]), pup)
    elif kind == 'spiral':
        def sp(k):
            k.move_to(ex, cy)
            for i in range(1, 60):
                a = i * 0.35
                rr = i * 0.45
                k.line_to(ex + rr * math.cos(a), cy + rr * math.sin(a))
        stroke_path(c, sp, pup, 4)
    elif kind == 'moon':
        c.save()
        fill_path(c, lambda k: circle(k, ex, cy, 18), pup)
        fill_path(c, lambda k: circle(k, ex + 9, cy + 6, 15), base)
        c.restore()
    elif kind == 'cross':
        fill_path(c, lambda k: circle(k, ex, cy, 15), pup)
        sparkle(c, ex, cy, 14, (0.85, 0.95, 1.0, 1.0))
    # catch lights
    fill_path(c, lambda k: circle(k, ex - r * 0.35, cy + r * 0.38, r * 0.24), (1, 1, 1, 0.95))
    fill_path(c, lambda k: circle(k, ex + r * 0.3, cy - r * 0.3, r * 0.11), (1, 1, 1, 0.9))


def draw_eye_pair(c, n, clip=True):
    colour, kind = EYE_STYLES[n - 1]
    for i in range(2):
        ex, ey = cat.EYES[i]
        c.save()
        if clip:
            # stay inside the body's outline round the eye hole
            c.new_path()
            cat.eye_hole(c, i, -3.5)
            c.clip()
        draw_iris(c, ex, ey, colour, kind, i == 1)
        c.restore()


def eye(n):
    p = Pic(240, 130, 397, 593)
    draw_eye_pair(p.ctx, n)
    return p


def eye_thumb(n):
    def draw(c):
        c.translate(-398, -598)
        for i in range(2):
            ex, ey = cat.EYES[i]
            fill_path(c, lambda k, i=i: cat.eye_hole(k, i, 6), P.FUR)
            fill_path(c, lambda k, i=i: cat.eye_hole(k, i, 1), (1, 1, 1))
        draw_eye_pair(c, n)
        for i in range(2):
            stroke_path(c, lambda k, i=i: cat.eye_hole(k, i, 1), OUTLINE, 5)
            stroke_path(c, lambda k, i=i: cat.eye_hole(k, i, 6), OUTLINE, 4)
    return thumb(*THUMB5, draw, 0.38, tint=(0.85, 0.92, 1.0))


# ---- hair bands ---------------------------------------------------------------------------------------

BAND_STYLES = [
    ('bow', '#FF5C8A'), ('bow_dots', '#4DA6FF'), ('flower', '#FF9FCB'), ('crown', '#FFC94A'), ('tiara', '#D8E4FF'),
    ('heart', '#FF4F6D'), ('star', '#FFD93D'), ('scrunchie', '#9B6BFF'), ('butterfly', '#5ED3C0'),
    ('cherries', '#E8304A'), ('daisies', '#FFFFFF'), ('bunny', '#FFB3D1'), ('pearls', '#F4F0FF'),
    ('strawberry', '#FF4B5C'), ('bow_stripes', '#6BCB77'),
]


def draw_bow(c, col, pattern=None):
    base = hexc(col)
    for sgn in (-1, 1):
        def wing(k, sgn=sgn):
            k.move_to(0, 0)
            k.curve_to(sgn * 30, 40, sgn * 80, 46, sgn * 78, 10)
            k.curve_to(sgn * 78, -26, sgn * 30, -36, 0, 0)
            k.close_path()
        paint_shape(c, wing, base, lw=4)
        c.save()
        c.new_path()
        wing(c)
        c.clip()
        if pattern == 'dots':
            for (x, y) in ((30, 12), (55, 22), (52, -8), (28, -14), (68, 2)):
                fill_path(c, lambda k, x=x, y=y: circle(k, sgn * x, y, 5), (1, 1, 1, 0.95))
        elif pattern == 'stripes':
            for x in range(10, 90, 16):
                stroke_path(c, lambda k, x=x: (k.move_to(sgn * x, -40), k.line_to(sgn * (x + 12), 50)), (1, 1, 1, 0.85), 6)
        c.restore()
        stroke_path(c, lambda k, sgn=sgn: (k.move_to(sgn * 16, 6), k.curve_to(sgn * 40, 22, sgn * 56, 20, sgn * 66, 8)),
                    darker(base, 0.35), 3)
    for sgn in (-1, 1):
        paint_shape(c, lambda k, sgn=sgn: poly(k, [(sgn * 6, -6), (sgn * 30, -46), (sgn * 14, -40), (sgn * 4, -46)]),
                    darker(base, 0.1), lw=3.5)
    paint_shape(c, lambda k: crect(k, 0, 0, 26, 30, 9), darker(base, 0.12), lw=4)


def draw_band(c, n):
    kind, col = BAND_STYLES[n - 1]
    base = hexc(col)
    if kind == 'bow':
        draw_bow(c, col)
    elif kind == 'bow_dots':
        draw_bow(c, col, 'dots')
    elif kind == 'bow_stripes':
        draw_bow(c, col, 'stripes')
    elif kind == 'flower':
        for i in range(6):
            a = math.radians(90 + 60 * i)
            paint_shape(c, lambda k, a=a: ellipse(k, 26 * math.cos(a), 26 * math.sin(a), 20, 14, math.degrees(a)),
                        base, lw=3.5)
        paint_shape(c, lambda k: circle(k, 0, 0, 16), hexc('#FFD84D'), lw=3.5)
        for sgn in (-1, 1):
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 58, -14, 20, 9, sgn * 25), hexc('#6CC46C'), lw=3)
    elif kind == 'crown':
        pts = [(-62, -30), (62, -30), (70, 32), (36, 4), (0, 44), (-36, 4), (-70, 32)]
        paint_shape(c, lambda k: poly(k, pts), base, lw=4)
        for x, y, cc in ((0, -12, '#FF4F6D'), (-38, -14, '#4DA6FF'), (38, -14, '#5ED36A')):
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 8), hexc(cc), lw=2.5)
        for x, y in ((-70, 32), (0, 44), (70, 32)):
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 7), hexc('#FFF1A8'), lw=2.5)
    elif kind == 'tiara':
        def arc(k):
            k.move_to(-76, -30)
            k.curve_to(-40, 10, 40, 10, 76, -30)
        stroke_path(c, arc, OUTLINE, 14)
        stroke_path(c, arc, hexc('#C0C8DA'), 8)
        for i, x in enumerate((-44, -22, 0, 22, 44)):
            h = 40 if x == 0 else (28 if abs(x) == 22 else 18)
            y0 = -8 + (0 if x == 0 else -abs(x) * 0.15)
            paint_shape(c, lambda k, x=x, y0=y0, h=h: poly(k, [(x - 8, y0), (x, y0 + h), (x + 8, y0)]), base, lw=3)
        paint_shape(c, lambda k: poly(k, [(0, 8), (12, 22), (0, 36), (-12, 22)]), hexc('#7FD0FF'), lw=3)
    elif kind == 'heart':
        stroke_path(c, lambda k: (k.move_to(-70, -24), k.line_to(70, -24)), OUTLINE, 12)
        stroke_path(c, lambda k: (k.move_to(-70, -24), k.line_to(70, -24)), hexc('#FFB3C4'), 6)
        paint_shape(c, lambda k: heart(k, 0, 4, 40), base, lw=4)
        gloss(c, -16, 18, 10, 6, 30)
    elif kind == 'star':
        stroke_path(c, lambda k: (k.move_to(-70, -24), k.line_to(70, -24)), OUTLINE, 12)
        stroke_path(c, lambda k: (k.move_to(-70, -24), k.line_to(70, -24)), hexc('#8EC9FF'), 6)
        paint_shape(c, lambda k: poly(k, star_pts(0, 6, 44, 20)), base, lw=4)
        gloss(c, -10, 18, 9, 5, 30)
    elif kind == 'scrunchie':
        for i in range(10):
            a = math.radians(i * 36)
            paint_shape(c, lambda k, a=a: ellipse(k, 50 * math.cos(a), 26 * math.sin(a), 22, 16, math.degrees(a) + 90),
                        base if i % 2 else lighter(base, 0.25), lw=3.5)
        fill_path(c, lambda k: ellipse(k, 0, 0, 26, 8), darker(base, 0.45))
    elif kind == 'butterfly':
        for sgn in (-1, 1):
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 34, 16, 34, 26, sgn * 20), base, lw=4)
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 28, -22, 22, 16, -sgn * 20), lighter(base, 0.3), lw=4)
            fill_path(c, lambda k, sgn=sgn: circle(k, sgn * 36, 18, 9), (1, 1, 1, 0.8))
        paint_shape(c, lambda k: ellipse(k, 0, 0, 8, 36), hexc('#5A3E6B'), lw=3)
        for sgn in (-1, 1):
            stroke_path(c, lambda k, sgn=sgn: (k.move_to(0, 32), k.curve_to(sgn * 6, 46, sgn * 14, 50, sgn * 20, 48)),
                        OUTLINE, 3)
    elif kind == 'cherries':
        stroke_path(c, lambda k: (k.move_to(-30, -10), k.curve_to(-20, 24, 0, 32, 6, 36)), hexc('#3F8A2E'), 5)
        stroke_path(c, lambda k: (k.move_to(30, -14), k.curve_to(20, 24, 10, 32, 6, 36)), hexc('#3F8A2E'), 5)
        paint_shape(c, lambda k: ellipse(k, 25, 37, 19, 9, 20), hexc('#6CC46C'), lw=3)
        for x, y in ((-32, -22), (32, -26)):
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 24), base, lw=4)
            gloss(c, x - 8, y + 8, 7, 5, 30)
    elif kind == 'daisies':
        for j, x in enumerate((-52, 0, 52)):
            y = -8 if j != 1 else 6
            for i in range(8):
                a = math.radians(i * 45)
                paint_shape(c, lambda k, a=a, x=x, y=y: ellipse(k, x + 16 * math.cos(a), y + 16 * math.sin(a), 10, 6,
                                                                 math.degrees(a)), base, lw=2.5, shade=False)
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 9), hexc('#FFC83D'), lw=2.5)
    elif kind == 'bunny':
        stroke_path(c, lambda k: (k.move_to(-72, -30), k.curve_to(-30, 0, 30, 0, 72, -30)), OUTLINE, 14)
        stroke_path(c, lambda k: (k.move_to(-72, -30), k.curve_to(-30, 0, 30, 0, 72, -30)), base, 8)
        for sgn in (-1, 1):
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 27, 15, 15, 32, -sgn * 12), hexc('#FFFFFF'), lw=4)
            fill_path(c, lambda k, sgn=sgn: ellipse(k, sgn * 27, 15, 7, 22, -sgn * 12), base)
    elif kind == 'pearls':
        for i in range(11):
            t = i / 10.0
            x = -72 + 144 * t
            y = -28 + 40 * math.sin(t * math.pi)
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 11), base, lw=3)
            gloss(c, x - 3, y + 4, 4, 3, 0, 0.95)
        paint_shape(c, lambda k: circle(k, 0, 26, 16), hexc('#FFC0E0'), lw=3.5)
    elif kind == 'strawberry':
        def berry(k):
            k.move_to(0, -40)
            k.curve_to(-44, -10, -40, 30, 0, 28)
            k.curve_to(40, 30, 44, -10, 0, -40)
            k.close_path()
        paint_shape(c, berry, base, lw=4)
        for (x, y) in ((-14, 6), (8, 10), (-4, -10), (16, -8), (-20, -6), (2, -24)):
            fill_path(c, lambda k, x=x, y=y: ellipse(k, x, y, 2.5, 4), hexc('#FFE89A'))
        paint_shape(c, lambda k: poly(k, [(-26, 28), (-8, 22), (0, 40), (8, 22), (26, 28), (10, 14), (-10, 14)]),
                    hexc('#4CAF50'), lw=3)
        for sgn in (-1, 1):
            paint_shape(c, lambda k, sgn=sgn: crect(k, sgn * 52, -18, 36, 12, 6), hexc('#FFFFFF'), lw=3)


def hair_band(n):
    p = Pic(180, 110, 407, 757)
    c = p.ctx
    c.translate(407, 757)
    draw_band(c, n)
    return p


def hair_band_thumb(n):
    return thumb(*THUMB5, lambda c: draw_band(c, n), 0.52, tint=(1.0, 0.88, 0.93))


def hair_band_desk():
    p = Pic(130, 80)
    c = p.ctx
    c.save()
    c.translate(-24, -6)
    c.scale(0.42, 0.42)
    draw_band(c, 8)
    c.restore()
    c.save()
    c.translate(20, 4)
    c.scale(0.48, 0.48)
    draw_band(c, 1)
    c.restore()
    return p


# ---- collars ------------------------------------------------------------------------------------------

BELT_STYLES = [
    ('#E53950', 'studs'), ('#3D7EEA', 'dots'), ('#FF7EB6', 'hearts'), ('#3FB56B', 'stripes'), ('#E8A94A', 'leopard'),
    ('#8E5CF5', 'bell'), ('rainbow', 'plain'), ('#3A3550', 'spikes'), ('#5A82B8', 'stitch'), ('#FFC94A', 'chain'),
    ('#FFFFFF', 'lace'), ('#5ED3C0', 'stars'),
]


def belt_path(k, cx=400, cy=383, w=240, h=40, sag=18):
    x0, x1 = cx - w / 2, cx + w / 2
    k.move_to(x0, cy + h / 2 + 6)
    k.curve_to(x0 + w * 0.3, cy + h / 2 - sag, x1 - w * 0.3, cy + h / 2 - sag, x1, cy + h / 2 + 6)
    k.line_to(x1 - 4, cy - h / 2 + 6)
    k.curve_to(x1 - w * 0.3, cy - h / 2 - sag, x0 + w * 0.3, cy - h / 2 - sag, x0 + 4, cy - h / 2 + 6)
    k.close_path()


def belt_y(x, cx=400, cy=383, w=240, sag=18):
    t = (x - (cx - w / 2)) / w
    return cy + 6 - sag * 0.75 * (1 - (2 * t - 1) ** 2)


def draw_belt(c, n):
    col, kind = BELT_STYLES[n - 1]
    if col == 'rainbow':
        fill = lgrad(280, 0, 520, 0, [(0, hexc('#FF5E5E')), (0.25, hexc('#FFC83D')), (0.5, hexc('#5ED36A')),
                                       (0.75, hexc('#4DA6FF')), (1, hexc('#A66BFF'))])
        base = hexc('#FFC83D')
    else:
        base = hexc(col)
        fill = base
    paint_shape(c, belt_path, fill, lw=4.5, bbox=(280, 350, 520, 410))
    c.save()
    c.new_path()
    belt_path(c)
    c.clip()
    xs = range(296, 512, 24)
    if kind == 'studs':
        for x in xs:
            paint_shape(c, lambda k, x=x: circle(k, x, belt_y(x), 6), P.GOLD, lw=2, shade=False)
    elif kind == 'dots':
        for i, x in enumerate(range(292, 512, 18)):
            fill_path(c, lambda k, x=x, i=i: circle(k, x, belt_y(x) + (7 if i % 2 else -7), 4.5), (1, 1, 1))
    elif kind == 'hearts':
        for x in xs:
            fill_path(c, lambda k, x=x: heart(k, x, belt_y(x), 8), (1, 1, 1, 0.95))
    elif kind == 'stripes':
        for x in range(270, 540, 20):
            stroke_path(c, lambda k, x=x: (k.move_to(x, 340), k.line_to(x + 16, 420)), hexc('#FFF6B0'), 7)
    elif kind == 'leopard':
        for i, x in enumerate(range(290, 520, 20)):
            y = belt_y(x) + (8 if i % 2 else -6)
            stroke_path(c, lambda k, x=x, y=y: k.arc(x, y, 6, 0.4, 5.2), hexc('#5A3A1E'), 3.5)
    elif kind == 'stitch':
        for dy in (-13, 13):
            for x in range(286, 516, 14):
                stroke_path(c, lambda k, x=x, dy=dy: (k.move_to(x, belt_y(x) + dy), k.line_to(x + 7, belt_y(x + 7) + dy)),
                            hexc('#FFD27A'), 2.5)
    elif kind == 'chain':
        for x in range(288, 516, 16):
            stroke_path(c, lambda k, x=x: ellipse(k, x, belt_y(x), 9, 12), darker(base, 0.35), 3)
    elif kind == 'lace':
        for x in range(284, 520, 14):
            stroke_path(c, lambda k, x=x: circle(k, x, belt_y(x) - 12, 5), hexc('#E6B8D0'), 2.5)
        fill_path(c, lambda k: ellipse(k, 400, belt_y(400) + 4, 130, 4), hexc('#FFB3D1', 0.7))
    elif kind == 'stars':
        for x in xs:
            fill_path(c, lambda k, x=x: poly(k, star_pts(x, belt_y(x), 9, 4)), (1, 1, 1, 0.95))
    c.restore()
    if kind == 'spikes':
        for x in range(298, 510, 26):
            y = belt_y(x) - 16
            paint_shape(c, lambda k, x=x, y=y: poly(k, [(x - 7, y + 2), (x, y - 10), (x + 7, y + 2)]), P.STEEL, lw=2.5)
    # buckle ring
    paint_shape(c, lambda k: crect(k, 400, belt_y(400), 22, 30, 6), P.STEEL, lw=3.5)
    if kind == 'bell':
        # the bell hangs in front of the buckle, its slot and clapper low, clear of the picture's edge
        paint_shape(c, lambda k: circle(k, 400, 362, 13), P.GOLD, lw=3.5)
        stroke_path(c, lambda k: (k.move_to(388, 360), k.line_to(412, 360)), P.GOLD_D, 3)
        fill_path(c, lambda k: circle(k, 400, 353, 3.2), OUTLINE)
        gloss(c, 394, 367, 4, 2.5, 30, 0.8)


def belt(n):
    p = Pic(260, 76, 400, 383)
    draw_belt(p.ctx, n)
    return p


def belt_thumb(n):
    def d(c):
        c.translate(-400, -383)
        draw_belt(c, n)
    return thumb(*THUMB4, d, 0.44, tint=(0.88, 0.93, 1.0))


def belt_desk():
    p = Pic(160, 80)
    c = p.ctx
    c.save()
    c.translate(0, 6)
    c.scale(0.62, 0.62)
    c.translate(-400, -383)
    draw_belt(c, 1)
    c.restore()
    c.save()
    c.translate(0, -17)
    c.scale(0.55, 0.55)
    c.translate(-400, -383)
    draw_belt(c, 2)
    c.restore()
    return p


# ---- lockets ------------------------------------------------------------------------------------------

LOCKET_STYLES = [
    ('heart', '#FF4F7A'), ('star', '#FFC94A'), ('round', '#6FB7FF'), ('fish', '#5ED3C0'), ('bone', '#FFF1D6'),
    ('paw', '#FF9FCB'), ('gem', '#8E5CF5'), ('moon', '#FFE066'), ('flower', '#FF7EB6'), ('clover', '#4FCB7A'),
    ('bell', '#FFB347'), ('crown', '#FFD23F'), ('diamond', '#A6E8FF'), ('shell', '#FFC1A6'), ('butterfly', '#7C8CFF'),
]


def draw_locket(c, n):
    kind, col = LOCKET_STYLES[n - 1]
    base = hexc(col)
    paint_shape(c, lambda k: circle(k, 0, 34, 8), P.GOLD, lw=3, shade=False)
    if kind == 'heart':
        paint_shape(c, lambda k: heart(k, 0, -2, 30), base, lw=4)
    elif kind == 'star':
        paint_shape(c, lambda k: poly(k, star_pts(0, -2, 34, 15)), base, lw=4)
    elif kind == 'round':
        paint_shape(c, lambda k: circle(k, 0, -2, 28), P.GOLD, lw=4)
        paint_shape(c, lambda k: circle(k, 0, -2, 19), base, lw=3)
    elif kind == 'fish':
        paint_shape(c, lambda k: (ellipse(k, -6, -2, 24, 16), poly(k, [(14, -2), (32, 14), (32, -18)])), base, lw=4)
        fill_path(c, lambda k: circle(k, -18, 2, 4), OUTLINE)
    elif kind == 'bone':
        def b(k):
            crect(k, 0, -2, 40, 14, 6)
            for x in (-20, 20):
                for y in (-9, 5):
                    circle(k, x, y, 9)
        c.save()
        c.new_path()
        b(c)
        c.set_source_rgb(*OUTLINE)
        c.set_line_width(8)
        c.stroke()
        c.restore()
        fill_path(c, b, base)
    elif kind == 'paw':
        paint_shape(c, lambda k: ellipse(k, 0, -12, 18, 15), base, lw=3.5)
        for x, y in ((-20, 8), (-7, 18), (7, 18), (20, 8)):
            paint_shape(c, lambda k, x=x, y=y: circle(k, x, y, 7.5), base, lw=3)
    elif kind == 'gem':
        paint_shape(c, lambda k: poly(k, [(-24, 10), (-12, 22), (12, 22), (24, 10), (0, -30)]), base, lw=4)
        stroke_path(c, lambda k: poly(k, [(-24, 10), (24, 10)], close=False), lighter(base, 0.5), 2.5)
    elif kind == 'moon':
        paint_shape(c, lambda k: circle(k, 0, -2, 28), base, lw=4)
        c.save()
        c.set_operator(cairo.OPERATOR_CLEAR)  # the bite out of the crescent
        fill_path(c, lambda k: circle(k, 14, 8, 20), (0, 0, 0, 1))
        c.restore()
        stroke_path(c, lambda k: k.arc(14, 8, 20, math.radians(140), math.radians(300)), OUTLINE, 4)
    elif kind == 'flower':
        for i in range(5):
            a = math.radians(90 + 72 * i)
            paint_shape(c, lambda k, a=a: circle(k, 15 * math.cos(a), -2 + 15 * math.sin(a), 12), base, lw=3)
        paint_shape(c, lambda k: circle(k, 0, -2, 9), hexc('#FFE066'), lw=3)
    elif kind == 'clover':
        for a in (90, 210, 330):
            r = math.radians(a)
            paint_shape(c, lambda k, r=r: heart(k, 13 * math.cos(r), -2 + 13 * math.sin(r), 13), base, lw=3)
    elif kind == 'bell':
        def b(k):
            k.move_to(-26, -22)
            k.curve_to(-22, 0, -20, 26, 0, 26)
            k.curve_to(20, 26, 22, 0, 26, -22)
            k.close_path()
        paint_shape(c, b, base, lw=4)
        fill_path(c, lambda k: circle(k, 0, -24, 6), OUTLINE)
    elif kind == 'crown':
        paint_shape(c, lambda k: poly(k, [(-26, -22), (26, -22), (30, 18), (14, 2), (0, 24), (-14, 2), (-30, 18)]), base,
                    lw=4)
        fill_path(c, lambda k: circle(k, 0, -8, 5), hexc('#FF4F6D'))
    elif kind == 'diamond':
        paint_shape(c, lambda k: poly(k, [(0, 26), (22, -2), (0, -32), (-22, -2)]), base, lw=4)
        gloss(c, -6, 8, 5, 9, 20)
    elif kind == 'shell':
        def s(k):
            k.move_to(0, -26)
            k.curve_to(-34, -6, -30, 26, 0, 24)
            k.curve_to(30, 26, 34, -6, 0, -26)
            k.close_path()
        paint_shape(c, s, base, lw=4)
        for dx in (-16, -6, 6, 16):
            stroke_path(c, lambda k, dx=dx: (k.move_to(0, -24), k.line_to(dx, 20)), darker(base, 0.3), 2.5)
    elif kind == 'butterfly':
        for sgn in (-1, 1):
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 16, 6, 16, 13, sgn * 20), base, lw=3)
            paint_shape(c, lambda k, sgn=sgn: ellipse(k, sgn * 12, -16, 11, 9, -sgn * 20), lighter(base, 0.3), lw=3)
        paint_shape(c, lambda k: ellipse(k, 0, -4, 4, 20), OUTLINE, lw=1)
    if kind not in ('moon',):
        sparkle(c, 14, 10, 6)


def locket(n):
    p = Pic(84, 100, 405, 342)
    c = p.ctx
    c.translate(405, 338)
    draw_locket(c, n)
    return p


def locket_thumb(n):
    def d(c):
        # the chain comes from the card's upper corners through the ring
        stroke_path(c, lambda k: (k.move_to(-38, 44), k.curve_to(-22, 30, 22, 30, 38, 44)), P.GOLD_D, 3)
        draw_locket(c, n)
    return thumb(*THUMB5, d, 1.05, at=(0, -6), tint=(1.0, 0.95, 0.82))


def locket_desk():
    p = Pic(130, 100)
    c = p.ctx
    def chain(k):
        k.move_to(-48, 30)
        k.curve_to(-60, -20, 60, -20, 48, 30)
        k.curve_to(30, 44, -30, 44, -48, 30)
    stroke_path(c, chain, P.GOLD_D, 5)
    stroke_path(c, chain, P.GOLD, 2.5)
    c.save()
    c.translate(0, -10)
    c.scale(0.9, 0.9)
    draw_locket(c, 1)
    c.restore()
    return p


# ---- food ---------------------------------------------------------------------------------------------

FOODS = ['fish', 'cookie', 'cupcake', 'milk', 'cheese', 'drumstick', 'sushi', 'donut', 'icecream', 'watermelon',
         'strawberry', 'cake', 'shrimp', 'sausage', 'can']


def draw_food(c, n):
    kind = FOODS[n - 1]
    if kind == 'fish':
        paint_shape(c, lambda k: (ellipse(k, -6, 0, 27, 17), poly(k, [(14, 0), (34, 16), (34, -16)])), hexc('#7CC8FF'),
                    lw=3.5)
        fill_path(c, lambda k: circle(k, -21, 4, 4), OUTLINE)
        for x in (-5, 4):
            stroke_path(c, lambda k, x=x: k.arc(x, 0, 11, -0.9, 0.9), darker(hexc('#7CC8FF'), 0.3), 2.5)
    elif kind == 'cookie':
        paint_shape(c, lambda k: circle(k, 0, 0, 34), hexc('#E0A15A'), lw=3.5)
        for x, y in ((-12, 10), (10, 14), (14, -10), (-10, -14), (0, 0), (22, 2)):
            fill_path(c, lambda k, x=x, y=y: ellipse(k, x, y, 5, 4), hexc('#5A3220'))
    elif kind == 'cupcake':
        paint_shape(c, lambda k: poly(k, [(-24, -4), (24, -4), (16, -34), (-16, -34)]), hexc('#7CC8FF'), lw=3.5)
        paint_shape(c, lambda k: (ellipse(k, 0, 6, 30, 16), ellipse(k, 0, 20, 20, 12)), hexc('#FFB3D1'), lw=3.5)
        paint_shape(c, lambda k: circle(k, 0, 31, 6.5), hexc('#E8304A'), lw=3)
    elif kind == 'milk':
        paint_shape(c, lambda k: poly(k, [(-18, -34), (18, -34), (18, 16), (0, 30), (-18, 16)]), (1, 1, 1), lw=3.5)
        fill_path(c, lambda k: crect(k, 0, -10, 30, 18, 4), hexc('#6FB7FF'))
        paint_shape(c, lambda k: crect(k, 0, 32, 12, 8, 2), hexc('#6FB7FF'), lw=3)
    elif kind == 'cheese':
        paint_shape(c, lambda k: poly(k, [(-34, -22), (34, -22), (34, 6), (-34, 20)]), hexc('#FFD23F'), lw=3.5)
        for x, y, r in ((-16, -6, 6), (10, -12, 5), (20, 0, 4), (-2, 4, 3.5)):
            fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), hexc('#E0A81E'))
    elif kind == 'drumstick':
        paint_shape(c, lambda k: ellipse(k, -8, 6, 26, 20, 30), hexc('#C7702F'), lw=3.5)
        paint_shape(c, lambda k: (crect(k, 18, -16, 10, 24, 4), circle(k, 24, -28, 7), circle(k, 14, -30, 7)),
                    hexc('#FFF4DE'), lw=3)
    elif kind == 'sushi':
        paint_shape(c, lambda k: crect(k, 0, -6, 60, 28, 12), (1, 1, 1), lw=3.5)
        paint_shape(c, lambda k: crect(k, 0, 10, 64, 16, 8), hexc('#FF8A5C'), lw=3.5)
        for x in (-16, 0, 16):
            stroke_path(c, lambda k, x=x: (k.move_to(x - 4, 4), k.line_to(x + 4, 16)), (1, 1, 1, 0.8), 3)
        fill_path(c, lambda k: crect(k, 0, -6, 14, 30, 3), hexc('#2F4A3A'))
    elif kind == 'donut':
        paint_shape(c, lambda k: circle(k, 0, 0, 34), hexc('#E0A15A'), lw=3.5)
        paint_shape(c, lambda k: circle(k, 0, 2, 28), hexc('#FF7EB6'), lw=2.5, shade=False)
        paint_shape(c, lambda k: circle(k, 0, 2, 10), hexc('#FFF0F6'), lw=3)
        for i, (x, y) in enumerate(((-16, 14), (14, 16), (18, -8), (-12, -14), (0, 22), (-20, -2))):
            col = ('#FFE066', '#6FB7FF', '#FFFFFF')[i % 3]
            stroke_path(c, lambda k, x=x, y=y: (k.move_to(x - 3, y), k.line_to(x + 3, y + 3)), hexc(col), 3)
    elif kind == 'icecream':
        paint_shape(c, lambda k: poly(k, [(-16, 2), (16, 2), (0, -34)]), hexc('#E8B27E'), lw=3.5)
        paint_shape(c, lambda k: circle(k, 0, 15, 18), hexc('#FFC0DA'), lw=3.5)
        paint_shape(c, lambda k: circle(k, 0, 28, 5.5), hexc('#E8304A'), lw=3)
    elif kind == 'watermelon':
        def sl(k):
            k.move_to(-36, 14)
            k.arc(0, 14, 36, math.pi, 2 * math.pi)
            k.close_path()
        paint_shape(c, sl, hexc('#4CAF50'), lw=3.5)
        fill_path(c, lambda k: (k.move_to(-30, 14), k.arc(0, 14, 30, math.pi, 2 * math.pi), k.close_path()),
                  hexc('#FF5E6C'))
        for x, y in ((-14, 2), (0, -6), (14, 2), (-6, -14), (8, -14)):
            fill_path(c, lambda k, x=x, y=y: ellipse(k, x, y, 2.2, 3.5), OUTLINE)
    elif kind == 'strawberry':
        def b(k):
            k.move_to(0, -34)
            k.curve_to(-36, -6, -32, 24, 0, 22)
            k.curve_to(32, 24, 36, -6, 0, -34)
            k.close_path()
        paint_shape(c, b, hexc('#FF4B5C'), lw=3.5)
        paint_shape(c, lambda k: poly(k, [(-20, 22), (-6, 18), (0, 32), (6, 18), (20, 22), (8, 12), (-8, 12)]),
                    hexc('#4CAF50'), lw=3)
        for (x, y) in ((-12, 4), (8, 8), (-2, -8), (12, -6), (-6, -20)):
            fill_path(c, lambda k, x=x, y=y: ellipse(k, x, y, 2, 3.5), hexc('#FFE89A'))
    elif kind == 'cake':
        paint_shape(c, lambda k: poly(k, [(-32, -24), (30, -24), (30, 12), (-32, 0)]), hexc('#FFE6B0'), lw=3.5)
        fill_path(c, lambda k: poly(k, [(-32, -8), (30, -6), (30, 0), (-32, -14)]), hexc('#FF8FB8'))
        paint_shape(c, lambda k: poly(k, [(-35, 0), (30, 12), (34, 18), (-28, 6)]), hexc('#FFB3D1'), lw=3)
        paint_shape(c, lambda k: circle(k, 20, 22, 7), hexc('#E8304A'), lw=3)
    elif kind == 'shrimp':
        def s(k):
            k.move_to(-24, 20)
            k.curve_to(-38, 0, -20, -30, 10, -26)
            k.curve_to(30, -22, 36, 0, 24, 12)
            k.curve_to(14, 0, 0, -10, -10, 4)
            k.close_path()
        paint_shape(c, s, hexc('#FF8A5C'), lw=3.5)
        for a in (-0.5, 0.2, 0.9):
            stroke_path(c, lambda k, a=a: k.arc(0, -2, 20, a - 0.1, a + 0.1), (1, 1, 1, 0.8), 3)
        paint_shape(c, lambda k: poly(k, [(-24, 20), (-36, 32), (-14, 30)]), hexc('#FF6A3D'), lw=3)
    elif kind == 'sausage':
        paint_shape(c, lambda k: crect(k, 0, 0, 70, 26, 13), hexc('#D9603B'), lw=3.5)
        stroke_path(c, lambda k: (k.move_to(-20, 4), k.curve_to(-6, 10, 6, -2, 20, 4)), hexc('#FFD23F'), 4)
    elif kind == 'can':
        paint_shape(c, lambda k: crect(k, 0, -6, 56, 50, 8), P.STEEL, lw=3.5)
        fill_path(c, lambda k: crect(k, 0, -8, 56, 30, 2), hexc('#FF7EB6'))
        fill_path(c, lambda k: ellipse(k, -4, -8, 10, 6), hexc('#7CC8FF'))
        fill_path(c, lambda k: poly(k, [(4, -8), (12, -2), (12, -14)]), hexc('#7CC8FF'))
        paint_shape(c, lambda k: ellipse(k, 0, 20, 28, 8), hexc('#B87A4A'), lw=3)


def food(n):
    p = Pic(96, 96)
    c = p.ctx
    c.scale(1.2, 1.2)
    draw_food(c, n)
    return p


def food_thumb(n):
    return thumb(*THUMB5, lambda c: draw_food(c, n), 1.15, tint=(1.0, 0.93, 0.8))


def food_tray_desk():
    p = Pic(170, 90)
    c = p.ctx
    def bowl(k):
        k.move_to(-70, 0)
        k.curve_to(-64, -40, 64, -40, 70, 0)
        k.close_path()
    for n, (x, y, s) in ((1, (-30, 14, 0.9)), (2, (26, 16, 0.75)), (11, (2, 21, 0.6))):
        c.save()
        c.translate(x, y)
        c.scale(s, s)
        draw_food(c, n)
        c.restore()
    paint_shape(c, bowl, P.PINK, lw=4)
    fill_path(c, lambda k: ellipse(k, 0, -16, 40, 5), (1, 1, 1, 0.5))
    for x in (-30, 0, 30):
        fill_path(c, lambda k, x=x: heart(k, x, -18, 6), (1, 1, 1, 0.9))
    return p


# ---- colour swatches ----------------------------------------------------------------------------------

def colour_thumb(n):
    col = P.HAIR[n - 1]

    def d(c):
        # a pot of dye with a brush stroke of its colour
        def pot(k):
            k.move_to(-30, 10)
            k.line_to(-26, -30)
            k.curve_to(-20, -36, 20, -36, 26, -30)
            k.line_to(30, 10)
            k.close_path()
        paint_shape(c, pot, (0.96, 0.96, 1.0), lw=3.5)
        paint_shape(c, lambda k: ellipse(k, 0, 10, 30, 9), col, lw=3.5)
        def blob(k):
            k.move_to(-22, 12)
            k.curve_to(-20, 30, -8, 40, 0, 40)
            k.curve_to(14, 40, 24, 28, 22, 12)
            k.close_path()
        paint_shape(c, blob, col, lw=3.5)
        fill_path(c, lambda k: crect(k, 0, -12, 36, 16, 4), col)
        stroke_path(c, lambda k: (k.move_to(38, -30), k.curve_to(50, -10, 44, 10, 52, 30)), col, 9)
        gloss(c, -8, 30, 6, 4, 20, 0.8)
    return thumb(*THUMB4, d, 1.1, at=(-8, -2), tint=lighter(col, 0.6))


def jobs():
    out = []
    for n in range(1, 16):
        out += [(f'eye_{n}.png', eye, (n,)), (f'eye_thumb_{n}.png', eye_thumb, (n,)),
                (f'hair_band_{n}.png', hair_band, (n,)), (f'hair_band_thumb_{n}.png', hair_band_thumb, (n,)),
                (f'Locket_{n}.png', locket, (n,)), (f'Locket_thumb_{n}.png', locket_thumb, (n,)),
                (f'food_{n}.png', food, (n,)), (f'food_thumb_{n}.png', food_thumb, (n,))]
    for n in range(1, 13):
        out += [(f'belt_{n}.png', belt, (n,)), (f'belt_thumb_{n}.png', belt_thumb, (n,))]
    for n in range(1, 9):
        out.append((f'hair_colour_thumb_{n:02d}.png', colour_thumb, (n,)))
    out += [('hair_band.png', hair_band_desk, ()), ('belt_desk.png', belt_desk, ()), ('Locket.png', locket_desk, ()),
            ('food_tray_desk.png', food_tray_desk, ())]
    return out
