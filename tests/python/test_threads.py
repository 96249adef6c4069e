"""Several Python threads share one set of objects of the module.

With a switch interval of a microsecond the interpreter hands the lock from
thread to thread between almost any two bytecodes, and the property values
and counts used here give it up in the middle of the module's calls
(time.sleep(0) inside __eq__ and __index__). A call that meets an object held
by another thread must fail with one of the two hold-conflict RuntimeErrors;
anything else a worker meets is a failure, as is a thread that does not
finish. Each scenario ends with consistency checks on the shared objects.

Every scenario runs its workers for a bounded number of rounds or until a
short deadline, whichever comes first; nothing here measures time.
"""

import re
import sys
import threading
import time
import traceback

import pytest

import velmora

pytestmark = pytest.mark.no_leak_check("threads keep interpreter state alive on their own schedule")

CONFLICTS = ("Already borrowed", "Already mutably borrowed")
DURATION = 1.0      # seconds each scenario's workers keep going, at most
ROUNDS = 2000       # rounds each worker does, at most
JOIN_LIMIT = 60.0   # a worker still running after this is taken for a deadlock


def needs(*names):
    return [getattr(velmora, n) for n in names]


@pytest.fixture(autouse=True)
def fast_switching():
    old = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(old)


class Yielding:
    """A property value equal to `value` whose comparison lets other threads run."""

    def __init__(self, value):
        self.value = value

    def __eq__(self, other):
        time.sleep(0)
        if isinstance(other, Yielding):
            other = other.value
        return self.value == other

    __hash__ = None


class YieldingCount:
    """A count whose conversion lets other threads run."""

    def __init__(self, n):
        self.n = n

    def __index__(self):
        time.sleep(0)
        return self.n


