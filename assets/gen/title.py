"""The title screen: background, the cat in its chair, the groomer, the blinking eyes, the title, buttons."""
import math
import random

import cairo

from canvas import (OUTLINE, Pic, circle, crect, darker, ellipse, fill_path, gloss, heart, hexc, paint_shape,
                    poly, sparkle, stroke_path, vgrad, lgrad)
import cat
import font
import items
import palette as P
import tools

ITEMS_AT = (542.738892, 455.093475)
CAT_AT = (474.850372, 323.309937)
CHAR_AT = (261.201294, 410.167267)
EYE_AT = (164.360352, 706.680298)
CAT_SCALE = 0.5
CAT_LIFT = 54


def title_bg():
    p = Pic(768, 1024, 384, 512)
    c = p.ctx
    c.rectangle(0, 0, 768, 1024)
    c.set_source(vgrad(0, 1024, hexc('#FFC9E3'), hexc('#9FD8FF')))
    c.fill()
    # sun rays behind the chair
    for i in range(18):
        a0 = math.radians(i * 20)
        a1 = math.radians(i * 20 + 10)
        c.move_to(500, 480)
        c.line_to(500 + 1400 * math.cos(a0), 480 + 1400 * math.sin(a0))
        c.line_to(500 + 1400 * math.cos(a1), 480 + 1400 * math.sin(a1))
        c.close_path()
    c.set_source_rgba(1, 1, 1, 0.18)
    c.fill()
    rnd = random.Random(2)
    for i in range(26):
        fill_path(c, lambda k, x=rnd.uniform(0, 768), y=rnd.uniform(260, 1024): heart(k, x, y, rnd.uniform(5, 11)),
                  (1, 1, 1, 0.4))
    # checkered floor
    c.rectangle(0, 0, 768, 200)
    c.set_source_rgb(*hexc('#FFF4FA'))
    c.fill()
    for i in range(16):
        for j in range(5):
            if (i + j) % 2:
                c.rectangle(i * 48, j * 40, 48, 40)
    c.set_source_rgba(*hexc('#E7B8F0'), 0.7)
    c.fill()
    stroke_path(c, lambda k: (k.move_to(0, 200), k.line_to(768, 200)), darker(hexc('#E7B8F0'), 0.3), 6)
    return p


def chair_back():
    p = Pic(450, 620, *ITEMS_AT)
    c = p.ctx
    def back(k):
        k.move_to(336, 200)
        k.curve_to(318, 480, 346, 632, 478, 632)
        k.curve_to(610, 632, 638, 480, 620, 200)
        k.close_path()
    paint_shape(c, back, hexc('#FF7FB0'), lw=6, bbox=(318, 200, 638, 632))
    for x, y in ((424, 556), (532, 556), (406, 440), (478, 480), (550, 440), (424, 340), (532, 340)):
        fill_path(c, lambda k, x=x, y=y: circle(k, x, y, 7), darker(hexc('#FF7FB0'), 0.3))
        fill_path(c, lambda k, x=x, y=y: circle(k, x - 2, y + 2, 2.5), (1, 1, 1, 0.7))
    stroke_path(c, lambda k: (k.move_to(354, 230), k.curve_to(344, 450, 362, 594, 478, 604)), (1, 1, 1, 0.35), 10)
    return p


def chair_front():
    p = Pic(450, 620, *ITEMS_AT)
    c = p.ctx
    col = hexc('#FF7FB0')
    paint_shape(c, lambda k: crect(k, 478, 180, 304, 54, 24), darker(col, 0.08), lw=6)
    for x in (352, 604):
        paint_shape(c, lambda k, x=x: crect(k, x, 250, 56, 148, 26), col, lw=6)
        gloss(c, x - 9, 300, 9, 30, 0, 0.4)
    for x in (370, 586):
        paint_shape(c, lambda k, x=x: crect(k, x, 166, 20, 28, 6), P.GOLD, lw=4)
    return p


