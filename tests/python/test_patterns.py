"""NodePattern, EdgePattern and PathPattern: constructors, argument checks and
their order, string forms, sharing of property values, and path building."""

import signal
import sys
import threading

import pytest

from velmora import (Application, EdgePattern, Graph, Node, NodePattern, PathPattern, Term,
                     TypeSchema, Variable)

A, B = Variable("A"), Variable("B")


# --- string forms -------------------------------------------------------------

@pytest.mark.parametrize("variable, shown", [
    ("n", '"n"'),
    ("", '""'),
    ('a"b', '"a\\"b"'),
    ("a\\b", '"a\\\\b"'),
    ("\n\r\t\0", '"\\n\\r\\t\\0"'),
    ("it's", "\"it's\""),
    # other control characters, C0, DEL and C1
    ("\x01\x1b\x7f\x85\x9f", '"\\u{1}\\u{1b}\\u{7f}\\u{85}\\u{9f}"'),
    # combining marks stand escaped, also after a base letter
    ("e\u0301", '"e\\u{301}"'),
    ("\u20dd\ufe0f\U000e0100", '"\\u{20dd}\\u{fe0f}\\u{e0100}"'),
    # separators and format characters are not printable
    ("\u00a0\u2028\u200b\ufeff", '"\\u{a0}\\u{2028}\\u{200b}\\u{feff}"'),
    # private use and unassigned code points
    ("\ue000\U0010fffd\u0378", '"\\u{e000}\\u{10fffd}\\u{378}"'),
    # printable non-ASCII stands as it is
    ("é名λ😀", '"é名λ😀"'),
])
def test_debug_form_of_the_variable(variable, shown):
    assert repr(NodePattern(variable)) == f"NodePattern(variable=Some({shown}))"
    assert repr(EdgePattern(variable)) == f"EdgePattern(variable=Some({shown}), direction=forward)"


@pytest.mark.parametrize("obj, text", [
    (NodePattern(), "NodePattern(variable=None)"),
    (NodePattern(None), "NodePattern(variable=None)"),
    (EdgePattern(), "EdgePattern(variable=None, direction=forward)"),
    (EdgePattern("e", direction="any"), 'EdgePattern(variable=Some("e"), direction=any)'),
    # the direction is shown verbatim, escapes and all
    (EdgePattern(direction='sideways "\n'), 'EdgePattern(variable=None, direction=sideways "\n)'),
    (PathPattern(), "PathPattern(0 nodes, 0 edges)"),
    (PathPattern(None), "PathPattern(0 nodes, 0 edges)"),
    (PathPattern("(n:Person)-[e:knows]->(m)"), "PathPattern(2 nodes, 1 edges)"),
    (PathPattern("(a)"), "PathPattern(1 nodes, 0 edges)"),
])
def test_repr_and_str(obj, text):
    assert repr(obj) == text
    assert str(obj) == text


# --- constructors ---------------------------------------------------------------

def test_node_pattern_fields():
    assert NodePattern().variable is None
    assert NodePattern("n", A, "$A$", {"k": 1}).variable == "n"
    assert NodePattern(variable="n", type=None, type_schema=None, properties=None).variable == "n"


@pytest.mark.parametrize("direction", ["forward", "backward", "any", "", "upwards", "é\0"])
def test_edge_direction_is_kept_verbatim(direction):
    assert EdgePattern(direction=direction).direction == direction


def test_edge_pattern_defaults():
    e = EdgePattern("e")
    assert (e.variable, e.direction) == ("e", "forward")
    e = EdgePattern("e", Term("f", Application(A, B)), "$A -> B$", {"w": 1}, "backward")
    assert (e.variable, e.direction) == ("e", "backward")


@pytest.mark.parametrize("schema", [5, Node(A), b"$A$", None, TypeSchema("$A$"), "Person", "", "\ud800"])
def test_any_schema_argument_is_accepted(schema):
    # A schema of the wrong kind, or a str without a UTF-8 form, is simply no schema.
    assert NodePattern(type_schema=schema).variable is None
    assert EdgePattern(term_type_schema=schema).direction == "forward"


class NoMethods(dict):
    """A dict subclass whose overridden methods must not be consulted."""

    def items(self):
        raise AssertionError("items called")

    def keys(self):
        raise AssertionError("keys called")

    def __iter__(self):
        raise AssertionError("__iter__ called")

    def __getitem__(self, key):
        raise AssertionError("__getitem__ called")


