"""Query runs on a large graph, each against the same work written in plain Python.

A graph of 100,000 nodes of distinct types and 100,000 edges (node i to node
i + 1). Each case times one run of a query and the plain-Python loop over
the graph's dictionaries that gives the same answer, and prints the ratio
(query time / Python time; below 1 means the query is faster).

    PYTHONPATH=build python bench/bench_query.py [--size N] [--repeat R]
"""

import argparse
import time

from velmora import Application, Edge, Graph, Node, Term, Variable


def build(size):
    graph = Graph()
    types = [Variable(f"T{i}") for i in range(size)]
    nodes = [Node(t, {"i": i}) for i, t in enumerate(types)]
    for node in nodes:
        graph.nodes[node.uid()] = node
    for i in range(size):
        j = (i + 1) % size
        edge = Edge(Term(f"e{i}", Application(types[i], types[j])), nodes[i], nodes[j], {"w": i})
        graph.edges[edge.uid()] = edge
    return graph, types


def best(fn, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    start = time.perf_counter()
    graph, types = build(args.size)
    print(f"built {graph} in {time.perf_counter() - start:.2f} s")
    target = types[args.size // 2]
    name = target.name
    nodes, edges = graph.nodes, graph.edges

    def python_typed():
        return [n for n in nodes.values() if n.type == target and n.properties.get("i") is not None]

    def python_schema():
        return [n for n in nodes.values() if isinstance(t := n.type, Variable) and t.name == name]

    def python_path():
        rows = []
        for e in edges.values():
            end = e.end
            t = end.type
            if isinstance(t, Variable) and t.name == name:
                rows.append({"a": e.start, "e": e, "b": end})
        return rows

    def python_merge():
        for n in nodes.values():
            if n.type == target:
                return n
        return None

    typed = graph.query().match(node="n", type=target, properties={"i": args.size // 2})
    schema = graph.query().match(node="n", type_schema=f"${name}$")
    path = graph.query().match(f"(a)-[e]->(b:{name})")
    cases = [
        ("typed node match", lambda: typed.return_count(), python_typed, 1),
        ("schema node match", lambda: schema.return_count(), python_schema, 1),
        ("two-node path match", lambda: len(path.return_("a", "e", "b")), python_path, 1),
        ("typed merge (found)", None, python_merge, None),
    ]

    print(f"{'case':<24}{'query s':>10}{'python s':>10}{'ratio':>8}")
    for label, native, python, expected in cases:
        if native is None:
            # A fresh merge each time, so that its list does not grow across runs.
            def native():
                return graph.query().merge(node="m", type=target).return_count()
            expected = 1
        native_time, native_result = best(native, args.repeat)
        python_time, python_result = best(python, args.repeat)
        assert native_result == expected, (label, native_result)
        assert python_result, label
        print(f"{label:<24}{native_time:>10.4f}{python_time:>10.4f}{native_time / python_time:>8.2f}")


if __name__ == "__main__":
    main()
