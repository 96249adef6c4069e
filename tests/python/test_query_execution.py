"""Query runs: match, create, set, delete and merge against a graph; result rows and counts.

Also the robustness of a run against hostile property values, dictionaries
changed while walked, foreign values stored in the graph, re-entrant calls
and other threads.
"""

import sys
import threading

import pytest

from velmora import Application, Edge, Graph, Node, Query, Term, Variable

Person, Company, Thing = Variable("Person"), Variable("Company"), Variable("Thing")
knows, likes = Variable("knows"), Variable("likes")

DICT_SIZE = "dictionary changed size during iteration"


def internal_failure(excinfo):
    """The internal-failure exception derives from BaseException only."""
    exc = excinfo.value
    assert not isinstance(exc, Exception)
    return exc.args


def store(graph, node):
    graph.nodes[node.uid()] = node
    return node


def link(graph, name, start, end, term_type=knows, **props):
    edge = Edge(Term(name, term_type), start, end, props)
    graph.edges[edge.uid()] = edge
    return edge


def names(rows, var):
    return [row[var].properties.get("name") for row in rows if var in row]


@pytest.fixture
def g():
    return Graph()


@pytest.fixture
def people(g):
    """Alice and Bob (Person, one uid: the later one is stored) and Acme (Company)."""
    alice = Node(Person, {"name": "alice", "age": 30})
    acme = store(g, Node(Company, {"name": "acme"}))
    g.nodes["alice"] = alice  # a node under a key that is not its uid
    store(g, Node(Thing, {"name": "rock"}))
    return {"alice": alice, "acme": acme}


@pytest.fixture
def linked(g):
    """Three nodes a, b, c and the edges a-knows->b, b-likes->c, c-knows->a."""
    a = store(g, Node(Variable("A"), {"name": "a"}))
    b = store(g, Node(Variable("B"), {"name": "b"}))
    c = store(g, Node(Variable("C"), {"name": "c"}))
    link(g, "ab", a, b, knows)
    link(g, "bc", b, c, likes)
    link(g, "ca", c, a, knows)
    return a, b, c


# ---- empty and inert queues ------------------------------------------------


def test_empty_and_inert_queues(g, people):
    before = dict(g.nodes)
    for q in (g.query(), g.query().where("x").with_("n").order_by("n", "k").limit(1).skip(2).delete()):
        assert q.return_("n") == []
        assert q.return_count() == 0
        assert type(q.execute()) is Query
    assert g.nodes == before


# ---- node matches ----------------------------------------------------------


def test_untyped_node_match_binds_every_node_in_order(g, people):
    assert names(g.query().match("(n)").return_("n"), "n") == ["acme", "alice", "rock"]
    assert names(g.query().match(node="n").return_("n"), "n") == ["acme", "alice", "rock"]


@pytest.mark.parametrize("build, expected", [
    (lambda q: q.match("(n:Person)"), ["alice"]),
    (lambda q: q.match("(n:$*$)"), ["acme", "alice", "rock"]),
    (lambda q: q.match(node="n", type=Person), ["alice"]),
    (lambda q: q.match(node="n", type=Application(Person, Company)), []),
    (lambda q: q.match(node="n", type_schema="Company"), ["acme"]),
    (lambda q: q.match(node="n", properties={"age": 30.0}), ["alice"]),
    (lambda q: q.match(node="n", properties={"age": 30, "name": "bob"}), []),
    (lambda q: q.match(node="n", properties={"missing": None}), []),
    (lambda q: q.match(node="n", type=Person, properties={"name": "alice"}), ["alice"]),
])
def test_node_match_filters(g, people, build, expected):
    assert names(build(g.query()).return_("n"), "n") == expected


def test_match_on_empty_graph_binds_empty_lists(g):
    q = g.query().match(node="n").match("(a)-[e]->(b)")
    assert q.return_("n", "a", "e", "b") == []
    assert q.return_count() == 0


def test_pattern_without_variable_still_walks(g, people):
    g.nodes["bad"] = 5
    with pytest.raises(TypeError) as e:
        g.query().match("()").return_count()
    assert e.value.args == ("'int' object cannot be cast as 'Node'",)