def test_properties_from_a_dict_subclass_use_its_own_entries():
    NodePattern(properties=NoMethods(a=1, b=2))
    EdgePattern(properties=NoMethods(a=1))


def cast(tp, target):
    return f"'{tp}' object cannot be cast as '{target}'"


class BadStr(str):
    pass


@pytest.mark.parametrize("make, exc, message", [
    # variable, then properties, then direction, before the type or term
    (lambda: NodePattern(1), TypeError, "argument 'variable': " + cast("int", "str")),
    (lambda: NodePattern(1, properties=[1]), TypeError, "argument 'variable': " + cast("int", "str")),
    (lambda: NodePattern(properties=[("k", 1)]), TypeError, "argument 'properties': " + cast("list", "dict")),
    (lambda: NodePattern(type="A", properties=[1]), TypeError, "argument 'properties': " + cast("list", "dict")),
    (lambda: NodePattern(type="A"), TypeError, "Expected Variable or Application"),
    (lambda: NodePattern(type=Term("x", A)), TypeError, "Expected Variable or Application"),
    # the type is converted before the property keys are read
    (lambda: NodePattern(type="A", properties={1: 1}), TypeError, "Expected Variable or Application"),
    (lambda: NodePattern(properties={"k": 1, 2: 1}), TypeError, cast("int", "str")),
    (lambda: NodePattern(properties={("k",): 1}), TypeError, cast("tuple", "str")),
    (lambda: EdgePattern(1), TypeError, "argument 'variable': " + cast("int", "str")),
    (lambda: EdgePattern(properties=5), TypeError, "argument 'properties': " + cast("int", "dict")),
    (lambda: EdgePattern(direction=None), TypeError, "argument 'direction': " + cast("NoneType", "str")),
    (lambda: EdgePattern(direction=b"any"), TypeError, "argument 'direction': " + cast("bytes", "str")),
    (lambda: EdgePattern(properties=[1], direction=None), TypeError,
     "argument 'properties': " + cast("list", "dict")),
    (lambda: EdgePattern(term=1, direction=None), TypeError, "argument 'direction': " + cast("NoneType", "str")),
    (lambda: EdgePattern(term=1), TypeError, cast("int", "Term")),
    (lambda: EdgePattern(term=A), TypeError, cast("Variable", "Term")),
    (lambda: EdgePattern(term=1, properties={1: 1}), TypeError, cast("int", "Term")),
    (lambda: EdgePattern(properties={None: 1}), TypeError, cast("NoneType", "str")),
    # argument parsing comes first of all
    (lambda: NodePattern(1, 2, 3, 4, 5), TypeError,
     "NodePattern.__new__() takes from 0 to 4 positional arguments but 5 were given"),
    (lambda: EdgePattern(1, direction=None, dir="x"), TypeError,
     "EdgePattern.__new__() got an unexpected keyword argument 'dir'"),
    (lambda: NodePattern(1, variable="n"), TypeError,
     "NodePattern.__new__() got multiple values for argument 'variable'"),
])
def test_argument_errors_in_order(make, exc, message):
    with pytest.raises(exc) as info:
        make()
    assert type(info.value) is exc
    assert str(info.value) == message


@pytest.mark.parametrize("make", [
    lambda: NodePattern(properties={"\ud800": 1}),
    lambda: EdgePattern(properties={"ok": 1, BadStr("\udfff"): 2}),
    lambda: NodePattern("\ud800"),
])
def test_lone_surrogates_cannot_be_encoded(make):
    with pytest.raises(UnicodeEncodeError):
        make()


# --- property values are shared, not copied -----------------------------------

def test_a_pattern_holds_one_reference_per_value_and_releases_it():
    value = object()
    base = sys.getrefcount(value)
    p = NodePattern(properties={"k": value})
    assert sys.getrefcount(value) == base + 1
    path = PathPattern().add_node(p)
    copies = path.nodes + path.nodes
    # p, its copy in the path, and the two new objects in the list
    assert sys.getrefcount(value) == base + 4
    del p, path, copies
    assert sys.getrefcount(value) == base


class OtherHash(str):
    """A str whose hash differs from that of the same text: two keys, one text."""

    def __hash__(self):
        return 12345

    def __eq__(self, other):
        return self is other


def test_a_later_value_under_the_same_text_replaces_the_earlier():
    first, second = object(), object()
    d = {OtherHash("k"): first, "k": second}
    assert len(d) == 2
    base_first, base_second = sys.getrefcount(first), sys.getrefcount(second)
    p = EdgePattern(properties=d)
    assert sys.getrefcount(first) == base_first
    assert sys.getrefcount(second) == base_second + 1
    del p
    assert sys.getrefcount(second) == base_second