def floating_bubbles():
    p = Pic(450, 620, *ITEMS_AT)
    c = p.ctx
    rnd = random.Random(4)
    for i in range(14):
        x, y, r = rnd.uniform(330, 760), rnd.uniform(420, 760), rnd.uniform(10, 26)
        fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), (0.8, 0.92, 1.0, 0.35))
        stroke_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), (0.45, 0.6, 0.95, 0.8), 2.5)
        gloss(c, x - r * 0.35, y + r * 0.35, r * 0.3, r * 0.18, 30, 0.9)
    for i in range(6):
        sparkle(c, rnd.uniform(340, 750), rnd.uniform(200, 740), rnd.uniform(8, 16), (1, 1, 0.8, 0.95))
    return p


def render_layer(fn, *args):
    return fn(*args).surface


def title_cat():
    p = Pic(400, 520, *CAT_AT)
    c = p.ctx
    layers = [render_layer(cat.ear_back, 'left', P.FUR), render_layer(cat.ear_up, 'left'),
              render_layer(cat.ear_back, 'right', P.FUR), render_layer(cat.ear_up, 'right'),
              render_layer(cat.white_eye), render_layer(cat.tail), render_layer(cat.body),
              render_layer(cat.hair_layer, 'left', 'big_curly', P.HAIR[1]),
              render_layer(cat.hair_layer, 'right', 'big_curly', P.HAIR[1]),
              render_layer(cat.paw, 'left'), render_layer(cat.paw, 'right'), render_layer(cat.beard),
              render_layer(cat.mustache), render_layer(cat.face_exp, 'rest')]
    extras = [(items.eye(13).surface, 397, 593), (items.hair_band(1).surface, 407, 757),
              (items.locket(1).surface, 405, 342), (items.belt(3).surface, 400, 383)]
    # draw in pixel space of this picture
    c.set_matrix(cairo.Matrix())
    s = CAT_SCALE
    c.translate(p.w / 2.0, p.h / 2.0 - CAT_LIFT)
    c.scale(s, s)
    for surf in layers:
        c.set_source_surface(surf, -384, -512)
        c.paint()
    for surf, x, y in extras:
        c.set_source_surface(surf, x - 384 - surf.get_width() / 2.0, 530 - y - 18 - surf.get_height() / 2.0)
        c.paint()
    return p


