"""Query: construction, the builders, their argument conversions, copies and holds.

A query's queue and bindings are not visible from Python, so what a builder
queued is observed by running the query against a small graph.
"""

import threading

import pytest

from velmora import (
    Application,
    EdgePattern,
    Graph,
    Node,
    NodePattern,
    PathPattern,
    Query,
    Term,
    TypeSchema,
    Variable,
)

A, B = Variable("A"), Variable("B")
AB = Application(A, B)


class SubDict(dict):
    pass


class Three:
    def __index__(self):
        return 3


@pytest.fixture
def g():
    return Graph()


@pytest.fixture
def q(g):
    return g.query()


def store(graph, node):
    graph.nodes[node.uid()] = node
    return node


def names_of(rows, var):
    return [row[var].properties.get("name") for row in rows if var in row]


# ---- construction ----------------------------------------------------------


def test_query_and_graph_query_share_the_graph_dicts(g):
    queries = [Query(g), Query(graph=g), g.query()]
    node = store(g, Node(A, {"name": "a"}))
    for q in queries:
        assert type(q) is Query
        rows = q.match(node="n").return_("n")
        assert [r["n"].properties for r in rows] == [node.properties]
        assert rows[0]["n"].properties is node.properties
    # A create through one query is seen through the graph and the others.
    queries[0].create(node="m", type=B).execute()
    assert len(g.nodes) == 2
    assert queries[2].match(node="n", type=B).return_count() == 1


@pytest.mark.parametrize("call, message", [
    (lambda g: Query(), "Query.__new__() missing 1 required positional argument: 'graph'"),
    (lambda g: Query(None), "argument 'graph': 'NoneType' object cannot be cast as 'Graph'"),
    (lambda g: Query(Node(A)), "argument 'graph': 'Node' object cannot be cast as 'Graph'"),
    (lambda g: Query(g, g), "Query.__new__() takes 1 positional arguments but 2 were given"),
    (lambda g: Query(grph=g), "Query.__new__() got an unexpected keyword argument 'grph'"),
    (lambda g: g.query(1), None),
])
def test_construction_errors(g, call, message):
    with pytest.raises(TypeError) as e:
        call(g)
    if message is not None:
        assert e.value.args == (message,)


def test_query_keeps_default_repr_and_identity(q):
    assert repr(q).startswith("<builtins.Query object at ")
    assert str(q) == repr(q)
    assert q != q.where("x")


# ---- class surface ---------------------------------------------------------

SIGNATURES = {
    "match": "($self, pattern=None, *, node=None, edge=None, start=None, end=None, type=..., type_schema=None, "
             "term=None, term_type_schema=None, properties=None)",
    "where": "($self, condition)",
    "return_": "($self, *variables)",
    "return_count": "($self)",
    "return_distinct": "($self, *variables)",
    "create": "($self, pattern=None, *, node=None, edge=None, type=..., term=None, start=None, end=None, "
              "properties=None)",
    "set": "($self, variable, properties)",
    "delete": "($self, *variables, detach=False)",
    "merge": "($self, pattern=None, *, node=None, edge=None, type=..., type_schema=None, term=None, "
             "term_type_schema=None, start=None, end=None, properties=None)",
    "with_": "($self, *variables)",
    "order_by": "($self, variable, key, ascending=True)",
    "limit": "($self, count)",
    "skip": "($self, count)",
    "execute": "($self)",
}


def test_methods_in_table_order_with_signatures():
    methods = [name for name, v in vars(Query).items() if callable(v) and not name.startswith("__")]
    assert methods == list(SIGNATURES)
    for name, sig in SIGNATURES.items():
        assert getattr(Query, name).__text_signature__ == sig, name


def test_docstrings():
    assert Query.__text_signature__ == "(graph)"
    for word in ("graph", "matched_vars", "operations", "internal"):
        assert word in Query.__doc__
    assert Graph.query.__text_signature__ == "($self)"
    assert Graph.query.__doc__
    for name in ("match", "where", "return_"):
        assert getattr(Query, name).__doc__, name
    for name in set(SIGNATURES) - {"match", "where", "return_"}:
        assert not getattr(Query, name).__doc__, name


