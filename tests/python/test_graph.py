"""Node, Edge and Graph: property dictionaries, copies, uids, string forms, errors."""

import gc
import hashlib
import sys

import pytest

from velmora import Application, Edge, Graph, Node, Term, Variable

A, B, C, D = Variable("A"), Variable("B"), Variable("C"), Variable("D")
AB = Application(A, B)


def sha(text):
    return hashlib.sha256(text.encode()).hexdigest()


class SubDict(dict):
    pass


@pytest.fixture
def f():
    return Term("f", AB)


@pytest.fixture
def node_a():
    return Node(A, {"name": "a"})


@pytest.fixture
def node_b():
    return Node(B, {"name": "b"})


@pytest.fixture
def edge(f, node_a, node_b):
    return Edge(f, node_a, node_b)


# --- construction and the dictionary kept ------------------------------------

@pytest.mark.parametrize("make", [
    lambda d: Node(A, d),
    lambda d: Node(A, properties=d),
    lambda d: Node(properties=d, type=A),
    lambda d: Edge(Term("f", AB), Node(A), Node(B), d),
    lambda d: Edge(end=Node(B), start=Node(A), term=Term("f", AB), properties=d),
], ids=["node", "node-kw", "node-kw-reversed", "edge", "edge-kw"])
@pytest.mark.parametrize("cls", [dict, SubDict])
def test_the_very_dict_given_is_kept(make, cls):
    d = cls(k=1)
    obj = make(d)
    assert obj.properties is d
    assert type(obj.properties) is cls
    assert obj.properties is obj.properties


@pytest.mark.parametrize("make", [
    lambda: Node(A),
    lambda: Node(A, None),
    lambda: Node(A, properties=None),
    lambda: Edge(Term("f", AB), Node(A), Node(B)),
    lambda: Edge(Term("f", AB), Node(A), Node(B), None),
], ids=["node", "node-none", "node-kw-none", "edge", "edge-none"])
def test_a_fresh_empty_dict_when_none_is_given(make):
    first, second = make(), make()
    assert type(first.properties) is dict and first.properties == {}
    assert first.properties is not second.properties


def test_edge_does_not_take_its_nodes_dicts(node_a, node_b, f):
    e = Edge(f, node_a, node_b)
    assert e.properties is not node_a.properties
    assert e.properties is not node_b.properties


# --- argument errors and the order of checks ---------------------------------

T = Term("f", AB)
NA, NB = Node(A), Node(B)