def groomer():
    p = Pic(380, 760, *CHAR_AT)
    c = p.ctx
    skin = hexc('#FFD9BF')
    hair = hexc('#7B4DD6')
    dress = hexc('#5EC8E6')
    apron = hexc('#FFFFFF')
    hx, hy = EYE_AT[0] + 4, EYE_AT[1] - 10
    # legs and shoes
    for x in (170, 236):
        paint_shape(c, lambda k, x=x: crect(k, x, 150, 30, 200, 12), skin, lw=4)
        paint_shape(c, lambda k, x=x: ellipse(k, x + 8, 54, 34, 17), hexc('#FF6F91'), lw=4)
    # dress
    def body(k):
        k.move_to(hx - 44, 590)
        k.curve_to(hx - 64, 500, hx - 80, 330, hx - 84, 230)
        k.curve_to(hx - 10, 200, hx + 100, 200, hx + 160, 230)
        k.curve_to(hx + 130, 330, hx + 90, 500, hx + 44, 590)
        k.close_path()
    paint_shape(c, body, dress, lw=5, bbox=(hx - 84, 200, hx + 160, 590))
    def ap(k):
        k.move_to(hx - 36, 540)
        k.line_to(hx + 40, 540)
        k.curve_to(hx + 76, 420, hx + 100, 320, hx + 116, 250)
        k.curve_to(hx + 40, 232, hx - 20, 232, hx - 56, 250)
        k.curve_to(hx - 50, 330, hx - 44, 430, hx - 36, 540)
        k.close_path()
    paint_shape(c, ap, apron, lw=4, bbox=(hx - 56, 232, hx + 116, 540))
    paint_shape(c, lambda k: crect(k, hx + 26, 380, 70, 50, 12), hexc('#FFB3D1'), lw=3.5)
    paint_shape(c, lambda k: poly(k, cat_face_pts(hx + 26, 384)), P.FUR, lw=3)
    # the arm that holds the dryer towards the cat
    def arm(k):
        k.move_to(hx + 30, 560)
        k.curve_to(hx + 100, 560, hx + 150, 540, hx + 200, 556)
    stroke_path(c, arm, OUTLINE, 34)
    stroke_path(c, arm, dress, 26)
    c.save()
    c.translate(hx + 232, 586)
    c.scale(-0.6, 0.6)
    tools.draw_dryer(c, P.PINK)
    c.restore()
    paint_shape(c, lambda k: circle(k, hx + 204, 556, 18), skin, lw=4)
    # the other arm with a comb
    def arm2(k):
        k.move_to(hx - 40, 560)
        k.curve_to(hx - 70, 500, hx - 76, 440, hx - 66, 400)
    stroke_path(c, arm2, OUTLINE, 34)
    stroke_path(c, arm2, dress, 26)
    paint_shape(c, lambda k: circle(k, hx - 66, 396, 18), skin, lw=4)
    c.save()
    c.translate(hx - 66, 372)
    c.rotate(math.radians(80))
    c.scale(0.5, 0.5)
    tools.draw_comb(c, 158, 44, P.CORAL)
    c.restore()
    # neck and head
    paint_shape(c, lambda k: crect(k, hx, 600, 30, 40, 10), skin, lw=4)
    paint_shape(c, lambda k: circle(k, hx + 76, hy + 40, 34), hair, lw=5)   # bun, at the back of the head
    paint_shape(c, lambda k: ellipse(k, hx, hy, 84, 80), skin, lw=5)
    def fringe(k):
        k.move_to(hx - 86, hy + 4)
        k.curve_to(hx - 90, hy + 90, hx + 90, hy + 100, hx + 88, hy + 4)
        k.curve_to(hx + 60, hy + 40, hx + 20, hy + 44, hx - 10, hy + 36)
        k.curve_to(hx - 40, hy + 44, hx - 70, hy + 30, hx - 86, hy + 4)
        k.close_path()
    paint_shape(c, fringe, hair, lw=5)
    paint_shape(c, lambda k: (k.move_to(hx + 70, hy + 62), k.curve_to(hx + 96, hy + 84, hx + 100, hy + 52,
                                                                      hx + 86, hy + 42), k.close_path()),
                hexc('#FF6F91'), lw=3.5)
    for sgn in (-1, 1):
        fill_path(c, lambda k, sgn=sgn: ellipse(k, hx - 4 + sgn * 44, hy - 34, 16, 9), P.BLUSH)
    stroke_path(c, lambda k: (k.move_to(hx - 22, hy - 44), k.curve_to(hx - 10, hy - 62, hx + 10, hy - 62,
                                                                      hx + 18, hy - 44)), OUTLINE, 4.5)
    return p


def cat_face_pts(x, y):
    return [(x - 14, y - 8), (x - 16, y + 14), (x - 6, y + 6), (x + 6, y + 6), (x + 16, y + 14), (x + 14, y - 8),
            (x, y - 14)]


