"""Internal failures: the report on stderr, the exception class, and a failure
resumed after it came back through Python code."""

import os
import re
import subprocess
import sys

import pytest

import velmora
from velmora import Graph, Node, Variable


class Mutating:
    """A property value whose comparison adds an entry to a graph's nodes."""

    def __init__(self, graph):
        self.graph = graph

    def __eq__(self, other):
        self.graph.nodes[f"extra{len(self.graph.nodes)}"] = Node(Variable("X"))
        return True

    __hash__ = None


@pytest.fixture
def graphs():
    """Makes graphs and empties them afterwards: their nodes' property values
    refer back to the graph, a cycle that reference counting alone never frees."""
    made = []

    def make():
        made.append(Graph())
        return made[-1]

    yield make
    for g in made:
        g.nodes.clear()


def failing_query(graph):
    node = Node(Variable("A"), {"k": Mutating(graph)})
    graph.nodes[node.uid()] = node
    return graph.query().match(node="n", properties={"k": 1})


def test_internal_failure_is_a_base_exception_with_a_report(capfd, graphs):
    g = graphs()
    with pytest.raises(BaseException) as e:
        failing_query(g).return_("n")
    exc = e.value
    assert not isinstance(exc, Exception)
    assert type(exc).__bases__ == (BaseException,)
    assert exc.args == ("dictionary changed size during iteration",)
    assert type(exc).__doc__ and "BaseException" in type(exc).__doc__
    err = capfd.readouterr().err
    assert re.search(r"\nthread '[^']+' failed at src/[\w/]+\.cpp:\d+:\d+:\n"
                     r"dictionary changed size during iteration\n", err), err
    # What ran before the failure stays done: the comparison stored its node.
    assert any(k.startswith("extra") for k in g.nodes)


def test_internal_failure_is_resumed_through_python_code(capfd, graphs):
    inner_graph = graphs()
    outer_graph = graphs()

    class Nested:
        def __eq__(self, other):
            # An internal failure in a nested call into the module.
            failing_query(inner_graph).return_("n")
            return True

        __hash__ = None

    node = Node(Variable("B"), {"k": Nested()})
    outer_graph.nodes[node.uid()] = node
    with pytest.raises(BaseException) as direct:
        failing_query(graphs()).return_("n")
    capfd.readouterr()
    with pytest.raises(BaseException) as e:
        outer_graph.query().match(node="m", properties={"k": 1}).return_("m")
    # The outer call raises a new instance of the same class.
    assert type(e.value) is type(direct.value)
    assert e.value is not e.value.__context__
    assert e.value.args == ("dictionary changed size during iteration",)
    err = capfd.readouterr().err
    assert "resumed" in err
    # The Python stack trace of the nested failure is printed.
    assert "Traceback" in err


REPORT_SCRIPT = """
import threading
import velmora
from velmora import Graph, Node, Variable


class Mutating:
    def __init__(self, graph):
        self.graph = graph

    def __eq__(self, other):
        self.graph.nodes["extra"] = 1
        return True

    __hash__ = None


classes = []


def fail():
    graph = Graph()
    node = Node(Variable("A"), {"k": Mutating(graph)})
    graph.nodes[node.uid()] = node
    try:
        graph.query().match(node="n", properties={"k": 1}).return_("n")
    except Exception:
        raise SystemExit("caught as an Exception")
    except BaseException as e:
        classes.append(type(e))


fail()
worker = threading.Thread(target=fail, name="worker")
worker.start()
worker.join()
fail()
assert len(classes) == 3 and len(set(classes)) == 1, classes
"""


def test_report_format_on_stderr():
    env = {k: v for k, v in os.environ.items() if k != "VELMORA_BACKTRACE"}
    env["PYTHONPATH"] = os.path.dirname(velmora.__file__)
    out = subprocess.run([sys.executable, "-c", REPORT_SCRIPT], capture_output=True, text=True, env=env, cwd="/")
    assert out.returncode == 0, out.stderr
    assert out.stdout == ""
    line = r"thread '{}' failed at src/[\w/]+\.cpp:\d+:\d+:\ndictionary changed size during iteration\n"
    # An empty line, the thread and source location, the message; the note on
    # requesting a stack trace only after the first report of the process.
    pattern = ("\n" + line.format("main") + r"note: [^\n]+\n"
               # A thread started by Python code carries no native name.
               + "\n" + line.format("(?:worker|<unnamed>)")
               + "\n" + line.format("main"))
    assert re.fullmatch(pattern, out.stderr), out.stderr


class HostileKey(str):
    """A property key equal in text and hash to a plain str, whose comparison
    runs the given action."""

    def __new__(cls, text, action):
        self = super().__new__(cls, text)
        self.action = action
        return self

    __hash__ = str.__hash__

    def __eq__(self, other):
        return self.action()


def raise_value_error():
    raise ValueError("from a key comparison")


def test_a_failing_property_lookup_is_ignored_but_an_internal_failure_goes_on(capfd, graphs):
    g = graphs()
    node = Node(Variable("A"), {HostileKey("k", raise_value_error): 1})
    g.nodes[node.uid()] = node
    # The ordinary error of the look-up is discarded: the node does not match.
    assert g.query().match(node="n", properties={"k": 1}).return_count() == 0

    inner = graphs()
    node = Node(Variable("A"), {HostileKey("k", lambda: failing_query(inner).return_("n")): 1})
    g.nodes[node.uid()] = node
    with pytest.raises(BaseException) as e:
        g.query().match(node="n", properties={"k": 1}).return_("n")
    assert not isinstance(e.value, Exception)
    assert e.value.args == ("dictionary changed size during iteration",)
    assert "resumed" in capfd.readouterr().err
