"""The two close-up screens: the paw with its four nails, and the fur with the big lice."""
import math
import random

from canvas import (OUTLINE, Pic, circle, darker, ellipse, fill_path, gloss, hexc, lighter, mix, paint_shape,
                    rgrad, smooth, sparkle, stroke_path, vgrad)
import palette as P

NAILS = ((247, 310), (335, 271), (453, 268), (542, 310))


def toe_centre(k):
    x, y = NAILS[k]
    return x, y + 70


def backdrop(c, top, bottom):
    c.rectangle(0, 0, 768, 1024)
    c.set_source(vgrad(0, 1024, bottom, top))
    c.fill()
    g = rgrad(384, 480, 520, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0.0))])
    c.rectangle(0, 0, 768, 1024)
    c.set_source(g)
    c.fill()
    rnd = random.Random(5)
    for i in range(22):
        sparkle(c, rnd.uniform(10, 758), rnd.uniform(10, 1014), rnd.uniform(5, 12), (1, 1, 1, 0.7))


def paw_bg(side):
    p = Pic(768, 1024, 384, 512)
    c = p.ctx
    backdrop(c, hexc('#F6D6FF'), hexc('#FFE9F2'))
    sgn = 1 if side == 'left' else -1
    # the leg comes in from the top, slanting towards its own side
    def leg(k):
        k.move_to(384 - 170 - sgn * 60, 1030)
        k.curve_to(384 - 190, 820, 384 - 210, 700, 200, 520)
        k.line_to(590, 520)
        k.curve_to(384 + 210, 700, 384 + 190, 820, 384 + 170 - sgn * 60, 1030)
        k.close_path()
    paint_shape(c, leg, P.FUR, lw=6, bbox=(180, 520, 600, 1024))
    for y in (900, 800, 700):
        stroke_path(c, lambda k, y=y: (k.move_to(214 - sgn * 30 + (900 - y) * 0.1, y),
                                       k.curve_to(240, y - 10, 260, y - 10, 280, y - 30)), P.FUR_STRIPE, 12)
        stroke_path(c, lambda k, y=y: (k.move_to(570 - sgn * 30 - (900 - y) * 0.1, y),
                                       k.curve_to(540, y - 10, 520, y - 10, 500, y - 30)), P.FUR_STRIPE, 12)
    def palm(k):
        pts = [(190, 560), (200, 440), (250, 380), (394, 350), (538, 380), (592, 440), (600, 560), (560, 640),
               (394, 680), (228, 640)]
        smooth(k, pts)
    paint_shape(c, palm, P.FUR, lw=6, bbox=(190, 350, 600, 680))
    for k in range(4):
        x, y = toe_centre(k)
        paint_shape(c, lambda kk, x=x, y=y: ellipse(kk, x, y, 52, 56), P.FUR, lw=6)
        paint_shape(c, lambda kk, x=x, y=y: ellipse(kk, x, y + 4, 30, 32), P.NOSE, lw=4)
        gloss(c, x - 10, y + 16, 9, 6, 30, 0.6)
    def pad(k):
        k.move_to(394, 430)
        k.curve_to(300, 420, 280, 520, 320, 560)
        k.curve_to(350, 590, 374, 560, 394, 570)
        k.curve_to(414, 560, 438, 590, 468, 560)
        k.curve_to(508, 520, 488, 420, 394, 430)
        k.close_path()
    paint_shape(c, pad, P.NOSE, lw=5)
    gloss(c, 350, 530, 24, 12, 20, 0.55)
    return p


def nail_piece(k, part):
    x, y = NAILS[k]
    p = Pic(70, 130, x, y)
    c = p.ctx
    col = hexc('#FFF8EE')
    line = hexc('#8A6A6A')
    if part == 'rest':
        def rest(kk):
            kk.move_to(x - 17, y + 62)
            kk.curve_to(x - 18, y + 30, x - 16, y + 12, x - 13, y)
            kk.line_to(x + 13, y)
            kk.curve_to(x + 16, y + 12, x + 18, y + 30, x + 17, y + 62)
            kk.close_path()
        paint_shape(c, rest, col, lw=3.5, outline=line)
        fill_path(c, lambda kk: ellipse(kk, x, y + 40, 8, 16), hexc('#FFC9D4', 0.8))
    else:
        def tip(kk):
            kk.move_to(x - 13, y + 2)
            kk.curve_to(x - 12, y - 24, x - 6, y - 44, x + 4, y - 60)
            kk.curve_to(x + 10, y - 40, x + 13, y - 20, x + 13, y + 2)
            kk.close_path()
        paint_shape(c, tip, col, lw=3.5, outline=line)
        # where to cut
        for i in range(3):
            stroke_path(c, lambda kk, i=i: (kk.move_to(x - 11 + i * 9, y + 1), kk.line_to(x - 6 + i * 9, y + 1)),
                        hexc('#FF6F91'), 3)
    gloss(c, x - 5, y + (20 if part == 'rest' else -18), 3, 10, 0, 0.7)
    return p


