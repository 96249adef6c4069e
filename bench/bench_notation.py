"""Throughput of PathPattern.parse, the whole Python call, on long paths.

Run: PYTHONPATH=<build dir> python bench/bench_notation.py [node count]
         [--baseline PATH/TO/velmora.cpython-313-....so]

Two texts of the given number of nodes (20,000 by default):

- plain: "(n0:T0)-[e0:R]->(n1:T1)-[e1:R]->...", the shape most paths have;
- mixed: the same length of path written with every other construct of the
  notation as well: blanks and line breaks between the parts, backward and
  two-way edges, edges without a label, anonymous nodes, labels holding a
  function type or a dollar-sign schema, property braces (skipped unread) and
  non-ASCII names.

Prints the MB/s of each (best of several runs; bytes of the UTF-8 text) and,
for the plain text, the ratio to the 80 MB/s target. With --baseline, the
module built at that path is loaded into this same process as well and timed
alternately with the first, so both see the same heap and clock.
"""

import argparse
import importlib.machinery
import importlib.util
import time

TARGET_MB_S = 80.0


def plain_path(nodes):
    parts = ["(n0:T0)"]
    for i in range(1, nodes):
        parts.append(f"-[e{i - 1}:R]->(n{i}:T{i})")
    return "".join(parts)


_NODES = [
    "(n{i}:T{i})",
    "( first{i} : Größe )",
    "()",
    "(:Person {{name: 'Alice', age: {i}}})",
    "(n{i}:$(x:A) -> B$)",
    "(n{i}:(A -> B) -> C)",
    "(ñ{i})",
]
_EDGES = [
    " -[e{i}:R]-> ",
    "<-[e{i}:knows]-",
    "\n-[e{i}]-\n",
    "-[:R {{weight: {i}}}]->",
    "\t-[ e{i} : A->B ]-\t",
    "-[é{i}:λ]->",
]


def mixed_path(nodes):
    parts = [_NODES[0].format(i=0)]
    for i in range(1, nodes):
        parts.append(_EDGES[i % len(_EDGES)].format(i=i))
        parts.append(_NODES[i % len(_NODES)].format(i=i))
    return "".join(parts)


def load_module(path):
    loader = importlib.machinery.ExtensionFileLoader("velmora", path)
    spec = importlib.util.spec_from_file_location("velmora", path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def best_seconds(parse, text, nodes, repeats):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        path = parse(text)
        best = min(best, time.perf_counter() - start)
        del path
    check = parse(text)
    assert repr(check) == f"PathPattern({nodes} nodes, {nodes - 1} edges)", repr(check)
    return best


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("nodes", nargs="?", type=int, default=20_000)
    ap.add_argument("--baseline", help="a second build of the module to time alongside")
    ap.add_argument("--repeats", type=int, default=30)
    args = ap.parse_args()

    import velmora

    modules = [("current", velmora.PathPattern.parse)]
    if args.baseline:
        modules.append(("baseline", load_module(args.baseline).PathPattern.parse))

    texts = [("plain", plain_path(args.nodes)), ("mixed", mixed_path(args.nodes))]
    for name, text in texts:
        size = len(text.encode())
        # Alternate the modules in rounds so that neither gets a warmer heap.
        best = {label: float("inf") for label, _ in modules}
        for _ in range(3):
            for label, parse in modules:
                best[label] = min(best[label], best_seconds(parse, text, args.nodes, args.repeats // 3 or 1))
        for label, _ in modules:
            mb_s = size / best[label] / 1e6
            line = f"{name:<6} {label:<9} {size / 1e6:6.2f} MB  {best[label] * 1e3:8.2f} ms  {mb_s:8.1f} MB/s"
            if name == "plain":
                line += f"  ({mb_s / TARGET_MB_S:.2f}x the {TARGET_MB_S:.0f} MB/s target)"
            print(line, flush=True)


if __name__ == "__main__":
    main()