@pytest.mark.parametrize("call, exc, message", [
    (lambda: Node(), TypeError, "Node.__new__() missing 1 required positional argument: 'type'"),
    (lambda: Node(A, {}, 1), TypeError, "Node.__new__() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: Node(A, type=A), TypeError, "Node.__new__() got multiple values for argument 'type'"),
    (lambda: Node(typ=A), TypeError, "Node.__new__() got an unexpected keyword argument 'typ'"),
    (lambda: Node(5), TypeError, "Expected Variable or Application"),
    (lambda: Node(None), TypeError, "Expected Variable or Application"),
    (lambda: Node(T), TypeError, "Expected Variable or Application"),
    (lambda: Node(A, []), TypeError, "argument 'properties': 'list' object cannot be cast as 'dict'"),
    # properties is checked before the type
    (lambda: Node(5, 5), TypeError, "argument 'properties': 'int' object cannot be cast as 'dict'"),
    (lambda: Node(properties=(), type="A"), TypeError,
     "argument 'properties': 'tuple' object cannot be cast as 'dict'"),
    (lambda: Edge(), TypeError,
     "Edge.__new__() missing 3 required positional arguments: 'term', 'start', and 'end'"),
    (lambda: Edge(T, NA), TypeError, "Edge.__new__() missing 1 required positional argument: 'end'"),
    (lambda: Edge(T, NA, NB, {}, 1), TypeError,
     "Edge.__new__() takes from 3 to 4 positional arguments but 5 were given"),
    (lambda: Edge(T, NA, NB, term=T), TypeError, "Edge.__new__() got multiple values for argument 'term'"),
    (lambda: Edge(T, NA, NB, props={}), TypeError, "Edge.__new__() got an unexpected keyword argument 'props'"),
    # properties first, then term, start, end; the casts carry no argument name
    (lambda: Edge(T, NA, NB, 5), TypeError, "argument 'properties': 'int' object cannot be cast as 'dict'"),
    (lambda: Edge(5, 5, 5, 5), TypeError, "argument 'properties': 'int' object cannot be cast as 'dict'"),
    (lambda: Edge(5, 5, 5), TypeError, "'int' object cannot be cast as 'Term'"),
    (lambda: Edge(A, NA, NB), TypeError, "'Variable' object cannot be cast as 'Term'"),
    (lambda: Edge(T, 5, 5), TypeError, "'int' object cannot be cast as 'Node'"),
    (lambda: Edge(T, NA, 5), TypeError, "'int' object cannot be cast as 'Node'"),
    (lambda: Edge(T, A, NB), TypeError, "'Variable' object cannot be cast as 'Node'"),
    (lambda: Edge(T, NA, None), TypeError, "'NoneType' object cannot be cast as 'Node'"),
    (lambda: Graph(1), TypeError, "Graph.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: Graph(1, 2), TypeError, "Graph.__new__() takes 0 positional arguments but 2 were given"),
    (lambda: Graph(nodes={}), TypeError, "Graph.__new__() got an unexpected keyword argument 'nodes'"),
    (lambda: NA.uid(1), TypeError, "Node.uid() takes no arguments (1 given)"),
    (lambda: Edge(T, NA, NB).uid(1), TypeError, "Edge.uid() takes no arguments (1 given)"),
])
def test_errors(call, exc, message):
    with pytest.raises(exc) as info:
        call()
    assert type(info.value) is exc
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda d: Node(5, d),
    lambda d: Edge(5, NA, NB, d),
    lambda d: Edge(T, 5, NB, d),
    lambda d: Edge(T, NA, 5, d),
], ids=["node-type", "edge-term", "edge-start", "edge-end"])
def test_failed_construction_keeps_no_reference(make):
    d = {}
    start_dict, end_dict = NA.properties, NB.properties
    before = [sys.getrefcount(x) for x in (d, start_dict, end_dict)]
    with pytest.raises(TypeError):
        make(d)
    assert [sys.getrefcount(x) for x in (d, start_dict, end_dict)] == before


def test_released_values_release_their_dicts(f):
    d, e_dict = {}, {}
    base = sys.getrefcount(d), sys.getrefcount(e_dict)
    n = Node(A, d)
    e = Edge(f, n, n, e_dict)
    starts = [e.start for _ in range(3)]
    assert sys.getrefcount(d) > base[0]
    del n, e, starts
    gc.collect()
    assert (sys.getrefcount(d), sys.getrefcount(e_dict)) == base


# --- uids -------------------------------------------------------------------

def test_node_uid_is_the_digest_of_its_type_uid():
    assert Node(A).uid() == sha("node:" + A.uid())
    assert Node(AB).uid() == sha("node:" + AB.uid())
    nested = Application(AB, Application(C, AB))
    assert Node(nested).uid() == sha("node:" + nested.uid())


def test_edge_uid_is_the_digest_of_its_term_uid(f, edge):
    assert edge.uid() == sha("edge:" + f.uid())


@pytest.mark.parametrize("first, second, same", [
    (lambda: Node(A, {"x": 1}), lambda: Node(Variable("A"), {"y": 2}), True),
    (lambda: Node(AB), lambda: Node(Application(Variable("A"), Variable("B"))), True),
    (lambda: Node(A), lambda: Node(B), False),
    (lambda: Node(A), lambda: Node(AB), False),
    (lambda: Node(AB), lambda: Node(Application(B, A)), False),
    (lambda: Edge(T, NA, NB), lambda: Edge(Term("f", AB), Node(C), Node(D), {"w": 1}), True),
    (lambda: Edge(T, NA, NB), lambda: Edge(Term("g", AB), NA, NB), False),
    (lambda: Edge(T, NA, NB), lambda: Edge(Term("f", Application(B, A)), NA, NB), False),
    (lambda: Edge(T, NA, NB), lambda: Edge(Term("f", A), NA, NB), False),
], ids=["node-dicts", "node-app", "node-name", "node-kind", "node-order",
        "edge-nodes-dicts", "edge-name", "edge-type", "edge-type-kind"])
def test_uid_depends_on_type_or_term_alone(first, second, same):
    assert (first().uid() == second().uid()) is same


