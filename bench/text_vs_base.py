#!/usr/bin/env python3
"""Runs the caption benchmarks of bench/text_draw.cpp beside another
checkout's build (for instance the last release), in one run: this source
is compiled once more against the other checkout's headers and built
libraries, and the two programs take turns, so both see the same machine.
Prints the median real time of each and their ratio, with the goals for
Chinese-only captions (at most 1.2 x the other build) and for the whole
Preview with emoji captions (under 10 ms).

usage: bench/text_vs_base.py BUILD_DIR OTHER_CHECKOUT [ROUNDS]
needs: BUILD_DIR/bench/text_draw built; OTHER_CHECKOUT/build/default built
       (its libraries and tests/ support library)
"""
import glob
import json
import os
import statistics
import subprocess
import sys

FILTER = "caption/|preview/|BM_ShadowedLine"


def build_other(build, other):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(build, "bench", "text_draw_other")
    archives = [a for a in glob.glob(os.path.join(other, "build", "default", "**", "*.a"), recursive=True)
                if "libmiaoyu_app" not in a]
    libraries = ["-lbenchmark", "-ljpeg", "-lpng", "-lz", "-lgif", "-lwebpdemux", "-lwebp", "-lfontconfig",
                 "-lfreetype", "-lgtest", "-lpthread"]
    # Libraries the other checkout may not use are harmless to name.
    libraries += subprocess.run(["pkg-config", "--libs", "harfbuzz", "fribidi"], capture_output=True,
                                text=True).stdout.split()
    subprocess.run(["c++", "-std=c++20", "-O2", "-DNDEBUG", "-I", os.path.join(other, "src"), "-I",
                    os.path.join(other, "tests"), os.path.join(here, "text_draw.cpp"), "-o", out,
                    "-Wl,--start-group", *archives, "-Wl,--end-group", *libraries], check=True)
    return out


def run(program):
    result = subprocess.run([program, "--benchmark_filter=" + FILTER, "--benchmark_format=json",
                             "--benchmark_min_time=0.5"], check=True, capture_output=True, text=True)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}
    return {b["name"]: b["real_time"] * scale[b["time_unit"]] for b in json.loads(result.stdout)["benchmarks"]}


def main():
    build, other = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    ours_program = os.path.join(build, "bench", "text_draw")
    other_program = build_other(build, other)
    times = {"other": {}, "ours": {}}
    for _ in range(rounds):
        for who, program in (("other", other_program), ("ours", ours_program)):
            for name, ms in run(program).items():
                times[who].setdefault(name, []).append(ms)
    print(f"{'benchmark':28s} {'other ms':>10s} {'this ms':>10s} {'ratio':>6s}")
    for name in times["ours"]:
        a = statistics.median(times["other"][name])
        b = statistics.median(times["ours"][name])
        print(f"{name:28s} {a:10.4f} {b:10.4f} {b / a:6.2f}")
    chinese = statistics.median(times["ours"]["caption/chinese_640x480"]) / statistics.median(
        times["other"]["caption/chinese_640x480"])
    preview = statistics.median(times["ours"]["preview/emoji_640x480"])
    print(f"goal: Chinese-only caption at most 1.2 x the other build: {chinese:.2f} x "
          f"{'met' if chinese <= 1.2 else 'MISSED'}")
    print(f"goal: whole Preview with emoji captions under 10 ms: {preview:.2f} ms "
          f"{'met' if preview < 10 else 'MISSED'}")


if __name__ == "__main__":
    main()
