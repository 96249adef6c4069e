"""Costs at the sizes users reach, each as a ratio against what a user would
write instead, both sides timed in this one process (best of several runs).

    PYTHONPATH=build python bench/bench_scale.py [--quick]

Prints one line per figure: the measured ratio or cost, and the bound it is
held to.
"""

import argparse
import subprocess
import sys
import time
import timeit

from velmora import Application, Graph, Node, PathPattern, Variable

RESULTS = []


def report(name, value, bound, unit="x", better="lower"):
    ok = value <= bound if better == "lower" else value >= bound
    sign = "<=" if better == "lower" else ">="
    RESULTS.append(ok)
    print(f"{'ok  ' if ok else 'FAIL'} {name:<62} {value:10.3f} {unit:<5} (target {sign} {bound})", flush=True)


def best(fn, repeat=5, number=1):
    return min(timeit.repeat(fn, repeat=repeat, number=number)) / number


def pair(native, plain, repeat=11, number=1):
    """Best times of two callables timed in turns, so that a slow spell of
    the machine falls on both."""
    a, b = [], []
    for _ in range(repeat):
        a.append(timeit.timeit(native, number=number))
        b.append(timeit.timeit(plain, number=number))
    return min(a) / number, min(b) / number


def build_graph(size=100_000, kinds=1_000):
    graph = Graph()
    types = [Variable(f"T{k}") for k in range(kinds)]
    nodes = graph.nodes
    # One node per uid: a node's uid is its type's, so distinct types are
    # needed for distinct entries; the keys are free text, the types repeat.
    for i in range(size):
        nodes[f"k{i}"] = Node(types[i % kinds], {"i": i % 10})
    return graph, types


def builder_chains():
    def chain(n):
        q = Graph().query()
        t = Variable("T")
        start = time.perf_counter()
        for i in range(n):
            q = q.create(node="n", type=t, properties={"i": i})
        return time.perf_counter() - start

    t2 = min(chain(2_000) for _ in range(3))
    t8 = min(chain(8_000) for _ in range(3))
    report("builder chain: 8,000 create calls / 2,000", t8 / t2, 6)

    q = Graph().query()
    t = Variable("T")
    for i in range(8_000):
        q = q.create(node="n", type=t, properties={"i": i})
    per_call = best(lambda: q.limit(1), repeat=5, number=200)
    report("builder call at 8,000 queued operations", per_call * 1e6, 5, "us")


def builder_on_bindings(graph):
    empty = graph.query()
    bound = graph.query().match(node="n").execute()
    b, e = pair(lambda: bound.limit(1), lambda: empty.limit(1), number=200)
    report("limit(1) with 100,000 bindings / on an empty query", b / e, 3)


def scans(graph, types):
    nodes = graph.nodes
    t = types[7]
    q_typed = graph.query().match(node="n", type=t)
    native, plain = pair(lambda: q_typed.return_count(), lambda: sum(1 for n in nodes.values() if n.type == t))
    report("typed match: plain loop / query (speed-up)", plain / native, 4, better="higher")

    q_props = graph.query().match(node="n", properties={"i": 5})
    native, plain = pair(
        lambda: q_props.return_count(), lambda: sum(1 for n in nodes.values() if n.properties.get("i") == 5)
    )
    report("property match: plain loop / query (speed-up)", plain / native, 2, better="higher")

    q_schema = graph.query().match(node="n", type_schema="$T7$")
    native, plain = pair(lambda: q_schema.return_count(), lambda: sum(1 for n in nodes.values() if n.type.name == "T7"))
    report("schema match $T7$: plain loop / query (speed-up)", plain / native, 3, better="higher")

    q_all = graph.query().match(node="n")
    native, plain = pair(lambda: q_all.return_count(), lambda: sum(1 for n in nodes.values()))
    report("untyped match, warm heap: query / plain loop", native / plain, 1.5)

    q_rows = graph.query().match(node="n").execute()
    native, plain = pair(lambda: q_rows.return_("n"), lambda: [{"n": n} for n in nodes.values()])
    report("return_ of 100,000 rows / list of one-key dicts", native / plain, 1.5)


FRESH = r"""
import sys, time
sys.path[:0] = %r
from velmora import Graph, Node, Variable
graph = Graph()
types = [Variable(f"T{k}") for k in range(1000)]
for i in range(100_000):
    graph.nodes[f"k{i}"] = Node(types[i %% 1000], {"i": i %% 10})
nodes = graph.nodes
q = graph.query().match(node="n")
start = time.perf_counter(); q.return_count(); native = time.perf_counter() - start
start = time.perf_counter(); sum(1 for n in nodes.values()); plain = time.perf_counter() - start
print(native / plain, native / 100_000 * 1e9)
"""


def fresh_untyped():
    ratios = []
    for _ in range(3):
        out = subprocess.run([sys.executable, "-c", FRESH % (sys.path,)], capture_output=True, text=True, check=True)
        ratios.append(float(out.stdout.split()[0]))
    report("untyped match, first in a fresh process: query / plain loop", min(ratios), 1.5)


def types_equality():
    a = b = Variable("A")
    ta = ("A",)
    tb = ("A",)
    a, b = Variable("A"), Variable("A")
    native, plain = pair(lambda: a == b, lambda: ta == tb, number=200_000)
    report("Variable == Variable / tuple == tuple", native / plain, 1.6)

    def tower(depth):
        t = Variable("A")
        for _ in range(depth):
            t = Application(t, t)
        return t

    # A slow build grows four times per two levels: check a small tower first
    # rather than wait hours for the big one.
    x, y = tower(20), tower(20)
    small = best(lambda: x == y, number=1)
    if small > 1e-3:
        report("== of two separately built 20-level towers (60 would take hours)", small * 1e3, 1, "ms")
        return
    x, y = tower(60), tower(60)
    report("== of two separately built 60-level towers", best(lambda: x == y, number=1) * 1e3, 1, "ms")


def notation():
    text = "-[e:R]->".join(f"(n{i}:T{i})" for i in range(20_000))
    # The parsed path is released outside the timed span: parse time only.
    times = []
    for _ in range(15):
        start = time.perf_counter()
        path = PathPattern.parse(text)
        times.append(time.perf_counter() - start)
        del path
    report("PathPattern.parse of a 20,000-node path", len(text.encode()) / min(times) / 1e6, 80, "MB/s", better="higher")


def main():
    parser = argparse.ArgumentParser()
    parser.parse_args()
    fresh_untyped()
    builder_chains()
    graph, types = build_graph()
    builder_on_bindings(graph)
    scans(graph, types)
    types_equality()
    notation()
    print("all targets met" if all(RESULTS) else "some targets missed")


if __name__ == "__main__":
    main()
