"""Timings of the graph model at 100,000 nodes.

Run: PYTHONPATH=<build dir> python bench/bench_graph.py [node count]

Measures node construction, uid computation and filling a graph's node
dictionary. When graphs hand out queries, it also times a typed node match
(which looks the nodes of one type up over the whole node dictionary) against
the same look-up written in plain Python over graph.nodes, for one node of
the asked type among all distinct types, and for 1,000 nodes sharing one type.
"""

import sys
import time

from velmora import Graph, Node, Variable


def best_of(repeats, fn):
    best = float("inf")
    result = None
    for _ in range(repeats):
        start = time.perf_counter()
        result = fn()
        best = min(best, time.perf_counter() - start)
    return best, result


def report(label, seconds, count=None):
    line = f"{label:<52} {seconds * 1e3:10.2f} ms"
    if count:
        line += f"   {seconds / count * 1e9:8.0f} ns/item"
    print(line)


def typed_lookup_case(label, graph, wanted, expected):
    def native():
        return graph.query().match(node="n", type=wanted).return_count()

    def plain():
        return sum(1 for n in graph.nodes.values() if n.type == wanted)

    t_native, found_native = best_of(5, native)
    t_plain, found_plain = best_of(5, plain)
    assert found_native == found_plain == expected, (found_native, found_plain, expected)
    report(f"{label}: typed match", t_native, len(graph.nodes))
    report(f"{label}: plain Python over graph.nodes", t_plain, len(graph.nodes))
    print(f"{label}: ratio plain / typed match = {t_plain / t_native:.2f}")


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    types = [Variable(f"T{i}") for i in range(count)]

    t, nodes = best_of(3, lambda: [Node(v) for v in types])
    report(f"construct {count:,} nodes (no properties)", t, count)
    t, _ = best_of(3, lambda: [Node(v, {"i": i}) for i, v in enumerate(types)])
    report(f"construct {count:,} nodes (own dict each)", t, count)
    t, uids = best_of(3, lambda: [n.uid() for n in nodes])
    report(f"uid() of {count:,} nodes", t, count)

    def fill():
        g = Graph()
        d = g.nodes
        for n in nodes:
            d[n.uid()] = n
        return g

    t, graph = best_of(3, fill)
    report(f"fill graph.nodes with {count:,} nodes under uids", t, count)
    assert len(graph.nodes) == count

    if not hasattr(graph, "query"):
        print("typed look-up: Graph.query is not available in this build; skipped")
        return

    typed_lookup_case("one of its type", graph, Variable(f"T{count // 2}"), 1)

    shared = Variable("Shared")
    mixed = Graph()
    d = mixed.nodes
    others = count - 1_000
    for n in nodes[:others]:
        d[n.uid()] = n
    # Nodes of one type share one uid, so they are kept under distinct keys.
    for i in range(1_000):
        d[f"shared-{i}"] = Node(shared)
    typed_lookup_case("1,000 sharing one type", mixed, shared, 1_000)


if __name__ == "__main__":
    main()