def test_class_flags():
    with pytest.raises(TypeError):
        type("Sub", (Query,), {})
    assert Query.__module__ == "builtins"
    with pytest.raises(AttributeError):
        Query(Graph()).graph  # noqa: B018 - the fields are not visible


# ---- copy after append -----------------------------------------------------


def test_builder_returns_a_copy_taken_after_the_append(g, q):
    r = q.merge(node="n", type=A)
    assert r is not q
    # Both ended with the merge: each run of either appends the found node.
    assert q.return_count() == 1
    assert r.return_count() == 1
    assert len(g.nodes) == 1
    # Later builders reach only the object they are called on.
    q.merge(node="m", type=B)
    assert r.return_("m") == []
    assert len(q.return_("m")) == 1
    s = r.where("x")
    r.merge(node="k", type=Variable("C"))
    assert len(r.return_("k")) == 1
    assert s.return_("k") == [] and q.return_("k") == []


def test_receiver_keeps_operations_whose_result_is_dropped(g, q):
    for _ in range(3):
        q.merge(node="n", type=A)
    # Three queued merges append three times per run.
    assert q.return_count() == 3


def test_copy_carries_the_bindings_of_that_moment(g, q):
    q.merge(node="n", type=A)
    assert q.return_count() == 1
    r = q.where("x")
    assert q.return_count() == 2
    assert q.return_count() == 3
    # r started from one bound node, not from q's later lists.
    assert r.return_count() == 2
    # The bound values share the graph's property dicts.
    [row_q] = q.return_("n")[:1]
    [row_r] = r.return_("n")[:1]
    row_q["n"].properties["seen"] = True
    assert row_r["n"].properties["seen"] is True


def test_no_deciding_argument_appends_nothing(g, q):
    for build in (q.match, q.create, q.merge):
        r = build()
        assert r is not q and type(r) is Query
    store(g, Node(A))
    assert q.return_count() == 0


# ---- simple builders -------------------------------------------------------


@pytest.mark.parametrize("call", [
    lambda q: q.where("n.age > 3"),
    lambda q: q.where(condition=""),
    lambda q: q.set("n", {}),
    lambda q: q.set(variable="n", properties=SubDict()),
    lambda q: q.delete(),
    lambda q: q.delete("a", "b", detach=True),
    lambda q: q.with_(),
    lambda q: q.with_("a", "b"),
    lambda q: q.order_by("n", "age"),
    lambda q: q.order_by(variable="n", key="age", ascending=False),
    lambda q: q.limit(True),
    lambda q: q.limit(0),
    lambda q: q.limit(2**64 - 1),
    lambda q: q.skip(Three()),
    lambda q: q.skip(count=7),
])
def test_simple_builders_accept(q, call):
    r = call(q)
    assert type(r) is Query and r is not q
    # Queued operations of these kinds leave the run without effect.
    assert r.return_count() == 0


def test_numpy_bool_accepted(q):
    np = pytest.importorskip("numpy")
    assert type(q.delete("a", detach=np.bool_(True))) is Query
    assert type(q.order_by("n", "k", np.bool_(False))) is Query


