#!/usr/bin/env python3
"""Holds the preview board's shrink against ImageMagick's -scale to the same
size, on the sample pictures and on a 4000 x 3000 picture made from
rocket.jpg: mean and largest absolute difference per channel.

usage: bench/shrink_vs_imagemagick.py BUILD_DIR
needs: imagemagick
"""
import glob
import os
import subprocess
import sys
import tempfile


def rgb(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    work = tempfile.mkdtemp(prefix="miaoyu-shrink-")
    big = os.path.join(work, "rocket_4000x3000.png")
    subprocess.run(["convert", os.path.join(here, "..", "data", "img", "rocket.jpg"), "-resize", "4000x3000!", big],
                   check=True)
    pictures = sorted(glob.glob(os.path.join(here, "..", "data", "img", "*.[pj][np]g"))) + [big]
    print(f"{'picture':24s} {'size':>9s} {'mean':>6s} {'max':>4s}")
    for picture in pictures:
        ours = os.path.join(work, "ours.bmp")
        size = subprocess.run([os.path.join(build, "bench", "shrink_picture"), picture, ours], check=True,
                              capture_output=True, text=True).stdout.strip()
        theirs = os.path.join(work, "theirs.png")
        subprocess.run(["convert", picture, "-scale", size + "!", theirs], check=True)
        a, b = rgb(ours), rgb(theirs)
        diffs = [abs(x - y) for x, y in zip(a, b)]
        print(f"{os.path.basename(picture):24s} {size:>9s} {sum(diffs) / len(diffs):6.3f} {max(diffs):4d}")


if __name__ == "__main__":
    main()
