"""A sweep of the generated 100-element model from Python: Model.sweep on local
threads against quelta.dask.sweep on a LocalCluster of two worker processes,
and the cost of one chunk on the cluster. Prints the tables of bench/README.md.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_sweep.py [RUNS]

RUNS defaults to 10,000. The model is written by build/bench/bench_models.
"""
import logging
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np

import quelta
import quelta.dask

ROOT = pathlib.Path(__file__).resolve().parents[1]
BUILD = pathlib.Path(os.environ.get("QUELTA_BUILD_DIR", ROOT / "build"))
# As bench_multirun's generated analysis: three varied values, five elements recorded.
VARY = {"c2": ("uniform", 0.005, 0.015), "c1": ("triangular", 0.3, 0.5, 0.9), "s1": ("normal", 2, 0.3)}
ELEMENTS = ["s1", "s2", "s3", "v1", "v50"]


def cpu_seconds():
    """CPU seconds of this process, its threads included."""
    u = resource.getrusage(resource.RUSAGE_SELF)
    return u.ru_utime + u.ru_stime


def worker_cpu(client):
    return sum(client.run(cpu_seconds).values())


def row(what, runs, chunks, wall, cpu, note=""):
    print(f"| {what} | {runs:,} | {chunks} | {wall:.2f} | {runs / wall:,.0f} | {cpu:.2f} | {note} |", flush=True)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    from distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory() as tmp:
        path = pathlib.Path(tmp) / "generated.txt"
        subprocess.run([BUILD / "bench/bench_models", "generated", "25", "50", "1000", path], check=True)
        model = quelta.load(path)
        model.sweep(VARY, runs=20, seed=1, lhs=True, elements=ELEMENTS)  # warm-up

        print("| where | runs | chunks | wall s | runs/s | CPU s (workers) | |")
        print("|---|---:|---:|---:|---:|---:|---|")
        local = {}
        for threads in (1, 2):
            cpu0, t0 = cpu_seconds(), time.perf_counter()
            local[threads] = model.sweep(VARY, runs=runs, seed=1, lhs=True, threads=threads, elements=ELEMENTS)
            row(f"Model.sweep, {threads} thread{'s' if threads > 1 else ''}", runs, "-",
                time.perf_counter() - t0, cpu_seconds() - cpu0)

        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None, silence_logs=logging.ERROR) as cluster, Client(cluster) as client:
            client.run(lambda: __import__("quelta.dask"))
            walls = {}
            for chunk in (runs // 8, runs // 100):
                chunks = -(-runs // chunk)
                cpu0, here0, t0 = worker_cpu(client), cpu_seconds(), time.perf_counter()
                spread = quelta.dask.sweep(path, VARY, runs=runs, seed=1, lhs=True, elements=ELEMENTS,
                                           client=client, chunk=chunk)
                walls[chunks] = wall = time.perf_counter() - t0
                same = np.array_equal(spread.drop(columns="time").to_numpy(), local[1].drop(columns="time").to_numpy())
                row("quelta.dask.sweep, 2 workers", runs, chunks, wall, worker_cpu(client) - cpu0,
                    f"client {cpu_seconds() - here0:.2f} CPU s; " + ("same statistics" if same else "DIFFERENT"))
            (few, few_wall), (many, many_wall) = sorted(walls.items())
            print(f"\nWall seconds per chunk from the two chunk sizes: "
                  f"{(many_wall - few_wall) / (many - few) * 1000:.1f} ms "
                  f"(({many_wall:.2f} s - {few_wall:.2f} s) / ({many} - {few}) chunks)")

            # A chunk that does almost nothing: one run of the population example.
            tiny = ROOT / "examples/population.ptm"
            for _ in range(2):
                t0 = time.perf_counter()
                quelta.dask.sweep(tiny, {"deathrate": ("uniform", 0.005, 0.015)}, runs=400, client=client, chunk=1)
                wall = time.perf_counter() - t0
            print(f"Empty chunks: 400 chunks of one population run in {wall:.2f} s, "
                  f"{wall / 400 * 1000:.1f} ms a chunk on 2 workers")


if __name__ == "__main__":
    main()