def test_the_dict_is_copied_but_not_kept():
    d = {"k": [1]}
    base = sys.getrefcount(d)
    NodePattern(properties=d)
    p = NodePattern(properties=d)
    assert sys.getrefcount(d) == base
    d.clear()
    del p


# --- testing nodes against a node pattern (reached through a query match) --------

class Missing(dict):
    """A dict subclass whose lookup methods invent values: only own entries count."""

    def __getitem__(self, key):
        return 1

    def __missing__(self, key):
        return 1

    def __contains__(self, key):
        return True

    def get(self, key, default=None):
        return 1


class RaisingKey(str):
    """A key with the hash of its text whose comparison raises during a lookup."""

    def __hash__(self):
        return hash(str(self))

    def __eq__(self, other):
        raise RuntimeError("key comparison")


@pytest.fixture
def typed_graph():
    """Nodes of the types A, B and (A -> B), keyed by name rather than uid."""
    g = Graph()
    g.nodes["a"] = Node(A, {"k": 1, "name": "a"})
    g.nodes["b"] = Node(B, {"k": True, "name": "b"})
    g.nodes["ab"] = Node(Application(A, B), {"k": 1.0, "name": "ab"})
    g.nodes["own"] = Node(Variable("C"), Missing(name="own"))
    g.nodes["raising"] = Node(Variable("D"), {RaisingKey("k"): 1, "name": "raising"})
    g.nodes["nul"] = Node(Variable("E"), {"k\0é": 1, "name": "nul"})
    return g


def matched(g, **kwargs):
    return [dict.get(row["n"].properties, "name") for row in g.query().match(node="n", **kwargs).return_("n")]


EVERY = ["a", "b", "ab", "own", "raising", "nul"]


@pytest.mark.parametrize("kwargs, expected", [
    ({}, EVERY),
    ({"type": A}, ["a"]),
    ({"type": Application(A, B)}, ["ab"]),
    ({"type_schema": "$A -> B$"}, ["ab"]),
    ({"type_schema": TypeSchema("$B$")}, ["b"]),
    # type and schema must both hold
    ({"type": A, "type_schema": "$B$"}, []),
    ({"type": B, "type_schema": "$B$"}, ["b"]),
    # a schema argument of the wrong kind is no schema at all
    ({"type_schema": 5}, EVERY),
    ({"type_schema": Node(A)}, EVERY),
    ({"type_schema": b"$A$"}, EVERY),
    ({"type_schema": "\ud800"}, EVERY),
    # values compare with ==: 1 == 1.0 == True
    ({"properties": {"k": 1}}, ["a", "b", "ab"]),
    ({"properties": {"k": 1.0, "name": "ab"}}, ["ab"]),
    ({"properties": {"k": 2}}, []),
    # a missing key fails; a dict subclass's own methods are not consulted,
    # and a lookup that raises fails quietly
    ({"properties": {"absent": 1}}, []),
    ({"properties": {"k\0é": 1}}, ["nul"]),
])
def test_node_match(typed_graph, kwargs, expected):
    assert matched(typed_graph, **kwargs) == expected


def test_node_value_is_on_the_left_of_the_comparison():
    seen = []

    class Probe:
        def __init__(self, name):
            self.name = name

        def __eq__(self, other):
            seen.append(self.name)
            return NotImplemented

        __hash__ = None

    g = Graph()
    g.nodes["n"] = Node(A, {"k": Probe("node"), "name": "n"})
    assert matched(g, properties={"k": Probe("pattern")}) == []
    # the node's value is asked first, then the reflected comparison
    assert seen == ["node", "pattern"]


class Boom(Exception):
    pass


class RaisingEq:
    def __eq__(self, other):
        raise Boom("eq")

    __hash__ = None


class RaisingBool:
    def __bool__(self):
        raise Boom("bool")


class FalsyResult:
    def __eq__(self, other):
        return RaisingBool()

    __hash__ = None


@pytest.mark.parametrize("node_value, pattern_value", [
    (1, RaisingEq()),
    (RaisingEq(), 1),
    (FalsyResult(), 1),
])
def test_comparison_errors_end_the_match(node_value, pattern_value):
    g = Graph()
    g.nodes["n"] = Node(A, {"k": node_value})
    with pytest.raises(Boom):
        g.query().match(node="n", properties={"k": pattern_value}).return_("n")