@pytest.mark.parametrize("key, value, message", [
    ("bad", 5, "'int' object cannot be cast as 'Node'"),
    (7, Node(Thing), "'int' object cannot be cast as 'str'"),
])
def test_typed_match_over_malformed_nodes(g, people, key, value, message):
    g.nodes[key] = value
    for q in (g.query().match(node="n", type=Company), g.query().merge(node="n", type=Company)):
        with pytest.raises(TypeError) as e:
            q.return_count()
        assert e.value.args == (message,)


def test_rerun_rebinds_and_sees_new_nodes(g, people):
    q = g.query().match(node="n", type_schema="$Thing$")
    assert q.return_count() == 1
    g.nodes["other"] = Node(Thing, {"name": "stone"})
    assert names(q.return_("n"), "n") == ["rock", "stone"]
    del g.nodes["other"]
    assert names(q.return_("n"), "n") == ["rock"]


def test_raising_comparison_keeps_the_earlier_binding(g, people):
    class Boom:
        armed = False

        def __eq__(self, other):
            if Boom.armed:
                raise ValueError("boom")
            return True

        __hash__ = object.__hash__

    # The set runs before the match, on the nodes the previous run bound.
    marks = {}
    q = g.query().set("n", marks).match(node="n", type=Person, properties={"name": Boom()})
    assert q.return_count() == 1
    Boom.armed = True
    for mark in (2, 3):
        marks["mark"] = mark
        with pytest.raises(ValueError, match="^boom$"):
            q.return_("n")
    # The failed match of the second run left n bound to alice.
    assert people["alice"].properties["mark"] == 3


# ---- path matches ----------------------------------------------------------


@pytest.mark.parametrize("text", ["(a)-[e]->(b)", "(a)<-[e]-(b)", "(a)-[e]-(b)", "(a)[e](b)"])
def test_edge_scan_ignores_direction(g, linked, text):
    rows = g.query().match(text).return_("a", "e", "b")
    assert [(r["a"].properties["name"], r["e"].term.name, r["b"].properties["name"]) for r in rows] == [
        ("a", "ab", "b"), ("b", "bc", "c"), ("c", "ca", "a")]


@pytest.mark.parametrize("text, expected", [
    ("(a:A)-[e]->(b)", ["ab"]),
    ("(a)-[e]->(b:A)", ["ca"]),
    ("(a)-[e:knows]->(b)", ["ab", "ca"]),
    ("(a)-[e:likes]->(b:C)", ["bc"]),
    ("(a)-[e:likes]->(b:A)", []),
])
def test_edge_scan_filters(g, linked, text, expected):
    assert [r["e"].term.name for r in g.query().match(text).return_("e")] == expected


def test_edge_scan_shared_variables(g, linked):
    rows = g.query().match("(n)-[e]->(n)").return_("n", "e")
    # n ends bound to the end nodes.
    assert [r["n"].properties["name"] for r in rows] == ["b", "c", "a"]
    rows = g.query().match("(a)-[a]->(b)").return_("a")
    assert [r["a"].term.name for r in rows] == ["ab", "bc", "ca"]


def test_edge_scan_uses_the_edges_own_nodes(g):
    lonely = Edge(Term("f", knows), Node(Person, {"name": "x"}), Node(Company, {"name": "y"}))
    g.edges["anything"] = lonely
    rows = g.query().match("(a:Person)-[e]->(b:Company)").return_("a", "b")
    assert names(rows, "a") == ["x"] and names(rows, "b") == ["y"]
    assert len(g.nodes) == 0


def test_failed_edge_scan_binds_nothing(g, linked):
    a, b, c = linked
    # The set runs before the match, on the start nodes the previous run bound.
    marks = {"mark": 1}
    q = g.query().set("x", marks).match("(x)-[e]->(y)")
    q.execute()
    # Without ab a finished scan would bind x to b and c only.
    del g.edges[next(iter(g.edges))]
    g.edges["bad"] = 0
    for mark in (2, 3):
        marks["mark"] = mark
        with pytest.raises(TypeError, match="cannot be cast as 'Edge'"):
            q.execute()
    # The failed scans left x bound to a, b and c.
    assert [n.properties["mark"] for n in linked] == [3, 3, 3]


