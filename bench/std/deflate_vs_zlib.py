#!/usr/bin/env python3
"""Our DEFLATE codec beside zlib and libdeflate on the same 10 MB of text.

Two measurements, both over the benchmarks of deflate_bench (Release build):

  wall      runs ours and each peer alternately, pinned to one core with
            taskset, several rounds, and prints the median times and the
            ratios peer time / our time (above 1: ours is faster);
  callgrind counts the instructions of one iteration of each benchmark under
            valgrind's callgrind (noise-free) and prints instructions per
            input byte and the same ratios.

Usage: deflate_vs_zlib.py [wall|callgrind|both] [--build build/rel]
       [--cpu 3] [--rounds 5] [--min-time 0.5] [--only Inflate6|Deflate1|Deflate6|Deflate9]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

TASKS = ["Inflate6", "Deflate1", "Deflate6", "Deflate9"]
SHAPES = ["reused", "fresh"]
IMPLS = ["ours", "zlib", "libdeflate"]
INPUT_BYTES = 10 * 1024 * 1024


def bench_name(task, impl, shape):
    return f"BM_{task}_{impl}/{shape}"


def run_wall(exe, cpu, name, min_time):
    cmd = ["taskset", "-c", str(cpu), exe, f"--benchmark_filter=^{re.escape(name)}$",
           "--benchmark_format=json", f"--benchmark_min_time={min_time}"]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    runs = json.loads(out)["benchmarks"]
    if not runs:
        return None
    if "error_message" in runs[0]:
        sys.exit(f"{name}: {runs[0]['error_message']}")
    return runs[0]["real_time"]  # milliseconds


def run_callgrind(exe, name):
    """Instructions of one iteration: the inclusive cost of the benchmark
    function (kept out of line) in a run of exactly one iteration."""
    func = name.split("/")[0]
    m = re.match(r"BM_Deflate(\d)_(\w+)$", func)
    if m:  # the compressors are one template per implementation
        func = rf"BM_Deflate_{m.group(2)}<{m.group(1)}>"
    with tempfile.TemporaryDirectory() as tmp:
        outfile = os.path.join(tmp, "cg.out")
        cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={outfile}", exe,
               f"--benchmark_filter=^{re.escape(name)}$", "--benchmark_min_time=0"]
        res = subprocess.run(cmd, capture_output=True, text=True)
        if res.returncode != 0:
            sys.exit(f"callgrind run of {name} failed:\n{res.stderr[-2000:]}")
        if not re.search(rf"^{re.escape(name)}\s.*\s1\s", res.stdout, re.M):
            return None  # peer absent, or more than one iteration ran
        ann = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", outfile],
                             check=True, capture_output=True, text=True).stdout
    for line in ann.splitlines():
        if re.search(rf"::{re.escape(func)}\(benchmark::State&, bool\)", line):
            return int(line.split()[0].replace(",", ""))
    return None


def table(title, unit, values):
    """values[(task, shape, impl)] -> number (lower is better)."""
    print(f"\n{title}")
    print(f"{'task':<18}{'ours':>12}{'zlib':>12}{'libdeflate':>12}{'vs zlib':>10}{'vs libdefl':>12}")
    for task in TASKS:
        for shape in SHAPES:
            row = [values.get((task, shape, impl)) for impl in IMPLS]
            if row[0] is None:
                continue
            cells = "".join(f"{v:>12.2f}" if v is not None else f"{'-':>12}" for v in row)
            ratios = "".join(f"{(v / row[0]):>{w}.2f}x" if v is not None else f"{'-':>{w + 1}}"
                             for v, w in ((row[1], 9), (row[2], 11)))
            print(f"{task + ' ' + shape:<18}{cells}{ratios}")
    print(f"({unit}; a ratio is peer / ours: above 1 ours is faster)")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", nargs="?", default="wall", choices=["wall", "callgrind", "both"])
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "rel"))
    ap.add_argument("--cpu", type=int, default=3)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.5)
    ap.add_argument("--only", choices=TASKS)
    args = ap.parse_args()
    exe = os.path.join(args.build, "deflate_bench")
    if not os.path.exists(exe):
        sys.exit(f"{exe} is missing: build the target deflate_bench in a Release build")
    tasks = [args.only] if args.only else TASKS

    if args.mode in ("wall", "both"):
        times = {}
        for rnd in range(args.rounds):
            for task in tasks:
                for shape in SHAPES:
                    for impl in IMPLS:  # alternating, so drift hits all alike
                        t = run_wall(exe, args.cpu, bench_name(task, impl, shape), args.min_time)
                        if t is not None:
                            times.setdefault((task, shape, impl), []).append(t)
            print(f"round {rnd + 1}/{args.rounds} done", file=sys.stderr)
        med = {k: statistics.median(v) for k, v in times.items()}
        table(f"Wall clock on CPU {args.cpu}, median of {args.rounds} rounds", "milliseconds", med)

    if args.mode in ("callgrind", "both"):
        per_byte = {}
        for task in tasks:
            for shape in SHAPES:
                for impl in IMPLS:
                    n = run_callgrind(exe, bench_name(task, impl, shape))
                    if n is not None:
                        per_byte[(task, shape, impl)] = n / INPUT_BYTES
        table("Instructions per input byte under callgrind (one iteration)", "instructions/byte",
              per_byte)


if __name__ == "__main__":
    main()