def test_the_node_dict_is_read_again_for_each_property():
    d = {}

    class Clears:
        def __eq__(self, other):
            d.clear()
            return True

        __hash__ = None

    d.update(a=Clears(), b=Clears(), name="n")
    g = Graph()
    g.nodes["n"] = Node(A, d)
    # whichever key comes first, its comparison empties the dict and the
    # lookup of the other key then finds nothing
    assert g.query().match(node="n", properties={"a": 1, "b": 1}).return_count() == 0


def test_a_shared_property_value_changes_what_the_pattern_requires():
    wanted = [1]
    g = Graph()
    g.nodes["n"] = Node(A, {"k": [1, 2], "name": "n"})
    q = g.query().match(node="n", properties={"k": wanted})
    assert q.return_count() == 0
    wanted.append(2)
    assert q.return_count() == 1


# --- parsing ----------------------------------------------------------------------

def test_parsed_path_members():
    for p in (PathPattern("(n:Person)-[e:knows]->(m)"), PathPattern.parse(pattern="(n:Person)-[e:knows]->(m)")):
        assert type(p) is PathPattern
        assert [n.variable for n in p.nodes] == ["n", "m"]
        assert [(e.variable, e.direction) for e in p.edges] == [("e", "forward")]
        assert repr(p.edges[0]) == 'EdgePattern(variable=Some("e"), direction=forward)'


@pytest.mark.parametrize("text, nodes, edges", [
    ("(a)<-[r]-(b)", ["a", "b"], [("r", "backward")]),
    ("()-[]-()", [None, None], [(None, "any")]),
    ("(a)-[e:A->B]-(b)", ["a", "b"], [("e", "forward")]),
    ("( ñ :T)-[\té\n]->(b)", ["ñ", "b"], [("é", "forward")]),
    ("\u3000(a)\u00a0", ["a"], []),
])
def test_parse_variables_and_directions(text, nodes, edges):
    p = PathPattern.parse(text)
    assert [n.variable for n in p.nodes] == nodes
    assert [(e.variable, e.direction) for e in p.edges] == edges


@pytest.mark.parametrize("text, message", [
    ("", "Invalid pattern '': Pattern cannot be empty"),
    (" \t\u3000", "Invalid pattern '': Pattern cannot be empty"),
    ("(a)-(b)", "Invalid pattern '-': Edge pattern must contain brackets"),
    ("(a)x(b)", "Invalid pattern '(a)x(b)': Unexpected character 'x' outside of node or edge pattern"),
    ("(a)\u00a0(b)", "Invalid pattern '(a)\u00a0(b)': Unexpected character '\u00a0' outside of node or edge pattern"),
    ("(a)😀", "Invalid pattern '(a)😀': Unexpected character '😀' outside of node or edge pattern"),
    ("(a)<-[r]->(b)", "Invalid pattern '<-[r]->': Cannot have both <- and -> in same edge"),
    ("-[e]->(a)", "Invalid pattern '-[e]->(a)': Invalid pattern: too many edges for the number of nodes"),
])
def test_parse_errors(text, message):
    for parse in (PathPattern, PathPattern.parse):
        with pytest.raises(ValueError) as info:
            parse(text)
        assert type(info.value) is ValueError
        assert info.value.args == (message,)


@pytest.mark.parametrize("call, message", [
    (lambda: PathPattern(5), "argument 'pattern': " + cast("int", "str")),
    (lambda: PathPattern.parse(None), "argument 'pattern': " + cast("NoneType", "str")),
    (lambda: PathPattern.parse(b"()"), "argument 'pattern': " + cast("bytes", "str")),
    (lambda: PathPattern.parse(), "PathPattern.parse() missing 1 required positional argument: 'pattern'"),
    (lambda: PathPattern("()", "()"), "PathPattern.__new__() takes from 0 to 1 positional arguments but 2 were given"),
])
def test_path_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_surrogate_in_pattern_text():
    with pytest.raises(UnicodeEncodeError):
        PathPattern("(\ud800)")


def _plain_path(count):
    text = "(n0:T0)" + "".join(f"-[e{i}:R]->(n{i}:T{i})" for i in range(1, count))
    return text, [f"n{i}" for i in range(count)], [(f"e{i}", "forward") for i in range(1, count)]