@pytest.mark.parametrize("call, exc, message", [
    (lambda q: q.where(), TypeError, "Query.where() missing 1 required positional argument: 'condition'"),
    (lambda q: q.where(5), TypeError, "argument 'condition': 'int' object cannot be cast as 'str'"),
    (lambda q: q.where("a", "b"), TypeError, "Query.where() takes 1 positional arguments but 2 were given"),
    (lambda q: q.set("n"), TypeError, "Query.set() missing 1 required positional argument: 'properties'"),
    (lambda q: q.set("n", [("a", 1)]), TypeError, "argument 'properties': 'list' object cannot be cast as 'dict'"),
    (lambda q: q.set("n", None), TypeError, "argument 'properties': 'NoneType' object cannot be cast as 'dict'"),
    (lambda q: q.set(5, []), TypeError, "argument 'variable': 'int' object cannot be cast as 'str'"),
    (lambda q: q.delete(["a", "b"]), TypeError, "argument 'variables': 'list' object cannot be cast as 'str'"),
    (lambda q: q.delete("a", 5), TypeError, "argument 'variables': 'int' object cannot be cast as 'str'"),
    (lambda q: q.delete("a", detach=None), TypeError, "argument 'detach': 'NoneType' object cannot be cast as 'bool'"),
    (lambda q: q.delete("a", detach=1), TypeError, "argument 'detach': 'int' object cannot be cast as 'bool'"),
    (lambda q: q.delete(5, detach=None), TypeError, "argument 'variables': 'int' object cannot be cast as 'str'"),
    (lambda q: q.delete("a", force=True), TypeError, "Query.delete() got an unexpected keyword argument 'force'"),
    (lambda q: q.with_(("a",)), TypeError, "argument 'variables': 'tuple' object cannot be cast as 'str'"),
    (lambda q: q.with_(variables="a"), TypeError, "Query.with_() got an unexpected keyword argument 'variables'"),
    (lambda q: q.order_by("n", "age", ascending=1), TypeError,
     "argument 'ascending': 'int' object cannot be cast as 'bool'"),
    (lambda q: q.order_by("n", "age", None), TypeError,
     "argument 'ascending': 'NoneType' object cannot be cast as 'bool'"),
    (lambda q: q.order_by("n", 5, 1), TypeError, "argument 'key': 'int' object cannot be cast as 'str'"),
    (lambda q: q.order_by("n"), TypeError, "Query.order_by() missing 1 required positional argument: 'key'"),
    (lambda q: q.order_by("n", "k", True, 1), TypeError,
     "Query.order_by() takes from 2 to 3 positional arguments but 4 were given"),
    (lambda q: q.limit(1.5), TypeError, "argument 'count': 'float' object cannot be interpreted as an integer"),
    (lambda q: q.skip("3"), TypeError, "argument 'count': 'str' object cannot be interpreted as an integer"),
    (lambda q: q.limit(None), TypeError, "argument 'count': 'NoneType' object cannot be interpreted as an integer"),
    (lambda q: q.limit(), TypeError, "Query.limit() missing 1 required positional argument: 'count'"),
])
def test_simple_builder_errors(q, call, exc, message):
    with pytest.raises(exc) as e:
        call(q)
    assert type(e.value) is exc
    assert e.value.args == (message,)


@pytest.mark.parametrize("value", [-1, 2**64, -(2**70)])
def test_count_out_of_range_is_overflow_without_prefix(q, value):
    for build in (q.limit, q.skip):
        with pytest.raises(OverflowError) as e:
            build(value)
        assert "argument" not in str(e.value)


@pytest.mark.parametrize("call", [
    lambda q: q.where("\ud800"),
    lambda q: q.set("\udc00", {}),
    lambda q: q.delete("\ud800"),
    lambda q: q.match(node="\ud800"),
])
def test_lone_surrogate_is_unicode_error_without_prefix(q, call):
    with pytest.raises(UnicodeEncodeError) as e:
        call(q)
    assert "argument" not in str(e.value)


def test_set_keeps_the_callers_dict(g, q):
    d = {"age": 1}
    r = q.create(node="n", type=A).set("n", d)
    d["age"] = 2
    d["extra"] = "x"
    r.execute()
    assert g.nodes[Node(A).uid()].properties == {"age": 2, "extra": "x"}


def test_index_conversion_error_passes_unchanged(q):
    class Bad:
        def __index__(self):
            raise ValueError("no index")

    with pytest.raises(ValueError, match="no index"):
        q.limit(Bad())


# ---- holding the query -----------------------------------------------------


def test_reentrant_call_from_index_meets_the_hold(g, q):
    seen = []

    class Reenter:
        def __index__(self):
            for call in (lambda: q.where("x"), q.return_count, lambda: q.return_("n"), q.execute):
                try:
                    call()
                except RuntimeError as e:
                    seen.append(str(e))
            # Another query on the same graph is not held.
            g.query().where("y")
            return 3

    r = q.limit(Reenter())
    assert seen == ["Already borrowed"] * 4
    assert type(r) is Query
    # The hold ended with the call.
    assert type(q.limit(1)) is Query


def test_reentrant_failure_appends_nothing(g, q):
    class Reenter:
        def __index__(self):
            q.where("x")
            return 1

    q.merge(node="n", type=A)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        q.limit(Reenter())
    # The failed limit appended nothing; q still holds its merge.
    assert q.return_count() == 1


