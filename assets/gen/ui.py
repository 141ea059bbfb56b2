"""The salon's room, tray, buttons, menu icons, thumbnail panel, shower head and shades."""
import math
import random

from canvas import (OUTLINE, Pic, circle, crect, darker, ellipse, fill_path, gloss, heart, hexc, lighter,
                    paint_shape, poly, rgrad, rrect, sparkle, star_pts, stroke_path, vgrad, lgrad)
import palette as P


def salon_bg():
    p = Pic(768, 1024, 384, 512)
    c = p.ctx
    c.rectangle(0, 0, 768, 1024)
    c.set_source(vgrad(150, 1024, hexc('#F7D3E6'), hexc('#EBD9FF')))
    c.fill()
    # wallpaper stripes and dots
    for x in range(0, 800, 64):
        c.rectangle(x, 230, 32, 800)
    c.set_source_rgba(1, 1, 1, 0.25)
    c.fill()
    rnd = random.Random(3)
    for i in range(40):
        x, y = rnd.uniform(0, 768), rnd.uniform(300, 1024)
        fill_path(c, lambda k, x=x, y=y: heart(k, x, y, 7), (1, 1, 1, 0.35))
    # two mirrors with lights, one each side of the cat
    for mx in (100, 668):
        paint_shape(c, lambda k, mx=mx: ellipse(k, mx, 720, 78, 120), hexc('#FFD36E'), lw=5)
        g = lgrad(mx - 60, 820, mx + 60, 620, [(0, hexc('#E8F7FF')), (0.5, hexc('#BFE6FF')), (1, hexc('#A6D2F5'))])
        paint_shape(c, lambda k, mx=mx: ellipse(k, mx, 720, 62, 104), g, lw=4)
        for d in (-1, 1):
            stroke_path(c, lambda k, mx=mx, d=d: (k.move_to(mx - 30 + d * 14, 780), k.line_to(mx + 10 + d * 14, 700)),
                        (1, 1, 1, 0.7), 8)
        for a in range(0, 360, 45):
            r = math.radians(a)
            paint_shape(c, lambda k, mx=mx, r=r: circle(k, mx + 90 * math.cos(r), 720 + 132 * math.sin(r), 9),
                        hexc('#FFF6C2'), lw=3, shade=False)
    # shelves with bottles
    for sx, cols in ((110, ('#FF7FB0', '#7CC8FF', '#FFE066')), (658, ('#B79CFF', '#6FD6C0', '#FF8A6B'))):
        paint_shape(c, lambda k, sx=sx: crect(k, sx, 450, 170, 16, 5), P.WOOD, lw=4)
        for i, col in enumerate(cols):
            x = sx - 50 + i * 50
            h = 46 + (i % 2) * 16
            paint_shape(c, lambda k, x=x, h=h: crect(k, x, 458 + h / 2, 30, h, 8), hexc(col), lw=3.5)
            paint_shape(c, lambda k, x=x, h=h: crect(k, x, 462 + h, 14, 10, 3), (1, 1, 1), lw=3)
    # skirting and floor
    c.rectangle(0, 150, 768, 90)
    c.set_source(vgrad(150, 240, hexc('#C9A6F0'), hexc('#D9BDF8')))
    c.fill()
    stroke_path(c, lambda k: (k.move_to(0, 240), k.line_to(768, 240)), darker(hexc('#C9A6F0'), 0.3), 5)
    c.rectangle(0, 0, 768, 150)
    c.set_source_rgb(*hexc('#F2E6FF'))
    c.fill()
    # sparkles on the wall
    for i in range(14):
        sparkle(c, rnd.uniform(20, 748), rnd.uniform(260, 1000), rnd.uniform(6, 12), (1, 1, 1, 0.7))
    return p


def panel():
    p = Pic(768, 150)
    c = p.ctx
    def top(k):
        rrect(k, -388, -80, 776, 150, 24)
    paint_shape(c, top, P.WOOD, lw=5, shade=False)
    c.rectangle(-384, -75, 768, 150)
    c.set_source(vgrad(-75, 75, hexc('#B7743F'), hexc('#E8B27E')))
    c.fill()
    stroke_path(c, lambda k: (k.move_to(-384, 66), k.line_to(384, 66)), hexc('#FFE0B8'), 6)
    stroke_path(c, lambda k: (k.move_to(-384, 72), k.line_to(384, 72)), OUTLINE, 5)
    for y in (20, -20, -50):
        stroke_path(c, lambda k, y=y: (k.move_to(-384, y), k.curve_to(-100, y + 6, 100, y - 6, 384, y)),
                    (0.55, 0.32, 0.18, 0.25), 3)
    return p


def round_button(c, r, col, icon):
    fill_path(c, lambda k: circle(k, 0, -3, r), (0.3, 0.1, 0.2, 0.25))
    g = rgrad(-r * 0.3, r * 0.4, r * 1.4, [(0, lighter(col, 0.4)), (0.6, col), (1, darker(col, 0.3))])
    paint_shape(c, lambda k: circle(k, 0, 0, r), g, lw=5, shade=False)
    stroke_path(c, lambda k: circle(k, 0, 0, r - 7), (1, 1, 1, 0.6), 3)
    icon(c)
    gloss(c, -r * 0.35, r * 0.45, r * 0.3, r * 0.16, 30, 0.5)