# Every other construct of the notation, each piece with the variable and the
# direction it gives.
_NODE_PIECES = [("(n{i}:T)", "n{i}"), ("( ñ{i} : Größe )", "ñ{i}"), ("()", None),
                ("(:P {{k: {i}}})", None), ("(n{i}:$(x:A) -> B$)", "n{i}"), ("(v{i}:(A -> B) -> C)", "v{i}")]
_EDGE_PIECES = [(" -[e{i}:R]-> ", "e{i}", "forward"), ("<-[b{i}:knows]-", "b{i}", "backward"),
                ("\n-[a{i}]-\n", "a{i}", "any"), ("-[:R {{w: {i}}}]->", None, "forward"),
                ("\t-[ f{i} : A->B ]-\t", "f{i}", "forward"), ("- [g{i}] ->", "g{i}", "forward"),
                ("-[h{i}:(X)]-", "h{i}", "any")]


def _mixed_path(count):
    def piece(pieces, i):
        text, variable, *direction = pieces[i % len(pieces)]
        return text.format(i=i), variable and variable.format(i=i), direction
    text, nodes, edges = [], [], []
    for i in range(count):
        if i:
            t, v, (d,) = piece(_EDGE_PIECES, i)
            text.append(t)
            edges.append((v, d))
        t, v, _ = piece(_NODE_PIECES, i)
        text.append(t)
        nodes.append(v)
    return "".join(text), nodes, edges


@pytest.mark.parametrize("make", [_plain_path, _mixed_path], ids=["plain", "mixed"])
def test_a_long_path_keeps_every_pattern_in_order(make):
    text, nodes, edges = make(20_000)
    p = PathPattern.parse(text)
    assert repr(p) == f"PathPattern({len(nodes)} nodes, {len(edges)} edges)"
    assert [n.variable for n in p.nodes] == nodes
    assert [(e.variable, e.direction) for e in p.edges] == edges


_LONG = _plain_path(5_000)[0]


@pytest.mark.parametrize("text, pattern, reason", [
    # The edge texts are read as the scan goes; the first one that cannot be
    # read is reported only when the scan and the end checks pass.
    (_LONG + "-(z)", "-", "Edge pattern must contain brackets"),
    (_LONG + "<->(z)-(y)", "<->", "Cannot have both <- and -> in same edge"),
    ("(a)-(b)" + _LONG + "x", None, "Unexpected character 'x' outside of node or edge pattern"),
    ("(a)-(b)" + _LONG + "(", None, "Unmatched parentheses in pattern"),
    ("-[e]->" * 5_000 + _LONG, None, "Invalid pattern: too many edges for the number of nodes"),
], ids=["edge", "first_edge", "scan_after_edge", "end_check_after_edge", "counts"])
def test_a_failure_after_many_patterns(text, pattern, reason):
    with pytest.raises(ValueError) as info:
        PathPattern.parse(text)
    assert info.value.args == (f"Invalid pattern '{text if pattern is None else pattern}': {reason}",)


@pytest.mark.skipif(threading.current_thread() is not threading.main_thread(),
                    reason="signal handlers run on the main thread")
def test_ctrl_c_ends_a_long_parse():
    # Run through, this parse fails at its very end; interrupted, it ends with
    # KeyboardInterrupt.
    text = "(a)" + " " * (32 << 20) + "-(b)"

    def parse():
        signal.setitimer(signal.ITIMER_REAL, 0.001)
        PathPattern.parse(text)

    def on_alarm(signum, frame):
        # Ctrl-C, sent while the parse runs: the frame running is parse's.
        if frame is not None and frame.f_code is parse.__code__:
            signal.raise_signal(signal.SIGINT)

    previous_alarm = signal.signal(signal.SIGALRM, on_alarm)
    previous_int = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        with pytest.raises(KeyboardInterrupt):
            parse()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous_alarm)
        signal.signal(signal.SIGINT, previous_int)


# --- building paths ---------------------------------------------------------------

def test_add_node_keeps_it_and_returns_an_independent_copy():
    p = PathPattern()
    q = p.add_node(NodePattern(variable="n"))
    assert (len(p.nodes), len(q.nodes)) == (1, 1)
    assert q is not p and type(q) is PathPattern
    q.add_node(NodePattern("m"))
    p.add_edge(pattern=EdgePattern("e"))
    assert repr(p) == "PathPattern(1 nodes, 1 edges)"
    assert repr(q) == "PathPattern(2 nodes, 0 edges)"
    assert [n.variable for n in q.nodes] == ["n", "m"]