def test_unhandled_shapes_keep_bindings(g, linked):
    q = g.query().match(node="a", type_schema="$A$").match(node="e", type_schema="$B$")
    for text in ("(a)-[e]->(b)-[f]->(c)", "(a)(b)", "(a)<-[e]-(b)-[f]-(c)"):
        q.match(text)
    q.match(edge="e", start="a", end="b")
    rows = q.return_("a", "e", "b", "f", "c")
    assert rows == [{"a": rows[0]["a"], "e": rows[0]["e"]}]
    assert rows[0]["a"].properties["name"] == "a"


@pytest.mark.parametrize("build", [
    lambda q: q.match("(a)-[]->(b)"),
    lambda q: q.match(node="s", type_schema="$C$").match(node="t", type_schema="$B$").merge(
        edge="e", start="s", end="t"),
])
def test_non_edge_in_edges(g, linked, build):
    g.edges["bad"] = "edge"
    with pytest.raises(TypeError) as e:
        build(g.query()).return_count()
    assert e.value.args == ("'str' object cannot be cast as 'Edge'",)


# ---- create ----------------------------------------------------------------


def test_create_twice_replaces_the_stored_node(g):
    tag = ["shared"]
    q = g.query().create(node="n", type=Person, properties={"name": "alice", "tag": tag})
    q.execute()
    uid = Node(Person).uid()
    first = g.nodes[uid]
    assert list(g.nodes) == [uid]
    assert first.properties == {"name": "alice", "tag": ["shared"]}
    assert first.properties["tag"] is tag
    [row] = q.return_("n")
    second = g.nodes[uid]
    assert second is not first and second.properties is not first.properties
    # The binding is the stored node: they share one dict.
    assert row["n"].properties is second.properties
    assert q.return_count() == 1


def test_two_creates_of_one_type(g):
    q = g.query().create(node="a", type=Person, properties={"name": "a"})
    q.create(node="b", type=Person, properties={"name": "b"})
    rows = q.return_("a", "b")
    assert names(rows, "a") == ["a"] and names(rows, "b") == ["b"]
    assert [n.properties["name"] for n in g.nodes.values()] == ["b"]


def test_create_replaces_an_earlier_binding(g, people):
    q = g.query().match(node="n").create(node="n", type=Thing, properties={"name": "new"})
    assert names(q.return_("n"), "n") == ["new"]


# ---- set -------------------------------------------------------------------


def test_set_updates_bound_nodes_through_the_graph(g, people):
    q = g.query().match(node="n", type=Person).set("n", {"age": 31, "city": "x"})
    q.set("unbound", {"age": 0})
    q.execute()
    assert g.nodes["alice"].properties == {"name": "alice", "age": 31, "city": "x"}


def test_set_leaves_edges_alone(g, linked):
    q = g.query().match("(a)-[e]->(b)").set("e", {"w": 1})
    q.execute()
    assert all(e.properties == {} for e in g.edges.values())


def test_set_walk_fails_when_its_dict_changes(g, people):
    class Key:
        armed = False

        def __hash__(self):
            # Hashed again when the set stores it into the node's dict.
            if Key.armed:
                props["more"] = 1
            return 1

    props = {"k": 1, Key(): 2}
    Key.armed = True
    q = g.query().match(node="n", type=Person).set("n", props)
    with pytest.raises(BaseException) as e:
        q.execute()
    assert internal_failure(e) == (DICT_SIZE,)


# ---- delete ----------------------------------------------------------------


def test_delete_nodes_and_edges(g, linked):
    a, b, c = linked
    q = g.query().match("(x:A)-[e]->(y)").delete("x", "e", "unbound")
    assert len(q.return_("x", "e", "y")) == 1
    assert a.uid() not in g.nodes and len(g.nodes) == 2
    # The edge from c to the removed node stays.
    assert [e.term.name for e in g.edges.values()] == ["bc", "ca"]
    # The next run finds no edge from an A node and deletes nothing more.
    assert q.return_count() == 0
    assert len(g.nodes) == 2 and len(g.edges) == 2