def test_renaming_after_construction_changes_nothing():
    v = Variable("A")
    t = Term("f", Application(v, B))
    n = Node(v)
    e = Edge(t, n, Node(B))
    uids = n.uid(), e.uid()
    v.name = "Z"
    t.name = "g"
    assert (str(n), str(e)) == ("Node(A)", "Edge(f: A -> B)")
    assert (n.uid(), e.uid()) == uids
    e.term.name = "h"
    e.start.type.name = "Q"
    assert (str(e), e.uid()) == ("Edge(f: A -> B)", uids[1])


# --- string forms ------------------------------------------------------------

@pytest.mark.parametrize("make, text", [
    (lambda: Node(Variable("Person")), "Node(Person)"),
    (lambda: Node(AB), "Node((A -> B))"),
    (lambda: Node(Application(AB, C)), "Node(((A -> B) -> C))"),
    (lambda: Node(Variable("")), "Node()"),
    (lambda: Edge(T, Node(A), Node(B)), "Edge(f: A -> B)"),
    # the term's type is not shown, the two node types are, whatever they are
    (lambda: Edge(T, Node(C), Node(D)), "Edge(f: C -> D)"),
    (lambda: Edge(Term("g h", C), Node(AB), Node(A)), "Edge(g h: (A -> B) -> A)"),
    (lambda: Graph(), "Graph(0 nodes, 0 edges)"),
])
def test_string_forms(make, text):
    obj = make()
    assert str(obj) == text
    assert repr(obj) == text


def test_graph_counts_are_read_at_each_call(edge):
    g = Graph()
    g.nodes[NA.uid()] = NA
    assert str(g) == repr(g) == "Graph(1 nodes, 0 edges)"
    g.nodes["other"] = 5
    g.edges[edge.uid()] = edge
    assert str(g) == repr(g) == "Graph(2 nodes, 1 edges)"
    g.nodes.clear()
    assert str(g) == "Graph(0 nodes, 1 edges)"


# --- getters: new objects, shared dictionaries -------------------------------

def test_type_and_term_getters_build_new_objects(edge, f):
    n = Node(AB)
    assert n.type is not n.type
    assert n.type == n.type == AB
    assert type(n.type) is Application and type(Node(A).type) is Variable
    assert edge.term is not edge.term
    assert edge.term == f
    assert str(edge.term) == "f:(A -> B)"


def test_end_nodes_are_copies_sharing_the_dicts(edge, node_a, node_b):
    assert edge.start is not edge.start
    assert edge.start.properties is node_a.properties
    assert edge.end.properties is node_b.properties
    assert (str(edge.start), str(edge.end)) == ("Node(A)", "Node(B)")
    assert edge.start.uid() == node_a.uid()
    edge.start.properties["seen"] = True
    assert node_a.properties["seen"] is True
    node_b.properties["back"] = 1
    assert edge.end.properties["back"] == 1


def test_setting_a_copy_reaches_no_other_copy(edge, node_a):
    original = node_a.properties
    start = edge.start
    start.properties = {}
    assert edge.start.properties is original
    assert node_a.properties is original


def test_setting_the_node_does_not_reach_earlier_edges(f, node_a, node_b):
    e = Edge(f, node_a, node_b)
    old = node_a.properties
    new = {"fresh": 1}
    node_a.properties = new
    assert node_a.properties is new
    assert e.start.properties is old
    assert Edge(f, node_a, node_b).start.properties is new


# --- the properties setter ---------------------------------------------------

@pytest.mark.parametrize("make", [lambda: Node(A, {"k": 1}), lambda: Edge(T, NA, NB, {"k": 1})],
                         ids=["node", "edge"])
def test_properties_setter(make):
    obj = make()
    old = obj.properties
    for value in (SubDict(a=1), {}):
        obj.properties = value
        assert obj.properties is value
    assert old == {"k": 1}


@pytest.mark.parametrize("make", [lambda: Node(A, {"k": 1}), lambda: Edge(T, NA, NB, {"k": 1})],
                         ids=["node", "edge"])
@pytest.mark.parametrize("action, exc, message", [
    (lambda o: delattr(o, "properties"), AttributeError, "can't delete attribute"),
    (lambda o: setattr(o, "properties", None), TypeError,
     "argument 'properties': 'NoneType' object cannot be cast as 'dict'"),
    (lambda o: setattr(o, "properties", [("k", 2)]), TypeError,
     "argument 'properties': 'list' object cannot be cast as 'dict'"),
], ids=["delete", "none", "list"])
def test_properties_setter_refusals_keep_the_old_dict(make, action, exc, message):
    obj = make()
    old = obj.properties
    with pytest.raises(exc) as info:
        action(obj)
    assert type(info.value) is exc
    assert str(info.value) == message
    assert obj.properties is old