def test_chained_building():
    p = PathPattern().add_node(NodePattern("a")).add_edge(EdgePattern("e", direction="any")).add_node(NodePattern("b"))
    assert [n.variable for n in p.nodes] == ["a", "b"]
    assert [(e.variable, e.direction) for e in p.edges] == [("e", "any")]


def test_a_path_built_by_hand_is_not_checked():
    p = PathPattern()
    r = p.add_edge(EdgePattern(variable="e"))
    assert repr(p) == repr(r) == "PathPattern(0 nodes, 1 edges)"
    r.add_node(NodePattern())
    assert len(p.nodes) == 0


def test_getters_give_new_lists_of_new_objects():
    p = PathPattern("(a)-[e]->(b)")
    assert p.nodes is not p.nodes
    assert p.nodes[0] is not p.nodes[0]
    assert p.edges[0] is not p.edges[0]
    nodes = p.nodes
    nodes.clear()
    assert len(p.nodes) == 2


@pytest.mark.parametrize("method, argument, target", [
    ("add_node", EdgePattern(), "NodePattern"),
    ("add_node", None, "NodePattern"),
    ("add_node", PathPattern(), "NodePattern"),
    ("add_edge", NodePattern(), "EdgePattern"),
    ("add_edge", "-[e]->", "EdgePattern"),
])
def test_add_refuses_other_objects(method, argument, target):
    p = PathPattern("(a)-[e]->(b)")
    with pytest.raises(TypeError) as info:
        getattr(p, method)(argument)
    assert str(info.value) == f"argument 'pattern': " + cast(type(argument).__name__, target)
    assert repr(p) == "PathPattern(2 nodes, 1 edges)"


@pytest.mark.parametrize("call, message", [
    (lambda p: p.add_node(), "PathPattern.add_node() missing 1 required positional argument: 'pattern'"),
    (lambda p: p.add_edge(EdgePattern(), EdgePattern()),
     "PathPattern.add_edge() takes 1 positional arguments but 2 were given"),
    (lambda p: p.add_node(node=NodePattern()), "PathPattern.add_node() got an unexpected keyword argument 'node'"),
])
def test_add_argument_parsing(call, message):
    p = PathPattern()
    with pytest.raises(TypeError) as info:
        call(p)
    assert str(info.value) == message
    assert repr(p) == "PathPattern(0 nodes, 0 edges)"


# --- class surface ---------------------------------------------------------------

@pytest.mark.parametrize("obj, name", [
    (NodePattern("n"), "variable"),
    (EdgePattern("e"), "variable"),
    (EdgePattern("e"), "direction"),
    (PathPattern(), "nodes"),
    (PathPattern(), "edges"),
])
def test_properties_are_read_only(obj, name):
    with pytest.raises(AttributeError):
        setattr(obj, name, None)


@pytest.mark.parametrize("obj, hidden", [
    (NodePattern(), ["type_obj", "type_schema", "properties", "type"]),
    (EdgePattern(), ["term", "term_type_schema", "properties"]),
])
def test_internal_fields_are_not_visible(obj, hidden):
    for name in hidden:
        assert not hasattr(obj, name)


@pytest.mark.parametrize("cls, signature", [
    (NodePattern, "(variable=None, type=..., type_schema=None, properties=None)"),
    (EdgePattern, "(variable=None, term=None, term_type_schema=None, properties=None, direction=...)"),
    (PathPattern, "(pattern=None)"),
])
def test_class_docstrings(cls, signature):
    assert cls.__text_signature__ == signature
    assert cls.__doc__.strip()
    assert cls.__module__ == "builtins"


@pytest.mark.parametrize("name, signature", [
    ("add_node", "($self, pattern)"),
    ("add_edge", "($self, pattern)"),
    ("parse", "(pattern)"),
])
def test_method_docstrings(name, signature):
    method = getattr(PathPattern, name)
    assert method.__text_signature__ == signature
    assert method.__doc__.strip()


@pytest.mark.parametrize("cls, name", [
    (NodePattern, "variable"),
    (EdgePattern, "variable"),
    (EdgePattern, "direction"),
    (PathPattern, "nodes"),
    (PathPattern, "edges"),
])
def test_property_docstrings_are_empty(cls, name):
    assert getattr(cls, name).__doc__ in ("", None)


def test_identity_comparison_and_hash():
    a, b = NodePattern("n"), NodePattern("n")
    assert a != b and a == a
    assert hash(a) != hash(b) or a is not b
    assert PathPattern("(a)") != PathPattern("(a)")