class Crew:
    """Runs workers in threads, tells hold conflicts from real failures."""

    def __init__(self):
        self.failures = []
        self.conflicts = 0
        self.lock = threading.Lock()
        self.deadline = None

    def attempt(self, fn, *args, **kwargs):
        """fn(*args, **kwargs), or None after a hold conflict."""
        try:
            return fn(*args, **kwargs)
        except RuntimeError as e:
            if str(e) not in CONFLICTS:
                raise
            with self.lock:
                self.conflicts += 1
            return None

    def run(self, *workers):
        """Runs each worker (a callable taking the round number) in its own
        thread until its rounds are done or the deadline passes."""
        start = threading.Barrier(len(workers))
        self.deadline = time.monotonic() + DURATION

        def loop(work):
            start.wait()
            try:
                for i in range(ROUNDS):
                    if time.monotonic() > self.deadline:
                        break
                    work(i)
            except BaseException:  # the internal failure derives from BaseException
                with self.lock:
                    self.failures.append(traceback.format_exc())

        threads = [threading.Thread(target=loop, args=(w,), name=f"worker-{n}") for n, w in enumerate(workers)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(JOIN_LIMIT)
        stuck = [t.name for t in threads if t.is_alive()]
        assert not stuck, f"threads did not finish (deadlock?): {stuck}"
        assert not self.failures, "\n".join(self.failures)


def test_types_and_terms_renamed_while_read():
    Variable, Application = needs("Variable", "Application")
    names = [f"N{i}" for i in range(8)]
    shared = [Variable(n) for n in names[:4]]
    other = Variable("Other")
    crew = Crew()

    def rename(i):
        for n, v in enumerate(shared):
            crew.attempt(setattr, v, "name", names[(i + n) % len(names)])

    def read(i):
        v = shared[i % len(shared)]
        text = str(v)
        assert text in names
        assert re.fullmatch(r"[0-9a-f]{64}", v.uid())
        assert v == v and isinstance(hash(v), int)
        f = Application(v, other)
        assert re.fullmatch(r"\((N\d) -> Other\)", str(f))
        assert f == f and f != other

    def terms(i):
        v = shared[i % len(shared)]
        fn = velmora.Term("f", Application(v, other))
        arg = velmora.Term("x", v)
        crew.attempt(setattr, fn, "name", f"f{i}")
        assert fn.name == f"f{i}"
        try:
            result = fn(arg)
        except TypeError:
            return  # `v` was renamed between the two constructions
        assert str(result.type) == "Other"

    crew.run(rename, rename, read, read, terms)
    assert {str(v) for v in shared} <= set(names)


def test_graph_built_and_changed_by_several_threads():
    Variable, Application, Term, Node, Edge, Graph = needs("Variable", "Application", "Term", "Node", "Edge",
                                                           "Graph")
    names = [f"T{i}" for i in range(10)]
    renamed = Variable(names[0])
    graph = Graph()
    anchor = Node(Variable("Anchor"), {"n": 0})
    crew = Crew()

    def build(i):
        t = Variable(names[i % len(names)])
        node = Node(t, {"round": i})
        graph.nodes[node.uid()] = node
        end = Node(Application(t, t))
        edge = Edge(Term(f"e{i % 3}", Application(t, t)), node, end, {"round": i})
        graph.edges[edge.uid()] = edge
        assert str(edge) == f"Edge(e{i % 3}: {t} -> ({t} -> {t}))"

    def rename_and_build(i):
        crew.attempt(setattr, renamed, "name", names[i % len(names)])
        node = Node(renamed)
        graph.nodes[node.uid()] = node

    def set_properties(i):
        crew.attempt(setattr, anchor, "properties", {"n": i})
        for node in list(graph.nodes.values())[:5]:
            crew.attempt(setattr, node, "properties", dict(node.properties, touched=i))

    def read(i):
        assert re.fullmatch(r"Graph\(\d+ nodes, \d+ edges\)", str(graph))
        for key, node in list(graph.nodes.items())[:5]:
            assert str(node.type) in names
            assert node.uid() == key
        assert anchor.properties["n"] >= 0

    crew.run(build, build, rename_and_build, set_properties, read)

    assert all(isinstance(n, Node) for n in graph.nodes.values())
    assert all(isinstance(e, Edge) for e in graph.edges.values())
    assert all(key == node.uid() for key, node in graph.nodes.items())
    assert all(key == edge.uid() for key, edge in graph.edges.items())
    assert {str(n.type) for n in graph.nodes.values()} <= set(names)
    assert len(graph.nodes) <= len(names)
    assert str(graph) == f"Graph({len(graph.nodes)} nodes, {len(graph.edges)} edges)"


def test_path_patterns_grown_by_several_threads():
    NodePattern, EdgePattern, PathPattern = needs("NodePattern", "EdgePattern", "PathPattern")
    shared = PathPattern.parse("(a)-[e]->(b)")
    added = {"nodes": 0, "edges": 0}
    crew = Crew()

    def add(i):
        if i % 2:
            grown = crew.attempt(shared.add_node, NodePattern(f"n{i}"))
            kind = "nodes"
        else:
            grown = crew.attempt(shared.add_edge, EdgePattern(f"e{i}"))
            kind = "edges"
        if grown is not None:
            with crew.lock:
                added[kind] += 1

    def read(i):
        text = crew.attempt(repr, shared)
        if text is not None:
            assert re.fullmatch(r"PathPattern\(\d+ nodes, \d+ edges\)", text)
        nodes = crew.attempt(getattr, shared, "nodes")
        if nodes is not None:
            assert all(isinstance(p, NodePattern) for p in nodes)
        assert repr(PathPattern.parse(f"(x{i})-[r{i}]->(y)")) == "PathPattern(2 nodes, 1 edges)"

    crew.run(add, add, add, read, read)
    assert len(shared.nodes) == 2 + added["nodes"]
    assert len(shared.edges) == 1 + added["edges"]
    assert repr(shared) == f"PathPattern({2 + added['nodes']} nodes, {1 + added['edges']} edges)"


def test_one_query_run_by_several_threads():
    Variable, Node, Graph, _ = needs("Variable", "Node", "Graph", "Query")
    A = Variable("A")
    B = Variable("B")
    graph = Graph()
    for t in (A, B):
        node = Node(t, {"k": 1})
        graph.nodes[node.uid()] = node
    # Each run of the queue appends one binding: the merge finds the A node
    # (its comparison gives up the interpreter lock while the query is held).
    merged = graph.query().merge(node="x", type=A, properties={"k": Yielding(1)})
    counts = []
    crew = Crew()

    def count(i):
        n = crew.attempt(merged.return_count)
        if n is not None:
            with crew.lock:
                counts.append(n)

    def add_limit(i):
        # The count's __index__ runs while the query is held.
        crew.attempt(merged.limit, YieldingCount(i))

    def fresh_queries(i):
        rows = graph.query().match(node="n", type=A, properties={"k": Yielding(1)}).return_("n")
        assert len(rows) == 1 and str(rows[0]["n"]) == "Node(A)"
        rows = graph.query().match(node="n", properties={"k": Yielding(1)}).return_("n")
        assert sorted(str(r["n"]) for r in rows) == ["Node(A)", "Node(B)"]

    def set_properties(i):
        # Same keys, new dicts: the nodes stay found, the graph keeps its size.
        node = list(graph.nodes.values())[i % 2]
        crew.attempt(setattr, node, "properties", {"k": 1, "round": i})
        graph.query().match(node="b", type=B).set("b", {"k": 1, "seen": i}).execute()

    crew.run(count, count, count, add_limit, fresh_queries, set_properties)

    # Every successful run appended exactly one binding, one run at a time.
    assert sorted(counts) == list(range(1, len(counts) + 1))
    assert len(graph.nodes) == 2
    assert all(isinstance(n, Node) for n in graph.nodes.values())
    assert {str(n) for n in graph.nodes.values()} == {"Node(A)", "Node(B)"}
    assert str(graph) == "Graph(2 nodes, 0 edges)"
    final = crew.attempt(merged.return_count)
    assert final == len(counts) + 1


def test_query_held_by_a_thread_refuses_every_other_thread():
    Variable, Node, Graph, _ = needs("Variable", "Node", "Graph", "Query")
    A = Variable("A")
    graph = Graph()
    node = Node(A, {"k": 1})
    graph.nodes[node.uid()] = node
    entered = threading.Event()
    release = threading.Event()

    class Blocking:
        """Compares equal to 1 once the main thread has tried the query."""

        def __eq__(self, other):
            entered.set()
            release.wait(JOIN_LIMIT)
            return other == 1

        __hash__ = None

    query = graph.query().match(node="n", type=A, properties={"k": Blocking()})
    result = []
    worker = threading.Thread(target=lambda: result.append(query.return_count()))
    worker.start()
    try:
        assert entered.wait(JOIN_LIMIT)
        for call in (query.return_count, query.execute, lambda: query.where("c"), lambda: query.limit(1),
                     lambda: query.return_("n")):
            with pytest.raises(RuntimeError, match="^Already borrowed$"):
                call()
    finally:
        release.set()
        worker.join(JOIN_LIMIT)
    assert not worker.is_alive()
    assert result == [1]
    assert query.return_count() == 1