def test_other_thread_meets_a_held_query(g, q):
    entered, release = threading.Event(), threading.Event()

    class Blocker:
        def __eq__(self, other):
            entered.set()
            release.wait(10)
            return True

        __hash__ = object.__hash__

    store(g, Node(A, {"k": 1}))
    q.match(node="n", properties={"k": Blocker()})
    results = []
    worker = threading.Thread(target=lambda: results.append(q.return_count()))
    worker.start()
    try:
        assert entered.wait(10)
        errors = []
        for call in (lambda: q.where("x"), q.return_count, q.execute, lambda: q.limit(1)):
            try:
                call()
            except RuntimeError as e:
                errors.append(str(e))
        assert errors == ["Already borrowed"] * 4
        # Other queries on the same graph are free.
        assert g.query().match(node="m", type=A).return_count() == 1
    finally:
        release.set()
        worker.join(10)
    assert results == [1]
    assert q.where("x") is not q


# ---- variable names of edges -----------------------------------------------


@pytest.mark.parametrize("kwargs, message", [
    (dict(edge="e"), "Invalid query: Variable name required"),
    (dict(edge="e", start=None, end="b"), "Invalid query: Variable name required"),
    (dict(edge="e", start="a"), "Invalid query: Variable name required"),
    (dict(edge="e", start=1), "Invalid query: Expected string variable name (variable extraction)"),
    (dict(edge="e", start=1, end=None), "Invalid query: Expected string variable name (variable extraction)"),
    (dict(edge="e", start="a", end=Node(A)), "Invalid query: Expected string variable name (variable extraction)"),
    (dict(edge="e", start="\ud800", end="b"), "Invalid query: Expected string variable name (variable extraction)"),
])
@pytest.mark.parametrize("method", ["create", "merge"])
def test_edge_start_and_end_required(g, q, method, kwargs, message):
    with pytest.raises(ValueError) as e:
        getattr(q, method)(**kwargs)
    assert type(e.value) is ValueError
    assert e.value.args == (message,)


@pytest.mark.parametrize("start, end", [("a", "b"), (None, None), (5, Node(A)), ("\ud800", 1.5)])
def test_match_edge_reads_start_and_end_without_error(q, start, end):
    assert type(q.match(edge="e", start=start, end=end)) is Query


def test_node_forms_ignore_start_and_end(g, q):
    q.create(node="n", type=A, start=5, end=object())
    q.merge(node="m", type=B, start=5)
    assert q.return_count() == 1
    assert len(g.nodes) == 2


# ---- match, create and merge arguments -------------------------------------