def _typed_match_of(obj):
    g = Graph()
    g.nodes["k"] = obj
    return g.query().match(node="n", type=A).return_("n")


@pytest.mark.parametrize("make", [lambda d: Node(A, d), lambda d: Edge(T, NA, NB, d)], ids=["node", "edge"])
@pytest.mark.parametrize("reenter, message", [
    (lambda o: o.properties, "Already mutably borrowed"),
    (lambda o: str(o), "Already mutably borrowed"),
    (lambda o: o.uid(), "Already mutably borrowed"),
    (lambda o: setattr(o, "properties", {"from": "del"}), "Already borrowed"),
], ids=["get", "str", "uid", "set"])
def test_old_dict_is_released_under_the_exclusive_hold(make, reenter, message):
    # Dropping the old dict runs __del__, which comes back to the very same
    # object while the setter still holds it exclusively.
    seen = []

    class Probe:
        def __del__(self):
            try:
                seen.append(reenter(obj))
            except BaseException as e:  # noqa: BLE001 - recorded for the assertion
                seen.append(e)

    obj = make({"probe": Probe()})
    new = {}
    obj.properties = new
    assert len(seen) == 1
    assert type(seen[0]) is RuntimeError and str(seen[0]) == message
    assert obj.properties is new
    # The hold is over once the setter returns.
    obj.properties = {}


@pytest.mark.parametrize("use", [
    lambda n: Edge(T, n, NB),
    lambda n: Edge(T, NA, n),
    _typed_match_of,
], ids=["edge-start", "edge-end", "typed-match"])
def test_node_held_by_its_setter_cannot_be_copied(use):
    seen = []

    class Probe:
        def __del__(self):
            try:
                seen.append(use(node))
            except BaseException as e:  # noqa: BLE001 - recorded for the assertion
                seen.append(e)

    node = Node(A, {"probe": Probe()})
    node.properties = {}
    assert len(seen) == 1
    assert type(seen[0]) is RuntimeError and str(seen[0]) == "Already mutably borrowed"
    assert use(node)


def test_properties_setter_reference_counts():
    old, new = {}, {}
    n = Node(A, old)
    counts = sys.getrefcount(old), sys.getrefcount(new)
    n.properties = new
    assert (sys.getrefcount(old), sys.getrefcount(new)) == (counts[0] - 1, counts[1] + 1)
    with pytest.raises(TypeError):
        n.properties = 5
    assert sys.getrefcount(new) == counts[1] + 1


# --- the Graph container -------------------------------------------------------

def test_graph_holds_two_plain_dicts():
    g, h = Graph(), Graph()
    assert type(g.nodes) is dict and type(g.edges) is dict
    assert g.nodes == {} and g.edges == {}
    assert g.nodes is g.nodes and g.edges is g.edges
    assert g.nodes is not g.edges
    assert g.nodes is not h.nodes and g.edges is not h.edges


@pytest.mark.parametrize("name", ["nodes", "edges"])
def test_graph_dicts_are_read_only(name):
    g = Graph()
    d = getattr(g, name)
    for action in (lambda: setattr(g, name, {}), lambda: delattr(g, name)):
        with pytest.raises(AttributeError, match="not writable"):
            action()
    assert getattr(g, name) is d


def test_graph_stores_whatever_python_code_puts_in(edge):
    g = Graph()
    g.nodes[NA.uid()] = NA
    g.nodes[7] = "anything"
    g.edges[edge.uid()] = edge
    assert g.nodes[NA.uid()] is NA
    assert g.edges[edge.uid()] is edge


# --- class surface -------------------------------------------------------------

@pytest.mark.parametrize("cls, signature", [
    (Node, "(type, properties=None)"),
    (Edge, "(term, start, end, properties=None)"),
    (Graph, "()"),
])
def test_class_signatures(cls, signature):
    assert cls.__text_signature__ == signature
    assert cls.__doc__.strip()


