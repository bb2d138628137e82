#!/usr/bin/env python3
"""Times the road of a typical use on a 4000 x 3000 JPEG template (choosing it,
Preview, Save) beside djpeg decoding the same file and beside Preview plus a
plain write and fsync, with Preview also as a screen scaled by two shows it,
all in one run of bench/road; then Preview of a
640 x 480 template, and the peak memory of one whole road in a fresh process.

usage: bench/road_vs_djpeg.py BUILD_DIR [REPETITIONS]
needs: libjpeg-turbo-progs (djpeg), imagemagick, fonts-noto-cjk
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 4000, 3000


def make_picture(source, path, width, height):
    # A photograph scaled to size, so the entropy data is realistic.
    subprocess.run(["convert", source, "-resize", f"{width}x{height}!", "-quality", "90", path], check=True)


def main():
    build = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    road = os.path.join(build, "bench", "road")
    work = tempfile.mkdtemp(prefix="miaoyu-road-bench-")
    try:
        here = os.path.dirname(os.path.abspath(__file__))
        source = os.path.join(here, "..", "data", "img", "rocket.jpg")
        big = os.path.join(work, "big.jpg")
        small = os.path.join(work, "small.jpg")
        make_picture(source, big, WIDTH, HEIGHT)
        make_picture(source, small, 640, 480)

        out = subprocess.run([road, big, small, "--benchmark_format=json",
                              f"--benchmark_repetitions={repetitions}",
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_enable_random_interleaving=true"],
                             check=True, capture_output=True, text=True).stdout
        medians = {b["run_name"].removesuffix("/real_time"): b["real_time"] for b in json.loads(out)["benchmarks"]
                   if b.get("aggregate_name") == "median"}
        djpeg = medians["BM_DjpegDecode"]
        choose = medians["BM_ChooseTemplate"]
        preview = medians["BM_Preview/big:1"]
        preview_2 = medians["BM_PreviewAtRatio2"]
        small_preview = medians["BM_Preview/big:0"]
        save = medians["BM_Save"]
        floor = medians["BM_PreviewThenPlainWrite"]
        for name, ms in medians.items():
            print(f"{name:28s} median {ms:8.1f} ms")
        print(f"choose / djpeg                 = {choose / djpeg:.2f}  (goal <= 1.1)")
        print(f"Preview / djpeg                = {preview / djpeg:.2f}  (goal <= 0.3)")
        print(f"Preview at ratio 2 / djpeg     = {preview_2 / djpeg:.2f}  (goal <= 0.3)")
        print(f"Preview at ratio 2 / ratio 1   = {preview_2 / preview:.2f}")
        print(f"Preview of 640 x 480           = {small_preview:.2f} ms  (goal < 10)")
        print(f"Save / (Preview + write+fsync) = {save / floor:.2f}  (goal <= 1.1)")

        proc = subprocess.Popen([road, "--once", big])
        _, status, usage = os.wait4(proc.pid, 0)
        if status != 0:
            sys.exit("road --once failed")
        peak = usage.ru_maxrss / 1024
        pixels_mb = WIDTH * HEIGHT * 4 / 2**20
        limit = 2.5 * pixels_mb + 40
        print(f"peak memory of one road {peak:.1f} MiB, limit 2.5 x {pixels_mb:.1f} + 40 = {limit:.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