def menu_icon(kind):
    p = Pic(84, 84)
    c = p.ctx
    W = (1, 1, 1)
    def gear(k):
        pts = []
        for i in range(32):
            a = math.radians(i * 360 / 32.0)
            r = 22 if (i // 2) % 2 == 0 else 16
            pts.append((r * math.cos(a), r * math.sin(a)))
        poly(k, pts)
    icons = {
        'setting': (hexc('#8E7CF0'), lambda c: (paint_shape(c, gear, W, lw=3.5, shade=False),
                                                paint_shape(c, lambda k: circle(k, 0, 0, 7), hexc('#8E7CF0'), lw=3))),
        'home': (hexc('#FF8FB8'), lambda c: (paint_shape(c, lambda k: poly(k, [(-22, 2), (0, 22), (22, 2)]), W, lw=3.5),
                                             paint_shape(c, lambda k: crect(k, 0, -8, 30, 26, 3), W, lw=3.5),
                                             fill_path(c, lambda k: crect(k, 0, -13, 9, 16, 2), hexc('#FF8FB8')))),
        'music_on': (hexc('#5CC8A8'), lambda c: note(c)),
        'music_off': (hexc('#A9A9B8'), lambda c: (note(c), stroke_path(c, lambda k: (k.move_to(-24, 24),
                                                                                    k.line_to(24, -24)), OUTLINE, 9),
                                                  stroke_path(c, lambda k: (k.move_to(-24, 24), k.line_to(24, -24)),
                                                              hexc('#FF5E6C'), 5))),
        'Refresh': (hexc('#FFB347'), lambda c: refresh(c)),
    }
    col, icon = icons[kind]
    round_button(c, 37, col, icon)
    return p


def note(c):
    W = (1, 1, 1)
    paint_shape(c, lambda k: ellipse(k, -10, -14, 10, 8, -20), W, lw=3.5, shade=False)
    paint_shape(c, lambda k: ellipse(k, 14, -8, 10, 8, -20), W, lw=3.5, shade=False)
    paint_shape(c, lambda k: poly(k, [(-2, -12), (-2, 20), (22, 26), (22, -6), (18, -6), (18, 18), (2, 14),
                                      (2, -12)]), W, lw=3, shade=False)


def refresh(c):
    def arrow(k):
        k.arc(0, 0, 18, math.radians(40), math.radians(320))
    stroke_path(c, arrow, OUTLINE, 11)
    stroke_path(c, arrow, (1, 1, 1), 6)
    a = math.radians(40)
    x, y = 18 * math.cos(a), 18 * math.sin(a)
    paint_shape(c, lambda k: poly(k, [(x - 10, y + 4), (x + 10, y + 6), (x + 4, y - 14)]), (1, 1, 1), lw=3)


def tray_button(direction):
    p = Pic(64, 100)
    c = p.ctx
    col = hexc('#FF8FB8')
    g = vgrad(-46, 46, darker(col, 0.2), lighter(col, 0.3))
    fill_path(c, lambda k: crect(k, 0, -4, 56, 88, 20), (0.3, 0.1, 0.2, 0.25))
    paint_shape(c, lambda k: crect(k, 0, 0, 56, 88, 20), g, lw=4.5, shade=False)
    s = 1 if direction == 'next' else -1
    paint_shape(c, lambda k: poly(k, [(-10 * s, 22), (14 * s, 0), (-10 * s, -22)]), (1, 1, 1), lw=4, shade=False)
    gloss(c, -10, 28, 10, 6, 20, 0.5)
    return p


def hint_arrow(direction):
    w, h = (64, 84) if direction == 'down' else (84, 64)
    p = Pic(w, h)
    c = p.ctx
    rot = {'down': 0, 'left': -90, 'right': 90}[direction]
    c.rotate(math.radians(rot))
    pts = [(-14, 36), (14, 36), (14, 2), (28, 2), (0, -36), (-28, 2), (-14, 2)]
    col = hexc('#FFDB4D')
    paint_shape(c, lambda k: poly(k, pts), col, lw=5)
    stroke_path(c, lambda k: (k.move_to(-6, 30), k.line_to(-6, 6)), (1, 1, 1, 0.8), 4)
    return p


def thumb_panel():
    p = Pic(760, 196)
    c = p.ctx
    fill_path(c, lambda k: crect(k, 0, -6, 744, 178, 32), (0.3, 0.1, 0.3, 0.3))
    g = vgrad(-90, 90, hexc('#C7A6FF'), hexc('#F3D9FF'))
    paint_shape(c, lambda k: crect(k, 0, 0, 744, 178, 32), g, lw=5, shade=False)
    fill_path(c, lambda k: crect(k, 0, 0, 600, 140, 22), (1, 1, 1, 0.55))
    stroke_path(c, lambda k: crect(k, 0, 0, 726, 160, 26), (1, 1, 1, 0.7), 3)
    for x in (-340, 340):
        for y in (-70, 70):
            sparkle(c, x * 0.97, y * 0.9, 7)
    return p


def panel_arrow(direction):
    p = Pic(56, 84)
    c = p.ctx
    s = 1 if direction == 'next' else -1
    col = hexc('#FF6FA8')
    paint_shape(c, lambda k: poly(k, [(-16 * s, 36), (22 * s, 0), (-16 * s, -36), (-16 * s, -16), (-4 * s, 0),
                                      (-16 * s, 16)]), col, lw=4.5)
    return p


def close_button():
    p = Pic(60, 60)
    c = p.ctx
    def x_icon(c):
        for a in (45, -45):
            r = math.radians(a)
            stroke_path(c, lambda k, r=r: (k.move_to(-12 * math.cos(r), -12 * math.sin(r)),
                                           k.line_to(12 * math.cos(r), 12 * math.sin(r))), OUTLINE, 10)
            stroke_path(c, lambda k, r=r: (k.move_to(-12 * math.cos(r), -12 * math.sin(r)),
                                           k.line_to(12 * math.cos(r), 12 * math.sin(r))), (1, 1, 1), 5)
    round_button(c, 25, hexc('#FF5E6C'), x_icon)
    return p


def shower():
    p = Pic(200, 182, 400, 933)
    c = p.ctx
    # the hose comes down from its mount on the ceiling
    def hose(k):
        k.move_to(430, 1008)
        k.curve_to(430, 990, 440, 975, 420, 955)
    stroke_path(c, hose, OUTLINE, 22)
    stroke_path(c, hose, P.STEEL, 15)
    stroke_path(c, hose, (1, 1, 1, 0.6), 4)
    paint_shape(c, lambda k: crect(k, 430, 1013, 46, 10, 4), P.STEEL, lw=3.5)
    def head(k):
        k.move_to(340, 930)
        k.curve_to(350, 960, 450, 960, 460, 930)
        k.curve_to(470, 905, 330, 905, 340, 930)
        k.close_path()
    paint_shape(c, lambda k: crect(k, 410, 950, 30, 26, 8), P.STEEL, lw=4)
    paint_shape(c, head, P.SKY, lw=4.5)
    fill_path(c, lambda k: ellipse(k, 400, 914, 56, 11), darker(P.SKY, 0.3))
    for i in range(7):
        x = 358 + i * 14
        fill_path(c, lambda k, x=x: circle(k, x, 914, 3), (1, 1, 1, 0.9))
    gloss(c, 376, 946, 22, 5, 5, 0.6)
    return p


def tranceperant():
    p = Pic(768, 1024)
    c = p.ctx
    c.set_source_rgba(0.05, 0.02, 0.08, 0.62)
    c.paint()
    return p


def hide_dott():
    p = Pic(12, 12)
    fill_path(p.ctx, lambda k: circle(k, 0, 0, 5), (1, 0.2, 0.2, 0.6))
    return p


def more_button():
    p = Pic(100, 100)
    c = p.ctx
    def icon(c):
        for i, (x, y) in enumerate(((-12, 12), (12, 12), (-12, -12), (12, -12))):
            col = (P.PINK, P.LEMON, P.MINT, P.LILAC)[i]
            paint_shape(c, lambda k, x=x, y=y: crect(k, x, y, 19, 19, 6), col, lw=3, shade=False)
    round_button(c, 44, hexc('#5DA9FF'), icon)
    return p


def rate_button():
    p = Pic(100, 100)
    c = p.ctx
    paint_shape(c, lambda k: poly(k, star_pts(0, 0, 46, 22)), P.GOLD, lw=5)
    stroke_path(c, lambda k: poly(k, star_pts(0, 0, 36, 17)), (1, 1, 1, 0.6), 3)
    gloss(c, -10, 14, 9, 5, 30, 0.6)
    return p


def jobs():
    out = [('L1_bg.png', salon_bg, ()), ('Panal.png', panel, ()), ('next_btn.png', tray_button, ('next',)),
           ('prev_btn.png', tray_button, ('prev',)), ('arrow_down.png', hint_arrow, ('down',)),
           ('arrow_left.png', hint_arrow, ('left',)), ('arrow_right.png', hint_arrow, ('right',)),
           ('thum_pnl.png', thumb_panel, ()), ('thum_next.png', panel_arrow, ('next',)),
           ('thum_prev.png', panel_arrow, ('prev',)), ('thumb_close.png', close_button, ()),
           ('shower.png', shower, ()), ('tranceperant.png', tranceperant, ()), ('hide_dott.png', hide_dott, ()),
           ('more.png', more_button, ()), ('star.png', rate_button, ())]
    for k in ('setting', 'home', 'music_on', 'music_off', 'Refresh'):
        out.append((f'{k}.png', menu_icon, (k,)))
    return out