def test_delete_of_missing_node_is_quiet_and_keeps_edges(g, linked):
    a, b, c = linked
    q = g.query().merge(node="m", type=Variable("B"))
    q.delete("m")
    q.delete("m")
    [row] = q.return_("m")
    # The variable stays bound to the removed node.
    assert row["m"].properties is b.properties
    assert b.uid() not in g.nodes
    assert len(g.edges) == 3
    # The next run creates a new B node (none is stored), binds and removes it.
    [row] = q.return_("m")
    assert row["m"].properties == {}
    assert b.uid() not in g.nodes


class CollidingKey:
    """A graph key that shares the hash of a uid and whose comparison raises."""

    def __init__(self, uid, exc):
        self.hash, self.exc = hash(uid), exc

    def __hash__(self):
        return self.hash

    def __eq__(self, other):
        raise self.exc


@pytest.mark.parametrize("exc, ends_run", [
    (ValueError("compared"), False),   # an ordinary removal error is dropped
    (KeyboardInterrupt(), True),       # one that is not an Exception ends the run
])
def test_delete_removal_errors(g, linked, exc, ends_run):
    a, b, c = linked
    q = g.query().match(node="n", type_schema="$A$").match(node="m", type_schema="$B$")
    q.delete("n", "m")
    q.create(node="after", type=Person)
    q.execute()  # binds a and b and removes them
    # a comes back under a key whose comparison with a's uid raises.
    g.nodes[CollidingKey(a.uid(), exc)] = a
    g.nodes[b.uid()] = b
    del g.nodes[Node(Person).uid()]
    if ends_run:
        with pytest.raises(KeyboardInterrupt):
            q.return_count()
    else:
        assert q.return_count() == 1
        assert sys.exc_info() == (None, None, None)
    # The removal of b and the create come after the failed removal of a.
    assert (b.uid() in g.nodes) is ends_run
    assert (Node(Person).uid() in g.nodes) is not ends_run


# ---- merge -----------------------------------------------------------------


def test_merge_creates_then_finds(g):
    q = g.query().merge(node="n", type=Person, properties={"name": "alice"})
    assert len(q.return_("n")) == 1
    stored = g.nodes[Node(Person).uid()]
    rows = q.return_("n")
    assert len(rows) == 2
    assert all(r["n"].properties is stored.properties for r in rows)
    assert q.return_count() == 3


def test_merge_with_other_property_values_replaces(g, people):
    store(g, Node(Person, {"name": "carol"}))
    q = g.query().merge(node="n", type=Person, properties={"name": "bob"})
    rows = q.return_("n")
    assert names(rows, "n") == ["bob"]
    assert g.nodes[Node(Person).uid()].properties == {"name": "bob"}
    assert g.nodes["alice"].properties["name"] == "alice"


@pytest.mark.parametrize("typed", [False, True])
def test_merge_stops_at_the_first_match(g, typed):
    class Never:
        def __eq__(self, other):
            raise AssertionError("compared")

        __hash__ = object.__hash__

    store(g, Node(Thing, {"k": 1}))
    g.nodes["second"] = Node(Thing, {"k": Never()})
    q = g.query().merge(node="n", properties={"k": 1}, **({"type": Thing} if typed else {}))
    assert q.return_count() == 1
    assert q.return_count() == 2
    assert len(g.nodes) == 2


def test_untyped_merge_without_match_does_nothing(g, people):
    q = g.query().merge(node="n", type_schema="$Nothing$")
    assert q.return_("n") == []
    assert len(g.nodes) == 3


def test_untyped_merge_over_a_foreign_value(g, people):
    g.nodes["bad"] = 1.5
    q = g.query().create(node="c", type=Variable("New")).merge(node="n", type_schema="$Nothing$")
    q.create(node="after", type=Variable("After"))
    with pytest.raises(TypeError) as e:
        q.return_count()
    assert e.value.args == ("'float' object cannot be cast as 'Node'",)
    assert Node(Variable("New")).uid() in g.nodes
    assert Node(Variable("After")).uid() not in g.nodes


