"""Timings of type values: equality of towers built apart, the hash and str
of a tower, the cost of == against the interpreter's tuple ==, and the
getters and hashes of the type and term classes.

Run: PYTHONPATH=<build dir> python bench/bench_types.py [tower depths]

A tower `t = Variable("A"); for _ in range(n): t = Application(t, t)` has
n + 1 distinct nodes but 2^n paths; two towers built apart share no node, so
their equality has to walk both. Its hash stream and display form unfold
every path, so they take time in proportion to 2^n.
"""

import sys
import time
import timeit

from velmora import Application, Term, Variable


def tower(depth):
    t = Variable("A")
    for _ in range(depth):
        t = Application(t, t)
    return t


def best_of(repeats, fn):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def per_call(rows, env, number=200_000, rounds=25):
    """Best time per execution of each statement; the statements take turns
    round by round, so that a busy machine slows them alike."""
    timers = [timeit.Timer(stmt, globals=env) for _, stmt in rows]
    best = [float("inf")] * len(rows)
    for _ in range(rounds):
        for i, timer in enumerate(timers):
            best[i] = min(best[i], timer.timeit(number) / number)
    return {label: t for (label, _), t in zip(rows, best)}


def main():
    depths = [int(a) for a in sys.argv[1:]] or [20, 24, 60, 1000]
    for depth in depths:
        t, u = tower(depth), tower(depth)
        seconds = best_of(5, lambda: t == u)
        print(f"tower equality, depth {depth:>5}: {seconds * 1e3:12.4f} ms")
    t = tower(20)
    for label, fn in (("hash", hash), ("str", str), ("uid", lambda t: t.uid())):
        seconds = best_of(3, lambda: fn(t))
        print(f"tower {label}, depth 20: {seconds * 1e3:16.4f} ms")

    env = {
        "v": Variable("A"), "w": Variable("A"),
        "p": ("A",), "q": tuple(["A"]),
        "a": Application(Variable("A"), Variable("B")),
        "b": Application(Variable("A"), Variable("B")),
        "x": Term("x", Application(Variable("A"), Variable("B"))),
        "y": Term("x", Application(Variable("A"), Variable("B"))),
        "s": "A",
    }
    rows = [
        ("tuple == tuple", "p == q"),
        ("Variable == Variable", "v == w"),
        ("Variable != Variable", "v != w"),
        ("Variable == str", "v == s"),
        ("Application == Application", "a == b"),
        ("Term == Term", "x == y"),
        ("Variable.name", "v.name"),
        ("Application.left", "a.left"),
        ("Term.name", "x.name"),
        ("Term.type", "x.type"),
        ("hash(Variable)", "hash(v)"),
        ("hash(Application)", "hash(a)"),
        ("hash(Term)", "hash(x)"),
    ]
    timings = per_call(rows, env)
    for label, _ in rows:
        print(f"{label:<30} {timings[label] * 1e9:8.1f} ns")
    ratio = timings["Variable == Variable"] / timings["tuple == tuple"]
    print(f"ratio Variable == Variable / tuple == tuple = {ratio:.2f}")


if __name__ == "__main__":
    main()