@pytest.mark.parametrize("cls", [Node, Edge])
def test_uid_method_signature(cls):
    assert cls.uid.__text_signature__ == "($self)"
    assert "SHA-256" in cls.uid.__doc__


@pytest.mark.parametrize("cls, name, computed", [
    (Node, "properties", False), (Node, "type", True),
    (Edge, "properties", False), (Edge, "term", True), (Edge, "start", True), (Edge, "end", True),
    (Graph, "nodes", False), (Graph, "edges", False),
])
def test_property_docstrings(cls, name, computed):
    doc = getattr(cls, name).__doc__
    if computed:
        assert doc and "--" not in doc
    else:
        assert doc == ""


@pytest.mark.parametrize("cls, name", [
    (Node, "type"), (Edge, "term"), (Edge, "start"), (Edge, "end"),
])
def test_computed_properties_are_read_only(cls, name, edge):
    obj = Node(A) if cls is Node else edge
    with pytest.raises(AttributeError):
        setattr(obj, name, getattr(obj, name))


def test_identity_comparison_and_hash():
    n, m = Node(A), Node(A)
    assert n != m and n == n
    assert hash(n) == object.__hash__(n)
    assert len({n, m}) == 2
    with pytest.raises(TypeError):
        _ = n < m


# --- look-up by type, through typed node matches of a query ------------------


def typed_match(graph, t):
    return [row["n"] for row in graph.query().match(node="n", type=t).return_("n")]


class Key(str):
    """A str subclass: found only under its own text, by a new exact str."""


class OwnHash(str):
    def __hash__(self):
        return 12345


class EqRaises(str):
    __hash__ = str.__hash__

    def __eq__(self, other):
        raise ValueError("no comparing")


def test_typed_match_in_dictionary_order():
    g = Graph()
    x, b, y = Node(A, {"id": "x"}), Node(B, {"id": "b"}), Node(A, {"id": "y"})
    g.nodes["x"] = x
    g.nodes["b"] = b
    g.nodes["y"] = y
    assert [n.properties["id"] for n in typed_match(g, A)] == ["x", "y"]
    assert [n.properties["id"] for n in typed_match(g, B)] == ["b"]
    assert typed_match(g, C) == []
    assert typed_match(Graph(), A) == []


def test_typed_match_finds_by_type_under_any_key():
    g = Graph()
    n = Node(AB, {"id": 1})
    g.nodes["not its uid"] = n
    g.nodes[Key("twice")] = n
    found = typed_match(g, Application(A, B))
    assert [m.properties for m in found] == [n.properties, n.properties]
    assert all(m.properties is n.properties for m in found)


def test_typed_match_skips_keys_not_found_under_their_text():
    g = Graph()
    g.nodes[OwnHash("hidden")] = Node(A, {"id": "hidden"})
    g.nodes["plain"] = Node(A, {"id": "plain"})
    assert [n.properties["id"] for n in typed_match(g, A)] == ["plain"]


def typed_merge(graph, t):
    return [row["n"] for row in graph.query().merge(node="n", type=t).return_("n")]


@pytest.mark.parametrize("fill, exc, message", [
    (lambda d: d.__setitem__("k", 5), TypeError, "'int' object cannot be cast as 'Node'"),
    (lambda d: d.__setitem__(5, Node(A)), TypeError, "'int' object cannot be cast as 'str'"),
    # the key of an entry is checked before its value
    (lambda d: d.__setitem__(5, 5), TypeError, "'int' object cannot be cast as 'str'"),
    # the first bad entry in dictionary order decides
    (lambda d: d.update({"k": 5, 6: Node(A)}), TypeError, "'int' object cannot be cast as 'Node'"),
    (lambda d: d.update({6: Node(A), "k": 5}), TypeError, "'int' object cannot be cast as 'str'"),
    (lambda d: d.__setitem__("\udc80", Node(A)), UnicodeEncodeError, None),
    (lambda d: d.__setitem__(EqRaises("k"), Node(A)), ValueError, "no comparing"),
], ids=["value", "key", "key-and-value", "value-then-key", "key-then-value", "surrogate", "raising-look-up"])
@pytest.mark.parametrize("asked", [A, B], ids=["same-type", "other-type"])
@pytest.mark.parametrize("run", [typed_match, typed_merge], ids=["match", "merge"])
def test_typed_match_failures(fill, exc, message, asked, run):
    g = Graph()
    g.nodes["first"] = Node(A)
    fill(g.nodes)
    g.nodes["last"] = Node(B)
    before = list(g.nodes.items())
    if exc is ValueError and asked is B:
        # The look-up runs for the asked type's keys only.
        assert len(run(g, asked)) == 1
        return
    with pytest.raises(exc) as info:
        run(g, asked)
    assert type(info.value) is exc
    if message is not None:
        assert str(info.value) == message
    # A failed look-up changes nothing: a merge creates no node.
    assert list(g.nodes.items()) == before