def test_edge_merge(g, linked):
    a, b, c = linked
    q = g.query().match(node="s", type_schema="$A$").match(node="t", type_schema="$B$")
    q.merge(edge="e", start="s", end="t")
    assert [r["e"].term.name for r in q.return_("e")] == ["ab"]
    assert len(q.return_("e")) == 2
    # No edge joins b to a: nothing is bound or created.
    r = g.query().match(node="s", type_schema="$B$").match(node="t", type_schema="$A$")
    r.merge(edge="e", start="s", end="t")
    assert r.return_("e") == [] and len(g.edges) == 3


def test_edge_merge_compares_end_nodes_by_uid(g, linked):
    # The edge's own ends are other objects, of the types of the bound nodes.
    link(g, "other", Node(Variable("C"), {"name": "x"}), Node(Variable("B")), likes)
    q = g.query().match(node="s", type_schema="$C$").match(node="t", type_schema="$B$")
    q.merge(edge="e", start="s", end="t")
    assert [r["e"].term.name for r in q.return_("e")] == ["other"]


@pytest.mark.parametrize("setup", [
    lambda q: q,                                              # start unbound
    lambda q: q.match(node="s", type_schema="$Nothing$"),    # bound to an empty list
    lambda q: q.match("(x)-[s]->(y)"),                       # bound first to an edge
])
def test_edge_merge_needs_a_bound_start_node(g, linked, setup):
    q = g.query()
    setup(q)
    q.match(node="t", type_schema="$B$")
    q.merge(edge="e", start="s", end="t")
    assert q.return_("e") == []


# ---- result rows -----------------------------------------------------------


def test_rows_align_by_position(g, people):
    q = g.query().match(node="n").match(node="m", type=Company).match(node="empty", type=Variable("None"))
    rows = q.return_("n", "m", "empty", "unbound")
    assert [sorted(r) for r in rows] == [["m", "n"], ["n"], ["n"]]
    assert names(rows, "n") == ["acme", "alice", "rock"]
    assert list(rows[0]) == ["n", "m"]
    assert list(q.return_("m", "n")[0]) == ["m", "n"]
    assert len(q.return_("m")) == 1
    assert q.return_("unbound", "empty") == []
    assert q.return_count() == 3
    assert [list(r) for r in q.return_distinct("n", "m", "n")] == [["n", "m"], ["n"], ["n"]]


def test_rows_hold_new_objects_sharing_dicts(g, people):
    q = g.query().match(node="n", type=Person)
    r1, r2 = q.return_("n"), q.return_("n")
    assert r1[0]["n"] is not r2[0]["n"]
    assert r1[0]["n"].properties is g.nodes["alice"].properties
    paths = g.query().match("(a)-[e]->(b)")
    link(g, "f", people["alice"], people["acme"])
    [row] = paths.return_("e")
    assert type(row["e"]) is Edge
    assert row["e"].start.properties is people["alice"].properties


def test_return_with_no_names_still_runs(g):
    q = g.query().create(node="n", type=Person)
    assert q.return_() == []
    assert len(g.nodes) == 1


def test_distinct_keeps_duplicates(g):
    q = g.query().merge(node="n", type=Person)
    q.return_count()
    rows = q.return_distinct("n")
    assert len(rows) == 2
    assert rows[0]["n"].properties is rows[1]["n"].properties


@pytest.mark.parametrize("call, message", [
    (lambda q: q.return_(["n"]), "argument 'variables': 'list' object cannot be cast as 'str'"),
    (lambda q: q.return_distinct("n", 1), "argument 'variables': 'int' object cannot be cast as 'str'"),
    (lambda q: q.return_(n=1), "Query.return_() got an unexpected keyword argument 'n'"),
    (lambda q: q.return_distinct(variables="n"),
     "Query.return_distinct() got an unexpected keyword argument 'variables'"),
])
def test_return_argument_errors_come_before_the_run(g, call, message):
    q = g.query().create(node="n", type=Person)
    with pytest.raises(TypeError) as e:
        call(q)
    assert e.value.args == (message,)
    assert len(g.nodes) == 0


@pytest.mark.parametrize("method", ["return_count", "execute"])
def test_no_argument_methods_refuse_arguments(g, method):
    with pytest.raises(TypeError):
        getattr(g.query(), method)(1)


def test_merge_rows_grow_per_call(g):
    q = g.query().merge(node="n", type=Person)
    assert len(q.return_("n")) == 1
    assert len(q.return_("n")) == 2


