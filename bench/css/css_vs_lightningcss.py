#!/usr/bin/env python3
"""CSS stylesheet parsing, ours against lightningcss, on the same files.

Both sides read every .css file of the shared corpus (../shared/data/corpus/css)
on its own, one file after another:

  ours  BM_CssCorpusFiles of css_parse_bench: tok::tokenize_ptr (preprocessing
        into the store's source, the token store) and cv::parse_stylesheet
        (the collected Cv trees of component values, rules and blocks) per
        file. The UTF-8 bytes are decoded to code points once, before timing.
  peer  lightningcss's transform from Node (bench/css/lightningcss_peer.js):
        parse into its stylesheet, then print it back (minify off, no source
        map, no targets). The module offers no parse-only entry, so its
        figure includes the printing.

MB/s counts the UTF-8 input bytes (10^6 bytes per MB) on both sides.

Timed mode (default): the two sides run alternately on one core (taskset),
ROUNDS times each; the median and best MB/s of each and their ratio are
printed. --baseline names a second css_parse_bench (an older build of ours)
that then runs in the same alternation, for before/after figures.
--collector-apart adds ours with the collector's cycles run between passes,
outside the timing: the difference is what collection costs the parse.

Instruction mode (--callgrind): instructions per input byte under valgrind's
callgrind. Ours: only the instructions inside tokenize_ptr and
parse_stylesheet are collected (--toggle-collect), over three one-pass runs.
Peer: the difference between a run of PEER_PASSES + 1 passes and a run of
one pass, divided by the bytes of PEER_PASSES passes (start-up, module load
and first-call costs cancel out).

Needs: a Release build with benchmarks (cmake -B build/rel
-DCMAKE_BUILD_TYPE=Release -DTAVREL_BENCH=ON; target css_parse_bench), Node.js
and npm (Debian packages nodejs, npm), lightningcss installed for the
benchmark only (npm install --prefix /work/tmp/lcss lightningcss), valgrind
for --callgrind.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def corpus_bytes(css_dir):
    return sum(os.path.getsize(os.path.join(css_dir, f)) for f in os.listdir(css_dir) if f.endswith(".css"))


def pinned(core, argv):
    return ["taskset", "-c", str(core)] + argv


def ours_timed(args, bench, name="BM_CssCorpusFiles"):
    out = subprocess.run(
        pinned(args.core, [bench, "--benchmark_filter=^%s$" % name, "--benchmark_format=json",
                           "--benchmark_min_time=%g" % args.seconds]),
        check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    if run.get("error_occurred"):
        sys.exit("ours: " + run.get("error_message", "error"))
    return run["bytes_per_second"] / 1e6, run


def peer_argv(args, what):
    return ["node", os.path.join(HERE, "lightningcss_peer.js"), args.module, args.css_dir, what]


def peer_timed(args):
    out = subprocess.run(pinned(args.core, peer_argv(args, "%g" % args.seconds)), check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)["bytes_per_second"] / 1e6


def callgrind_total(argv, extra=()):
    with tempfile.TemporaryDirectory() as d:
        out_file = os.path.join(d, "cg.out")
        r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file] + list(extra) + argv,
                           check=True, capture_output=True, text=True)
        with open(out_file) as f:
            m = re.search(r"^totals:\s+(\d+)", f.read(), re.M)
        return int(m.group(1)), r.stdout


def ours_callgrind(bench, nbytes):
    total, out = callgrind_total(
        [bench, "--benchmark_filter=^BM_CssCorpusFiles$", "--benchmark_format=json", "--benchmark_min_time=0",
         "--benchmark_repetitions=3"],
        ["--toggle-collect=tok::tokenize_ptr(*", "--toggle-collect=cv::parse_stylesheet(*"])
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    passes = sum(b["iterations"] for b in runs)
    return total / (passes * nbytes)


def peer_callgrind(args, nbytes):
    one, _ = callgrind_total(peer_argv(args, "=1"))
    more, _ = callgrind_total(peer_argv(args, "=%d" % (args.peer_passes + 1)))
    return (more - one) / (args.peer_passes * nbytes)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench", default=os.path.join(ROOT, "build", "rel", "css_parse_bench"))
    ap.add_argument("--baseline", help="a second css_parse_bench to measure alongside (before/after)")
    ap.add_argument("--module", default="/work/tmp/lcss/node_modules/lightningcss")
    ap.add_argument("--css-dir", default=os.path.normpath(os.path.join(ROOT, "..", "shared", "data", "corpus", "css")))
    ap.add_argument("--core", type=int, default=3, help="the one core both sides run on")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--seconds", type=float, default=1.0, help="minimum time of one side's run")
    ap.add_argument("--callgrind", action="store_true", help="instructions per byte instead of time")
    ap.add_argument("--peer-passes", type=int, default=3)
    ap.add_argument("--collector-apart", action="store_true",
                    help="also time ours with the collector's cycles between passes, outside the timing "
                    "(BM_CssCorpusFilesCollectorApart): what collection costs the parse")
    args = ap.parse_args()

    nbytes = corpus_bytes(args.css_dir)
    print("corpus: %s, %d bytes" % (args.css_dir, nbytes))
    if args.callgrind:
        o = ours_callgrind(args.bench, nbytes)
        p = peer_callgrind(args, nbytes)
        if args.baseline:
            b = ours_callgrind(args.baseline, nbytes)
            print("instructions/byte  baseline %.1f  peer/baseline %.2f" % (b, p / b))
        print("instructions/byte  ours %.1f  lightningcss %.1f  peer/ours %.2f" % (o, p, p / o))
        return

    ours, base, peer, apart = [], [], [], []
    counters = None
    for r in range(args.rounds):
        mb, counters = ours_timed(args, args.bench)
        ours.append(mb)
        line = "round %d: ours %.1f MB/s" % (r + 1, mb)
        if args.collector_apart:
            apart.append(ours_timed(args, args.bench, "BM_CssCorpusFilesCollectorApart")[0])
            line += "  ours without collection %.1f MB/s" % apart[-1]
        if args.baseline:
            base.append(ours_timed(args, args.baseline)[0])
            line += "  baseline %.1f MB/s" % base[-1]
        peer.append(peer_timed(args))
        print(line + "  lightningcss %.1f MB/s" % peer[-1])
    for name, f in (("median", statistics.median), ("best", max)):
        line = "%-8s ours %.1f MB/s  lightningcss %.1f MB/s  ours/peer %.2f" % (name, f(ours), f(peer), f(ours) / f(peer))
        if base:
            line += "  (baseline %.1f MB/s, %.2f of the peer)" % (f(base), f(base) / f(peer))
        if apart:
            line += "  (without collection %.1f MB/s, %.2f of the peer)" % (f(apart), f(apart) / f(peer))
        print(line)
    print("ours: %.3f collected allocations and %.1f collected bytes per input byte" %
          (counters["allocs/B"], counters["heap_bytes/B"]))


if __name__ == "__main__":
    main()
