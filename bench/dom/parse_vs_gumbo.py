#!/usr/bin/env python3
"""Whole HTML parse (UTF-8 bytes to a complete DOM) beside gumbo.

Runs parse_bench's BM_Parse/<input> (ours) and BM_Gumbo/<input> (the peer)
alternately on one core (taskset), several rounds, and prints each side's
median time per parse, its throughput and the ratio gumbo / ours.

  parse_vs_gumbo.py [--bench build/rel/parse_bench] [--input Standard]
                    [--rounds 5] [--cpu 3] [--callgrind]

--callgrind counts instructions instead (valgrind's callgrind): each side
runs a fixed number of parses and only the calls of the one-parse functions
(ours_parse_once, gumbo_parse_once) are collected; prints instructions per
input byte for both sides and their ratio. Our figure includes the
collector's work that the parses trigger; the peer's includes freeing its
tree.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile


def run_time(args, side):
    cmd = ['taskset', '-c', str(args.cpu), args.bench,
           '--benchmark_filter=^BM_%s/%s(/|$)' % (side, args.input),
           '--benchmark_format=json', '--benchmark_min_time=%s' % args.min_time]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    b = json.loads(out)['benchmarks'][0]
    if b.get('error_occurred'):
        sys.exit('%s failed: %s' % (side, b.get('error_message')))
    scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[b['time_unit']]
    return b['real_time'] * scale, b['bytes']


def run_callgrind(args, side, fn, iterations):
    with tempfile.TemporaryDirectory() as tmp:
        outfile = os.path.join(tmp, 'cg.out')
        env = dict(os.environ, PARSE_BENCH_ITERATIONS=str(iterations))
        cmd = ['valgrind', '--tool=callgrind', '--callgrind-out-file=' + outfile,
               '--collect-atstart=no', '--toggle-collect=*%s*' % fn,
               args.bench, '--benchmark_filter=^BM_%s/%s(/|$)' % (side, args.input),
               '--benchmark_format=json']
        res = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env)
        b = json.loads(res.stdout)['benchmarks'][0]
        runs = int(b['iterations'])
        with open(outfile) as f:
            total = None
            for line in f:
                m = re.match(r'(summary|totals):\s+(\d+)', line)
                if m:
                    total = int(m.group(2))
        return total / runs, b['bytes']


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument('--bench', default=os.path.join(root, 'build/rel/parse_bench'))
    p.add_argument('--input', default='Standard', choices=['Standard', 'Largest', 'Corpus'])
    p.add_argument('--rounds', type=int, default=5)
    p.add_argument('--cpu', type=int, default=3)
    p.add_argument('--min-time', default='1')
    p.add_argument('--callgrind', action='store_true')
    p.add_argument('--iterations', type=int, default=4,
                   help='parses per side under callgrind (the collector runs a full '
                        'collection about every fourth parse, so use a multiple of 4)')
    args = p.parse_args()

    if args.callgrind:
        ours, n = run_callgrind(args, 'Parse', 'ours_parse_once', args.iterations)
        peer, _ = run_callgrind(args, 'Gumbo', 'gumbo_parse_once', args.iterations)
        print('input %s, %d bytes, %d parses a side' % (args.input, n, args.iterations))
        print('ours   %12.0f instructions/parse  %7.1f instructions/byte' % (ours, ours / n))
        print('gumbo  %12.0f instructions/parse  %7.1f instructions/byte' % (peer, peer / n))
        print('ratio gumbo/ours: %.2f' % (peer / ours))
        return

    ours, peer = [], []
    n = 0
    for r in range(args.rounds):
        t, n = run_time(args, 'Parse')
        ours.append(t)
        t, _ = run_time(args, 'Gumbo')
        peer.append(t)
        print('round %d: ours %.1f ms, gumbo %.1f ms, ratio %.2f'
              % (r + 1, ours[-1], peer[-1], peer[-1] / ours[-1]))
    mo, mp = statistics.median(ours), statistics.median(peer)
    print('input %s, %d bytes, core %d, %d rounds (medians)' % (args.input, n, args.cpu, args.rounds))
    print('ours   %8.1f ms  %7.1f MB/s' % (mo, n / mo / 1e3))
    print('gumbo  %8.1f ms  %7.1f MB/s' % (mp, n / mp / 1e3))
    print('ratio gumbo/ours: %.2f' % (mp / mo))


if __name__ == '__main__':
    main()