class Hostile(str):
    """A key whose comparison during the look-up of its text runs `action`."""

    __hash__ = str.__hash__
    action = None

    def __eq__(self, other):
        action, type(self).action = type(self).action, None
        if action is not None:
            action()
        return str.__eq__(self, other)


@pytest.mark.parametrize("action, expected, seen_expected", [
    (lambda g, q, seen: g.nodes.pop("y"), ["x", "z"], []),
    (lambda g, q, seen: g.nodes.clear(), [], []),
    # entries added meanwhile are not looked up: the walk is over
    (lambda g, q, seen: g.nodes.update({f"new{i}": Node(A, {"id": i}) for i in range(20)}), ["x", "y", "z"], []),
    # looked up by key alone: a node of another type under "y" is found,
    # and then refused by the pattern's own type test
    (lambda g, q, seen: g.nodes.__setitem__("y", Node(B, {"id": "yB"})), ["x", "z"], []),
    (lambda g, q, seen: g.nodes.__setitem__("y", Node(A, {"id": "yA"})), ["x", "yA", "z"], []),
    (lambda g, q, seen: g.nodes.__setitem__("y", 5), TypeError("'int' object cannot be cast as 'Node'"), []),
    (lambda g, q, seen: g.nodes.__setitem__("z", "zz"), TypeError("'str' object cannot be cast as 'Node'"), []),
    # the query is held exclusively; the graph object is not held at all
    (lambda g, q, seen: seen.append(_raised(lambda: q.return_("n"))), ["x", "y", "z"],
     ["RuntimeError: Already borrowed"]),
    (lambda g, q, seen: seen.append((str(g), len(g.nodes))), ["x", "y", "z"], [("Graph(4 nodes, 0 edges)", 4)]),
], ids=["remove-later", "clear", "grow", "other-type", "same-type", "non-node", "non-node-last",
        "reenter-query", "read-graph"])
def test_typed_match_while_a_key_comparison_changes_the_graph(action, expected, seen_expected):
    g = Graph()
    q = g.query().match(node="n", type=A)
    seen = []
    g.nodes[Hostile("x")] = Node(A, {"id": "x"})
    g.nodes["b"] = Node(B, {"id": "b"})
    g.nodes["y"] = Node(A, {"id": "y"})
    g.nodes["z"] = Node(A, {"id": "z"})
    Hostile.action = lambda: action(g, q, seen)
    if isinstance(expected, Exception):
        with pytest.raises(type(expected)) as info:
            q.return_("n")
        assert str(info.value) == str(expected)
    else:
        assert [row["n"].properties["id"] for row in q.return_("n")] == expected
    assert Hostile.action is None
    assert seen == seen_expected


def _raised(call):
    try:
        call()
    except Exception as e:  # noqa: BLE001 - recorded for the assertion
        return f"{type(e).__name__}: {e}"
    return None


def test_typed_match_never_hashes_or_compares_a_key_it_does_not_find():
    class CountingHash(str):
        calls = 0

        def __hash__(self):
            type(self).calls += 1
            return str.__hash__(self)

        __eq__ = str.__eq__

    class Unreachable(str):
        def __hash__(self):
            return 1

        def __eq__(self, other):
            raise AssertionError("compared")

    g = Graph()
    g.nodes[CountingHash("t")] = Node(A, {"id": "t"})
    g.nodes[Unreachable("u")] = Node(A, {"id": "u"})
    calls = CountingHash.calls
    assert [n.properties["id"] for n in typed_match(g, A)] == ["t"]
    assert CountingHash.calls == calls


def test_a_query_sees_nodes_stored_after_it_was_made():
    g = Graph()
    q = g.query()
    n = Node(A, {"id": 1})
    g.nodes[n.uid()] = n
    assert [row["n"].properties for row in q.match(node="n", type=A).return_("n")] == [n.properties]
