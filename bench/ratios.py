#!/usr/bin/env python3
"""Ratio tables from Google Benchmark JSON output (--benchmark_out=FILE).

Each benchmark name holds its contender as one of its '/'-separated parts
(Pair/jemalloc/64/real_time/threads:4, Text/FindMiss/GHashMap/1000); the rows
group the runs that differ only in that part and give every contender's time
divided by the first contender named with --base. With repetitions, the
medians are used.

  bench/ratios.py --base GAllocator alloc.json
  bench/ratios.py --base GHashMap --time cpu hash.json
  bench/ratios.py --base Ours --counter peak_rss_kb docwalk.json
"""
import argparse
import json
from collections import OrderedDict


def load(paths, field):
    runs = OrderedDict()
    medians = set()
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("error_occurred"):
                continue
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
                name = b["run_name"]
                medians.add(name)
            else:
                name = b["name"]
                if name in medians:
                    continue
            if field in b:
                runs[name] = b[field]
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--base", required=True, help="contender the others are divided by")
    parser.add_argument("--contenders", default="", help="comma-separated names; default: whatever stands where the base does")
    parser.add_argument("--time", choices=["real", "cpu"], default="real",
                        help="wall-clock time, or CPU time (steadier on a busy machine)")
    parser.add_argument("--counter", default="", help="a counter of the runs (peak_rss_kb) in place of the time")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    field = args.counter or args.time + "_time"
    runs = load(args.files, field)

    known = set(c for c in args.contenders.split(",") if c)
    rows = OrderedDict()
    for name, time in runs.items():
        parts = name.split("/")
        for where, contender in enumerate(parts):
            if known and contender not in known and contender != args.base:
                continue
            key = "/".join(parts[:where] + ["*"] + parts[where + 1 :])
            rows.setdefault(key, OrderedDict())[contender] = time
    # Only the groupings in which the base takes part are rows.
    rows = OrderedDict((k, r) for k, r in rows.items() if args.base in r and len(r) > 1)
    names = [args.base] + [c for c in OrderedDict.fromkeys(c for r in rows.values() for c in r) if c != args.base]
    what = args.counter or "time"
    print("| run | " + " | ".join(names[1:]) + f" | {args.base} {what} |")
    print("|---" * (len(names) + 1) + "|")
    for key, row in rows.items():
        base = row.get(args.base)
        if base is None:
            continue
        cells = [f"{base / row[c]:.2f}" if c in row else "-" for c in names[1:]]
        print(f"| {key} | " + " | ".join(cells) + f" | {base:.4g} |")
    print()
    smaller = "uses less" if args.counter else "is faster"
    print(f"Cells: {args.base}'s {what} divided by the contender's (below 1: {args.base} {smaller}).")


if __name__ == "__main__":
    main()