def fur_strand(c, x, y, ln, ang, col, w):
    a = math.radians(ang)
    bx = x + ln * math.cos(a)
    by = y + ln * math.sin(a)
    stroke_path(c, lambda k: (k.move_to(x, y), k.curve_to(x + ln * 0.4 * math.cos(a) + 8, y + ln * 0.4 * math.sin(a),
                                                          x + ln * 0.7 * math.cos(a) - 8, y + ln * 0.7 * math.sin(a),
                                                          bx, by)), col, w)


def ju_hair_bg():
    p = Pic(768, 1024, 384, 512)
    c = p.ctx
    c.rectangle(0, 0, 768, 1024)
    c.set_source(vgrad(0, 1024, hexc('#FFD9C2'), hexc('#FFC6A6')))
    c.fill()
    rnd = random.Random(9)
    for i in range(900):
        x, y = rnd.uniform(-20, 788), rnd.uniform(-20, 1044)
        col = mix(P.FUR, P.FUR_STRIPE, rnd.uniform(0, 1)) + (0.75,)
        fur_strand(c, x, y, rnd.uniform(30, 60), rnd.uniform(-110, -70), col, rnd.uniform(3, 5))
    for i in range(60):
        x, y = rnd.uniform(0, 768), rnd.uniform(0, 1024)
        fill_path(c, lambda k, x=x, y=y: circle(k, x, y, 2.5), darker(P.FUR, 0.4) + (0.4,))
    return p


def ju_hair():
    p = Pic(768, 1024, 384, 512)
    c = p.ctx
    rnd = random.Random(10)
    for i in range(70):
        x = rnd.uniform(-40, 808)
        y = rnd.uniform(400, 1100)
        ln = rnd.uniform(260, 520)
        ang = rnd.uniform(-100, -78)
        col = mix(P.FUR, P.FUR_STRIPE, rnd.uniform(0, 0.7))
        fur_strand(c, x, y, ln, ang, darker(col, 0.35) + (0.8,), 7)
        fur_strand(c, x, y, ln, ang, col + (0.9,), 4)
    return p


def draw_louse(c, legs=0):
    body = hexc('#9C7A4E')
    for sgn in (-1, 1):
        for j, (y, a) in enumerate(((12, 20), (-4, 0), (-20, -20))):
            swing = (1 if (j + legs) % 2 else -1) * 8
            stroke_path(c, lambda k, y=y, a=a, sgn=sgn, swing=swing: (
                k.move_to(sgn * 18, y), k.line_to(sgn * 36, y + a * 0.5 + swing),
                k.line_to(sgn * 44, y + a * 0.3 - 9 + swing)), OUTLINE, 5)
    paint_shape(c, lambda k: ellipse(k, 0, -10, 28, 36), body, lw=4.5)
    for y in (-2, -16, -30):
        stroke_path(c, lambda k, y=y: (k.move_to(-22, y), k.curve_to(-8, y - 6, 8, y - 6, 22, y)), darker(body, 0.35), 3)
    paint_shape(c, lambda k: ellipse(k, 0, 32, 20, 17), lighter(body, 0.1), lw=4.5)
    for sgn in (-1, 1):
        stroke_path(c, lambda k, sgn=sgn: (k.move_to(sgn * 8, 46), k.curve_to(sgn * 11, 53, sgn * 19, 56, sgn * 25, 53)),
                    OUTLINE, 4)
        paint_shape(c, lambda k, sgn=sgn: circle(k, sgn * 8, 36, 8), (1, 1, 1), lw=3)
        fill_path(c, lambda k, sgn=sgn: circle(k, sgn * 8 + 2, 35, 3.5), OUTLINE)
    stroke_path(c, lambda k: (k.move_to(-7, 24), k.curve_to(-3, 20, 3, 20, 7, 24)), OUTLINE, 3)


def big_ju():
    p = Pic(130, 150)
    c = p.ctx
    c.translate(0, -4)
    c.scale(1.35, 1.35)
    draw_louse(c)
    return p


def small_ju(frame):
    p = Pic(40, 44)
    c = p.ctx
    c.scale(0.36, 0.36)
    draw_louse(c, frame)
    return p


def jobs():
    out = [('paw_left_bg.png', paw_bg, ('left',)), ('paw_right_bg.png', paw_bg, ('right',)),
           ('ju_hair_bg.png', ju_hair_bg, ()), ('ju_hair.png', ju_hair, ()), ('big_ju_01.png', big_ju, ()),
           ('small_ju_01.png', small_ju, (0,)), ('small_ju_02.png', small_ju, (1,))]
    names = [('left_cut_nail_01', 'left_cut_nail_02'), ('left_cut_nail_01_01', 'left_cut_nail_01_02'),
             ('right_cut_nail_01', 'right_cut_nail_02'), ('right_cut_nail_01_01', 'right_cut_nail_01_02')]
    for k, (rest, tip) in enumerate(names):
        out += [(rest + '.png', nail_piece, (k, 'rest')), (tip + '.png', nail_piece, (k, 'tip'))]
    return out