def title_eyes(frame):
    p = Pic(110, 56, *EYE_AT)
    c = p.ctx
    skin = hexc('#FFD9BF')
    openness = {1: 1.0, 2: 0.45, 3: 0.0, 4: 0.45, 5: 1.0}[frame]
    for sgn in (-1, 1):
        ex, ey = EYE_AT[0] + sgn * 26, EYE_AT[1]
        if openness > 0:
            paint_shape(c, lambda k, ex=ex, ey=ey: ellipse(k, ex, ey, 16, 21), (1, 1, 1), lw=3.5, shade=False)
            c.save()
            c.new_path()
            ellipse(c, ex, ey, 16, 21)
            c.clip()
            fill_path(c, lambda k, ex=ex, ey=ey: ellipse(k, ex + 2, ey - 2, 12, 16), hexc('#5A3A8C'))
            fill_path(c, lambda k, ex=ex, ey=ey: circle(k, ex - 2, ey + 6, 5), (1, 1, 1))
            if openness < 1:
                lid_y = ey + 21 - 42 * (1 - openness)
                fill_path(c, lambda k, ex=ex, lid_y=lid_y: k.rectangle(ex - 20, lid_y, 40, 60), skin)
                stroke_path(c, lambda k, ex=ex, lid_y=lid_y: (k.move_to(ex - 18, lid_y), k.line_to(ex + 18, lid_y)),
                            OUTLINE, 4)
            c.restore()
            stroke_path(c, lambda k, ex=ex, ey=ey: ellipse(k, ex, ey, 16, 21), OUTLINE, 3.5)
            stroke_path(c, lambda k, ex=ex, ey=ey, sgn=sgn: (k.move_to(ex + sgn * 12, ey + 14),
                                                             k.line_to(ex + sgn * 22, ey + 22)), OUTLINE, 3.5)
        else:
            stroke_path(c, lambda k, ex=ex, ey=ey: (k.move_to(ex - 16, ey + 2), k.curve_to(ex - 6, ey - 10, ex + 6, ey - 10,
                                                                                          ex + 16, ey + 2)), OUTLINE, 4.5)
            stroke_path(c, lambda k, ex=ex, ey=ey, sgn=sgn: (k.move_to(ex + sgn * 14, ey), k.line_to(ex + sgn * 22, ey + 6)),
                        OUTLINE, 3.5)
    return p


def title_text():
    p = Pic(500, 260)
    c = p.ctx
    # ribbon banner behind the word
    def ribbon(k):
        k.move_to(-236, -90)
        k.curve_to(-120, -60, 120, -60, 236, -90)
        k.line_to(236, -24)
        k.curve_to(120, 6, -120, 6, -236, -24)
        k.close_path()
    paint_shape(c, ribbon, hexc('#B07CFF'), lw=5)
    fill = lgrad(0, -100, 0, 120, [(0, hexc('#FF5FA2')), (0.55, hexc('#FF9A5C')), (1, hexc('#FFD23F'))])
    font.bubble_word(c, 'Cat', -20, 22, 90, fill, hexc('#5A2A6E'), weight=0.2)
    font.bubble_word(c, 'Salon', 0, -98, 112, fill, hexc('#5A2A6E'), weight=0.2)
    # a paw print beside "Cat"
    for x, y, r in ((150, 70, 20), (126, 100, 9), (146, 108, 9), (168, 104, 9), (180, 86, 9)):
        paint_shape(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r), hexc('#FF7FB0'), lw=4)
    for x, y in ((-200, 80), (210, -10), (-120, 110)):
        sparkle(c, x, y, 14, (1, 1, 0.85, 1))
    return p


def play_button():
    p = Pic(300, 130)
    c = p.ctx
    fill_path(c, lambda k: crect(k, 0, -6, 280, 108, 50), (0.3, 0.1, 0.2, 0.3))
    g = vgrad(-54, 54, hexc('#2FB86A'), hexc('#8BF0A8'))
    paint_shape(c, lambda k: crect(k, 0, 0, 280, 108, 50), g, lw=6, shade=False)
    stroke_path(c, lambda k: crect(k, 0, 0, 260, 88, 42), (1, 1, 1, 0.6), 3)
    paint_shape(c, lambda k: poly(k, [(-26, 34), (36, 0), (-26, -34)]), (1, 1, 1), lw=5, shade=False)
    gloss(c, -70, 30, 50, 9, 0, 0.5)
    for x in (-96, 96):
        fill_path(c, lambda k, x=x: heart(k, x, -2, 13), (1, 1, 1, 0.85))
    return p


def jobs():
    out = [('mainscreen_bg.png', title_bg, ()), ('mainscreen_item_1.png', chair_back, ()),
           ('mainscreen_item_2.png', chair_front, ()), ('mainscreen_item_3.png', floating_bubbles, ()),
           ('mainscreen_cat.png', title_cat, ()), ('mainscreen_charector.png', groomer, ()),
           ('mainscreen_title.png', title_text, ()), ('mainscreen_play_btn.png', play_button, ())]
    for i in range(1, 6):
        out.append((f'mainscreen_eye_{i}.png', title_eyes, (i,)))
    return out