@pytest.mark.parametrize("call, exc, message", [
    (lambda q: q.match("a", "b"), TypeError, "Query.match() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda q: q.match("(n)", pattern="(m)"), TypeError, "Query.match() got multiple values for argument 'pattern'"),
    (lambda q: q.create(type_schema="$A$"), TypeError, "Query.create() got an unexpected keyword argument 'type_schema'"),
    (lambda q: q.create(term_type_schema="$A$"), TypeError,
     "Query.create() got an unexpected keyword argument 'term_type_schema'"),
    (lambda q: q.merge(nod="n"), TypeError, "Query.merge() got an unexpected keyword argument 'nod'"),
    (lambda q: q.match(5), TypeError, "argument 'pattern': 'int' object cannot be cast as 'str'"),
    (lambda q: q.match(PathPattern()), TypeError, "argument 'pattern': 'PathPattern' object cannot be cast as 'str'"),
    (lambda q: q.match(node=NodePattern()), TypeError,
     "argument 'node': 'NodePattern' object cannot be cast as 'str'"),
    (lambda q: q.match(node="n", edge=5), TypeError, "argument 'edge': 'int' object cannot be cast as 'str'"),
    (lambda q: q.create(edge=EdgePattern()), TypeError,
     "argument 'edge': 'EdgePattern' object cannot be cast as 'str'"),
    (lambda q: q.match("(n:A)", properties=[]), TypeError,
     "argument 'properties': 'list' object cannot be cast as 'dict'"),
    (lambda q: q.create(node=5, properties=[]), TypeError, "argument 'node': 'int' object cannot be cast as 'str'"),
    (lambda q: q.merge(5), TypeError, "argument 'pattern': 'int' object cannot be cast as 'str'"),
    (lambda q: q.match(""), ValueError, "Invalid pattern '': Pattern cannot be empty"),
    (lambda q: q.create("   "), ValueError, "Invalid pattern '': Pattern cannot be empty"),
    (lambda q: q.match("(a)-(b)"), ValueError, "Invalid pattern '-': Edge pattern must contain brackets"),
    (lambda q: q.match(node="n", type="A"), TypeError, "Expected Variable or Application"),
    (lambda q: q.merge(node="n", type=Term("x", A)), TypeError, "Expected Variable or Application"),
    (lambda q: q.create(node="n", type=5, properties={1: 2}), TypeError, "Expected Variable or Application"),
    (lambda q: q.match(node="n", properties={1: 2}), TypeError, "'int' object cannot be cast as 'str'"),
    (lambda q: q.match(edge="e", term=5), TypeError, "'int' object cannot be cast as 'Term'"),
    (lambda q: q.create(edge="e", term=5), TypeError, "'int' object cannot be cast as 'Term'"),
    (lambda q: q.merge(edge="e", term=Term("f", AB), properties={2: 1}, start="a", end="b"), TypeError,
     "'int' object cannot be cast as 'str'"),
])
def test_pattern_builder_errors(q, call, exc, message):
    with pytest.raises(exc) as e:
        call(q)
    assert type(e.value) is exc
    assert e.value.args == (message,)


def test_failed_builder_appends_nothing(g, q):
    with pytest.raises(TypeError):
        q.merge(node="n", type=A, properties={1: 2})
    with pytest.raises(ValueError):
        q.merge(edge="e", start="a")
    with pytest.raises(TypeError):
        q.merge(node="n", type=A, properties=[])
    assert q.return_count() == 0
    assert len(g.nodes) == 0


def test_deciding_argument_order(g, q):
    store(g, Node(A, {"name": "a"}))
    store(g, Node(B, {"name": "b"}))
    # A pattern text decides over node and edge, which are only checked as text.
    assert names_of(q.match("(n:A)", node="m", edge="e").return_("n", "m"), "n") == ["a"]
    assert q.return_("m") == []
    # node decides over edge; an unused term is never examined.
    r = g.query().match(node="k", edge="e", term=5)
    assert names_of(r.return_("k"), "k") == ["a", "b"]
    # None as pattern is absent.
    assert names_of(g.query().match(None, node="k", type=B).return_("k"), "k") == ["b"]
    # merge never parses its pattern and lets node decide over edge.
    m = g.query().merge("((", node="n", edge="e", type=Variable("C"))
    assert m.return_count() == 1
    assert len(g.nodes) == 3
    # merge with a pattern text alone queues nothing.
    assert g.query().merge("(n:A)").return_count() == 0


def test_match_node_with_type_and_schema(g, q):
    store(g, Node(A, {"name": "a"}))
    store(g, Node(B, {"name": "b"}))
    assert q.match(node="n", type=A, type_schema="$B$").return_("n") == []
    assert names_of(g.query().match(node="n", type=A, type_schema=TypeSchema("$A$")).return_("n"), "n") == ["a"]
    # A schema of the wrong kind is no schema at all.
    assert names_of(g.query().match(node="n", type_schema=5).return_("n"), "n") == ["a", "b"]
    assert names_of(g.query().match(node="n", type_schema="$*$").return_("n"), "n") == ["a", "b"]


def test_pattern_copies_the_properties_dict(g, q):
    store(g, Node(A, {"k": 1}))
    props = SubDict(k=1)
    q.match(node="n", properties=props)
    props["k"] = 2  # the pattern copied the entries
    props["other"] = 0
    assert q.return_count() == 1
    shared = [1]
    r = g.query().match(node="n", properties={"k": shared})
    g.nodes[Node(A).uid()].properties["k"] = [1, 2]
    assert r.return_count() == 0
    shared.append(2)  # but the values are shared
    assert r.return_count() == 1


def test_create_without_type_or_from_text_creates_nothing(g, q):
    q.create(node="n")
    q.create("(m:A)")
    q.create(edge="e", term=Term("f", AB), start="a", end="b")
    assert q.return_("n", "m", "e") == []
    assert len(g.nodes) == 0 and len(g.edges) == 0


def test_any_parsed_path_is_queued(q):
    assert type(q.match("(a)-[e]->(b)-[f]->(c)")) is Query
    assert type(q.create("(a)(b)(c)")) is Query
    assert q.return_count() == 0
