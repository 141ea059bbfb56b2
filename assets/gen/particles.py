"""Particle definitions in the editors' property-list format, and the textures they name."""
import base64
import gzip
import math
import random

from canvas import Pic, circle, ellipse, fill_path, poly, rgrad, star_pts, stroke_path

# ---- textures (white, so that the definitions' colours tint them) ------------------------------------


def tex_star():
    p = Pic(64, 64)
    c = p.ctx
    fill_path(c, lambda k: circle(k, 0, 0, 30), rgrad(0, 0, 30, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
    fill_path(c, lambda k: poly(k, star_pts(0, 0, 26, 11)), (1, 1, 1, 1))
    return p


def tex_soft():
    p = Pic(64, 64)
    fill_path(p.ctx, lambda k: circle(k, 0, 0, 31),
              rgrad(0, 0, 31, [(0, (1, 1, 1, 1)), (0.4, (1, 1, 1, 0.6)), (1, (1, 1, 1, 0))]))
    return p


def tex_puff():
    p = Pic(64, 64)
    c = p.ctx
    rnd = random.Random(8)
    for i in range(7):
        x, y, r = rnd.uniform(-12, 12), rnd.uniform(-12, 12), rnd.uniform(12, 18)
        fill_path(c, lambda k, x=x, y=y, r=r: circle(k, x, y, r),
                  rgrad(x, y, r, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
    return p


def tex_bubble():
    p = Pic(64, 64)
    c = p.ctx
    fill_path(c, lambda k: circle(k, 0, 0, 28), rgrad(0, 0, 28, [(0, (1, 1, 1, 0.1)), (0.8, (1, 1, 1, 0.3)),
                                                                 (1, (1, 1, 1, 0.8))]))
    stroke_path(c, lambda k: circle(k, 0, 0, 28), (1, 1, 1, 0.95), 3)
    fill_path(c, lambda k: ellipse(k, -10, 10, 8, 5, 40), (1, 1, 1, 0.95))
    fill_path(c, lambda k: circle(k, 12, -12, 3), (1, 1, 1, 0.8))
    return p


def tex_drop():
    p = Pic(32, 48)
    c = p.ctx
    def d(k):
        k.move_to(0, 22)
        k.curve_to(4, 10, 12, 2, 12, -8)
        k.arc_negative(0, -8, 12, 0, math.pi)
        k.curve_to(-12, 2, -4, 10, 0, 22)
        k.close_path()
    fill_path(c, d, (1, 1, 1, 0.85))
    fill_path(c, lambda k: ellipse(k, -4, -6, 3, 6), (1, 1, 1, 1))
    return p


def tex_hair():
    p = Pic(48, 48)
    c = p.ctx
    for dx, w in ((-6, 4), (4, 3.5)):
        stroke_path(c, lambda k, dx=dx: (k.move_to(dx - 8, -20), k.curve_to(dx + 14, -8, dx - 14, 8, dx + 8, 20)),
                    (1, 1, 1, 1), w)
    return p


TEXTURES = {
    'particle_star.png': tex_star, 'particle_soft.png': tex_soft, 'particle_puff.png': tex_puff,
    'particle_bubble.png': tex_bubble, 'particle_drop.png': tex_drop, 'particle_hair.png': tex_hair,
}

# ---- definitions --------------------------------------------------------------------------------------

BASE = {
    'configName': '', 'maxParticles': 50, 'duration': -1.0, 'emitterType': 0,
    'particleLifespan': 1.0, 'particleLifespanVariance': 0.0, 'angle': 90.0, 'angleVariance': 0.0,
    'speed': 100.0, 'speedVariance': 0.0, 'gravityx': 0.0, 'gravityy': 0.0,
    'radialAcceleration': 0.0, 'radialAccelVariance': 0.0, 'tangentialAcceleration': 0.0,
    'tangentialAccelVariance': 0.0, 'sourcePositionx': 0.0, 'sourcePositiony': 0.0,
    'sourcePositionVariancex': 0.0, 'sourcePositionVariancey': 0.0,
    'startParticleSize': 32.0, 'startParticleSizeVariance': 0.0, 'finishParticleSize': 32.0,
    'finishParticleSizeVariance': 0.0, 'rotationStart': 0.0, 'rotationStartVariance': 0.0, 'rotationEnd': 0.0,
    'rotationEndVariance': 0.0, 'blendFuncSource': 770, 'blendFuncDestination': 771,
    'maxRadius': 0.0, 'maxRadiusVariance': 0.0, 'minRadius': 0.0, 'minRadiusVariance': 0.0,
    'rotatePerSecond': 0.0, 'rotatePerSecondVariance': 0.0, 'yCoordFlipped': 1,
}
COLOUR_KEYS = ('startColor', 'startColorVariance', 'finishColor', 'finishColorVariance')


def colours(start, finish, start_var=(0, 0, 0, 0), finish_var=(0, 0, 0, 0)):
    out = {}
    for prefix, rgba in zip(COLOUR_KEYS, (start, start_var, finish, finish_var)):
        for ch, v in zip(('Red', 'Green', 'Blue', 'Alpha'), rgba):
            out[prefix + ch] = float(v)
    return out


DEFS = {
    # twinkling stars drifting over the whole title screen
    'Back_Stars.plist': dict(
        maxParticles=40, particleLifespan=3.0, particleLifespanVariance=1.0, angle=90.0, angleVariance=180.0,
        speed=12.0, speedVariance=6.0, sourcePositionVariancex=384.0, sourcePositionVariancey=512.0,
        startParticleSize=34.0, startParticleSizeVariance=14.0, finishParticleSize=6.0, rotationEnd=180.0,
        rotationEndVariance=90.0, blendFuncDestination=1, textureFileName='particle_star.png',
        **colours((1.0, 0.95, 0.7, 0.9), (1.0, 0.8, 0.95, 0.0), (0.0, 0.1, 0.2, 0.1))),
    # the groomer's dryer on the title screen, blowing to the right towards the cat
    'main_drayer_part.plist': dict(
        maxParticles=30, particleLifespan=0.9, particleLifespanVariance=0.2, angle=-10.0, angleVariance=14.0,
        speed=170.0, speedVariance=40.0, sourcePositionVariancex=4.0, sourcePositionVariancey=10.0,
        startParticleSize=22.0, startParticleSizeVariance=8.0, finishParticleSize=56.0,
        finishParticleSizeVariance=10.0, textureFileName='particle_soft.png',
        **colours((1.0, 0.78, 0.5, 0.65), (1.0, 0.95, 0.85, 0.0), (0.0, 0.1, 0.1, 0.1))),
    # warm air from the dryer in the hand, whose nozzle points left onto the fur
    'drayer_part.plist': dict(
        maxParticles=36, particleLifespan=0.6, particleLifespanVariance=0.15, angle=200.0, angleVariance=18.0,
        speed=150.0, speedVariance=40.0, sourcePositionVariancex=6.0, sourcePositionVariancey=10.0,
        startParticleSize=20.0, startParticleSizeVariance=6.0, finishParticleSize=60.0,
        finishParticleSizeVariance=12.0, rotatePerSecond=0.0, textureFileName='particle_soft.png',
        **colours((1.0, 0.72, 0.45, 0.6), (1.0, 0.9, 0.8, 0.0), (0.0, 0.15, 0.1, 0.1))),
    # water falling from the shower head
    'BG_Shower.plist': dict(
        maxParticles=160, particleLifespan=0.9, particleLifespanVariance=0.2, angle=270.0, angleVariance=10.0,
        speed=380.0, speedVariance=60.0, gravityy=-500.0, sourcePositionVariancex=55.0,
        sourcePositionVariancey=6.0, startParticleSize=18.0, startParticleSizeVariance=6.0,
        finishParticleSize=14.0, textureFileName='particle_drop.png',
        **colours((0.65, 0.85, 1.0, 0.9), (0.75, 0.92, 1.0, 0.4), (0.1, 0.05, 0.0, 0.1))),
    # foam bubbles while the shampoo is rubbed in
    'shampooBubbles.plist': dict(
        maxParticles=40, particleLifespan=1.2, particleLifespanVariance=0.4, angle=90.0, angleVariance=180.0,
        speed=60.0, speedVariance=30.0, gravityy=40.0, sourcePositionVariancex=22.0,
        sourcePositionVariancey=22.0, startParticleSize=26.0, startParticleSizeVariance=14.0,
        finishParticleSize=38.0, finishParticleSizeVariance=10.0, textureFileName='particle_bubble.png',
        **colours((1.0, 1.0, 1.0, 1.0), (0.95, 0.85, 1.0, 0.0), (0.0, 0.1, 0.05, 0.0))),
    # the grow spray's mist while it is held over the fur
    'sprey_part_2.plist': dict(
        maxParticles=40, particleLifespan=0.5, particleLifespanVariance=0.1, angle=160.0, angleVariance=14.0,
        speed=200.0, speedVariance=50.0, sourcePositionVariancex=3.0, sourcePositionVariancey=3.0,
        startParticleSize=14.0, startParticleSizeVariance=4.0, finishParticleSize=50.0,
        finishParticleSizeVariance=10.0, textureFileName='particle_soft.png',
        **colours((0.75, 1.0, 0.85, 0.75), (0.9, 1.0, 0.95, 0.0), (0.1, 0.0, 0.1, 0.1))),
    # one puff of the grow spray: a short burst of mist and glitter
    'cleaningSpray.plist': dict(
        maxParticles=100, duration=0.25, particleLifespan=0.5, particleLifespanVariance=0.1, angle=160.0,
        angleVariance=20.0, speed=220.0, speedVariance=60.0, sourcePositionVariancex=4.0,
        sourcePositionVariancey=4.0, startParticleSize=16.0, startParticleSizeVariance=6.0,
        finishParticleSize=44.0, finishParticleSizeVariance=10.0, textureFileName='particle_soft.png',
        **colours((0.7, 1.0, 0.8, 0.8), (1.0, 1.0, 1.0, 0.0), (0.1, 0.0, 0.1, 0.1))),
    # steam from the straightener
    'smoke1.plist': dict(
        maxParticles=30, particleLifespan=1.0, particleLifespanVariance=0.3, angle=90.0, angleVariance=20.0,
        speed=50.0, speedVariance=20.0, gravityy=20.0, sourcePositionVariancex=12.0,
        sourcePositionVariancey=6.0, startParticleSize=24.0, startParticleSizeVariance=8.0,
        finishParticleSize=64.0, finishParticleSizeVariance=12.0, rotationEnd=90.0, rotationEndVariance=60.0,
        textureFileName='particle_puff.png',
        **colours((1.0, 1.0, 1.0, 0.55), (0.95, 0.95, 1.0, 0.0))),
    # a few snipped hairs falling away from the scissors or the comb
    'hairCuttingPlist.plist': dict(
        maxParticles=40, duration=0.1, particleLifespan=0.8, particleLifespanVariance=0.15, angle=270.0,
        angleVariance=60.0, speed=60.0, speedVariance=30.0, gravityy=-320.0, sourcePositionVariancex=12.0,
        sourcePositionVariancey=12.0, startParticleSize=22.0, startParticleSizeVariance=6.0,
        finishParticleSize=18.0, rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=0.0,
        rotationEndVariance=360.0, textureFileName='particle_hair.png',
        **colours((0.95, 0.58, 0.26, 1.0), (0.95, 0.62, 0.3, 0.2), (0.05, 0.05, 0.05, 0.0))),
    # the sparkle burst of a finished step
    'Clean_Stars_part.plist': dict(
        maxParticles=200, duration=0.15, particleLifespan=0.7, particleLifespanVariance=0.15, angle=90.0,
        angleVariance=180.0, speed=380.0, speedVariance=120.0, gravityy=-200.0, sourcePositionVariancex=10.0,
        sourcePositionVariancey=10.0, startParticleSize=42.0, startParticleSizeVariance=16.0,
        finishParticleSize=10.0, rotationEnd=360.0, rotationEndVariance=180.0, blendFuncDestination=1,
        textureFileName='particle_star.png', embed=True,
        **colours((1.0, 0.9, 0.35, 1.0), (1.0, 0.5, 0.85, 0.0), (0.0, 0.3, 0.3, 0.0), (0.0, 0.2, 0.2, 0.0))),
}

INT_KEYS = {'maxParticles', 'emitterType', 'blendFuncSource', 'blendFuncDestination', 'yCoordFlipped'}


def plist_text(name, spec, texture_png=None):
    d = dict(BASE)
    d.update({k: v for k, v in spec.items() if k != 'embed'})
    d['configName'] = name[:-len('.plist')]
    for k in COLOUR_KEYS:
        for ch in ('Red', 'Green', 'Blue', 'Alpha'):
            d.setdefault(k + ch, 0.0)
    if spec.get('embed') and texture_png is not None:
        d['textureImageData'] = base64.b64encode(gzip.compress(texture_png, compresslevel=9, mtime=0)).decode()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for k in sorted(d):
        v = d[k]
        lines.append(f'\t<key>{k}</key>')
        if isinstance(v, str):
            lines.append(f'\t<string>{v}</string>')
        elif k in INT_KEYS:
            lines.append(f'\t<integer>{int(v)}</integer>')
        else:
            lines.append(f'\t<real>{float(v):g}</real>')
    lines += ['</dict>', '</plist>', '']
    return '\n'.join(lines)


def plist_job(name, out_dir):
    spec = DEFS[name]
    png = None
    if spec.get('embed'):
        with open(f"{out_dir}/{spec['textureFileName']}", 'rb') as f:
            png = f.read()
    with open(f'{out_dir}/{name}', 'w', encoding='utf-8') as f:
        f.write(plist_text(name, spec, png))