def test_execute_returns_an_independent_copy(g):
    q = g.query().merge(node="n", type=Person)
    c = q.execute()
    assert c is not q
    assert q.return_count() == 2
    assert c.return_count() == 2
    assert c.return_count() == 3
    assert q.return_count() == 3


def test_failing_run_raises_and_keeps_earlier_effects(g, people):
    g.nodes["bad"] = None
    q = g.query().create(node="c", type=Variable("New")).match(node="n").create(node="d", type=Variable("Late"))
    for call in (q.execute, q.return_count, lambda: q.return_("c")):
        with pytest.raises(TypeError, match="'NoneType' object cannot be cast as 'Node'"):
            call()
    assert Node(Variable("New")).uid() in g.nodes
    assert Node(Variable("Late")).uid() not in g.nodes
    del g.nodes["bad"]
    assert len(q.return_("c")) == 1


# ---- hostile code during a run ---------------------------------------------


class Mutator:
    """A property value whose comparison runs `action` once and gives `answer`."""

    def __init__(self, action, answer=True):
        self.action = action
        self.answer = answer

    def __eq__(self, other):
        action, self.action = self.action, None
        if action is not None:
            action()
        return self.answer

    __hash__ = object.__hash__


def grow(g):
    g.nodes["intruder"] = Node(Thing)


def swap_keys(g):
    # Same size, but the walk meets one entry more than it expected.
    del g.nodes[next(iter(g.nodes))]
    g.nodes["intruder"] = Node(Thing)


@pytest.mark.parametrize("action, message", [
    (grow, DICT_SIZE),
    (swap_keys, "dictionary keys changed during iteration"),
])
@pytest.mark.parametrize("method", ["match", "merge"])
def test_comparison_that_changes_graph_nodes(g, people, method, action, message):
    q = g.query()
    # No match, so that a merge goes on walking after the change.
    getattr(q, method)(node="n", properties={"name": Mutator(lambda: action(g), answer=False)})
    with pytest.raises(BaseException) as e:
        q.return_count()
    assert internal_failure(e) == (message,)
    # The hold ended with the failure.
    assert type(q.where("x")) is Query


def test_comparison_that_raises_propagates(g, linked):
    class Hostile:
        def __eq__(self, other):
            raise KeyError("hostile")

        __hash__ = object.__hash__

    for q in (g.query().match(node="n", properties={"name": Hostile()}),
              g.query().merge(node="n", type=Variable("A"), properties={"name": Hostile()})):
        with pytest.raises(KeyError, match="hostile"):
            q.return_count()


def test_reentrant_call_from_a_comparison(g, people):
    seen = []
    q = g.query()

    def reenter():
        try:
            q.return_count()
        except RuntimeError as e:
            seen.append(str(e))
            raise

    q.match(node="n", properties={"name": Mutator(reenter)})
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        q.return_("n")
    assert seen == ["Already borrowed"]


def test_thread_meets_a_query_held_by_a_run(g, people):
    entered, release = threading.Event(), threading.Event()

    def block():
        entered.set()
        release.wait(10)

    q = g.query().match(node="n", type=Person, properties={"name": Mutator(block)})
    out = []
    worker = threading.Thread(target=lambda: out.append(len(q.return_("n"))))
    worker.start()
    try:
        assert entered.wait(10)
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            q.merge(node="m", type=Person)
        with pytest.raises(RuntimeError, match="^Already borrowed$"):
            q.return_("n")
    finally:
        release.set()
        worker.join(10)
    assert out == [1]


def test_repeated_runs_do_not_grow_memory(g, linked):
    q = g.query()
    q.match("(a)-[e]->(b)")
    q.create(node="n", type=Person, properties={"k": [1]})
    q.set("n", {"x": 1})
    q.match(node="m", type_schema="$A$", properties={"name": "a"})
    q.delete("n")
    q.where("x").limit(3)

    def run():
        rows = q.return_("a", "e", "b", "n", "m")
        q.execute()
        q.return_count()
        return rows

    for _ in range(50):
        run()
    before = sys.getallocatedblocks()
    for _ in range(1000):
        run()
    assert sys.getallocatedblocks() - before < 200
