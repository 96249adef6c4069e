"""A signal handler that raises while a query scans a large graph ends the
call with its exception; the query and the graph stay usable."""

import signal
import threading

import pytest

from velmora import Graph, Node, Variable

pytestmark = pytest.mark.skipif(
    threading.current_thread() is not threading.main_thread(), reason="signal handlers run on the main thread"
)


class Stop(Exception):
    pass


@pytest.fixture
def alarm():
    def handler(signum, frame):
        raise Stop

    previous = signal.signal(signal.SIGALRM, handler)
    yield lambda seconds: signal.setitimer(signal.ITIMER_REAL, seconds)
    signal.setitimer(signal.ITIMER_REAL, 0)
    signal.signal(signal.SIGALRM, previous)


@pytest.fixture(scope="module")
def big_graph():
    graph = Graph()
    types = [Variable(f"T{k}") for k in range(100)]
    for i in range(200_000):
        graph.nodes[f"k{i}"] = Node(types[i % 100], {"i": i % 10})
    yield graph
    graph.nodes.clear()


@pytest.mark.parametrize(
    "build",
    [
        lambda q: q.match(node="n"),
        lambda q: q.match(node="n", properties={"i": 5}),
        lambda q: q.match(node="n", type_schema="$T7$"),
        lambda q: q.match(node="n", type=Variable("T7")),
    ],
    ids=["untyped", "properties", "schema", "typed"],
)
def test_scan_ends_with_the_handlers_exception(alarm, big_graph, build):
    q = build(big_graph.query())
    expected = q.return_count()
    for delay in (0.0005, 0.002, 0.01):
        alarm(delay)
        try:
            while True:
                q.return_count()
        except Stop:
            pass
        finally:
            alarm(0)
    assert q.return_count() == expected
    assert len(big_graph.nodes) == 200_000
