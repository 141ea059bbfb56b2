"""Writes every picture, particle definition and sound of the game into one directory.

Pictures are rendered into the renders directory first (a temporary one unless --renders names it) and
written to the output directory as made smaller by shrink.py.

usage: main.py --out DIR [--renders DIR] [--sheet PNG] [--preview PNG] [--lame PATH] [--pngquant PATH]
               [--optipng PATH] [--jobs N] [--stamp FILE]"""
import argparse
import multiprocessing
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cat  # noqa: E402
import closeups  # noqa: E402
import contact  # noqa: E402
import items  # noqa: E402
import particles  # noqa: E402
import shrink  # noqa: E402
import sounds  # noqa: E402
import title  # noqa: E402
import tools  # noqa: E402
import ui  # noqa: E402


def picture_jobs():
    jobs = []
    for module in (cat, items, tools, ui, closeups, title):
        jobs += module.jobs()
    names = [j[0] for j in jobs]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise SystemExit(f'two pictures share a name: {sorted(dup)}')
    return jobs


def run_task(task):
    kind, name = task[0], task[1]
    if kind == 'sound':
        sounds.sound_job(*task[1:])
        return name
    fn, args, renders, out, tools = task[2:]
    fn(*args).save(os.path.join(renders, name))
    shrink.shrink(os.path.join(renders, name), os.path.join(out, name), *tools)
    return name


# the salon as it looks right after construction, for review
PREVIEW = [('L1_bg.png', 384, 512)] + [(n, 384, 530) for n in (
    'left_ear_back.png', 'left_ear_up.png', 'right_ear_back.png', 'right_ear_up.png', 'white_eye.png', 'tail.png',
    'L1_body.png', 'left_dust.png', 'right_dust.png')] + [
    ('Panal.png', 384, 75), ('left_paw.png', 384, 530), ('nail.png', 340, 107), ('right_paw.png', 384, 530),
    ('nail.png', 468, 107), ('cat_beard.png', 384, 530), ('mustache.png', 384, 530), ('eye_13.png', 397, 593),
    ('face_exp_01.png', 384, 530), ('shower.png', 400, 933), ('small_ju_01.png', 375, 750),
    ('small_ju_02.png', 435, 765), ('small_ju_01.png', 390, 800), ('shampoo_btl_desk.png', 130, 100),
    ('dryer_desk.png', 270, 75), ('hair_comb_desk.png', 440, 55), ('scissor_desk.png', 610, 70),
    ('next_btn.png', 729.43, 83.7), ('arrow_down.png', 122, 241), ('setting.png', 84, 812)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--out', required=True)
    ap.add_argument('--sheet')
    ap.add_argument('--preview')
    ap.add_argument('--lame', default='lame')
    ap.add_argument('--pngquant', default='pngquant')
    ap.add_argument('--optipng', default='optipng')
    ap.add_argument('--renders')
    ap.add_argument('--jobs', type=int, default=max(2, len(os.sched_getaffinity(0))))
    ap.add_argument('--stamp')
    a = ap.parse_args()
    started = time.time()
    os.makedirs(a.out, exist_ok=True)
    pics = picture_jobs() + [(name, fn, ()) for name, fn in particles.TEXTURES.items()]
    tools = (a.pngquant, a.optipng)
    with tempfile.TemporaryDirectory() as tmp:
        renders = a.renders or os.path.join(tmp, 'renders')
        os.makedirs(renders, exist_ok=True)
        tasks = [('sound', name, a.out, a.lame, tmp) for name in sounds.SOUNDS]
        tasks += [('picture', name, fn, args, renders, a.out, tools) for name, fn, args in pics]
        ctx = multiprocessing.get_context('fork')
        with ctx.Pool(a.jobs) as pool:
            for _ in pool.imap_unordered(run_task, tasks, chunksize=1):
                pass
    for name in particles.DEFS:
        particles.plist_job(name, a.out)
    if a.sheet:
        names = sorted([p[0] for p in pics if p[0] not in particles.TEXTURES], key=str.lower) + sorted(
            particles.TEXTURES)
        contact.contact_sheet(a.out, names, a.sheet)
    if a.preview:
        contact.composite(a.out, PREVIEW, a.preview)
    total = len(pics) + len(particles.DEFS) + len(sounds.SOUNDS)
    print(f'game assets: {total} files in {time.time() - started:.1f} s -> {a.out}')
    if a.stamp:
        with open(a.stamp, 'w') as f:
            f.write(f'{total}\n')


if __name__ == '__main__':
    main()
