"""Queries against a reference model of their semantics, written in Python here.

Random graphs and random builder chains run through the module and through
the model side by side, and what a user can see is compared after every run:
the result rows (the string form of each value and its property dict, by
identity and by contents), the counts, the keys of the graph's two dicts and
the objects and dicts stored under them. The chains branch: builders are
called on older queries whose copies were extended since, so that several
queries go on from one shared prefix; one copy runs while the others wait;
the same query runs again and again, so that merges append; the dict of a
set operation changes between runs; user code changes the graph in between.

Property values in patterns can be any Python object. Instances of `Tag`, a
class with weak references, show which queued operations are still alive: a
query keeps alive exactly the operations of its own queue (those appended to
a copy after it was made are not its own), and each operation is released
once the last query holding it is gone, whatever the order in which queries
are dropped, however long the queue, and with several threads at work.
"""

import itertools
import random
import sys
import threading
import time
import traceback
import weakref

import pytest

from velmora import Application, Edge, Graph, Node, Query, Term, TypeSchema, Variable

# ---- the vocabulary of the random graphs and chains --------------------------

# Node types by their display form; uid of a node of each type.
TYPES = {"A": Variable("A"), "B": Variable("B"), "C": Variable("C")}
TYPES["(A -> B)"] = Application(TYPES["A"], TYPES["B"])
NODE_UID = {name: Node(t).uid() for name, t in TYPES.items()}
# Types of edge terms by display form.
TERM_TYPES = {"knows": Variable("knows"), "likes": Variable("likes")}
TERM_TYPES["(knows -> likes)"] = Application(TERM_TYPES["knows"], TERM_TYPES["likes"])
TERM_NAMES = ["f", "g", "h"]

VARS = ["n", "m", "a", "b", "e"]
KEYS = ["p", "q"]          # property keys of nodes and patterns
SET_KEYS = KEYS + ["r"]    # a set may also add a key no pattern asks for

# type_schema arguments and what the model makes of them: a Variable's name,
# "*" for every type, None for no schema (an argument of a wrong kind).
SCHEMAS = [("$A$", "A"), ("$*$", "*"), ("B", "B"), (TypeSchema("$C$"), "C"), (5, None)]
NODE_LABELS = [None, None, "A", "B", "C", "*"]   # "(v:A)" has the schema $A$
EDGE_LABELS = [None, None, "knows", "likes", "*"]
ARROWS = ["-{}->", "<-{}-", "-{}-"]              # the direction is never read
UNHANDLED_PATHS = ["(a)-[e]->(b)-[f]->(c)", "(a)(b)", "(n)-[e]->(m)<-[f]-(a)"]

MAX_POOL = 8   # live queries of one random chain


class Tag:
    """A property value that nothing compares equal to; weakly referenceable."""

    __slots__ = ("__weakref__",)


class Yielding:
    """A property value equal to `value` whose comparison lets other threads run."""

    def __init__(self, value):
        self.value = value

    def __eq__(self, other):
        time.sleep(0)
        return self.value == other

    __hash__ = None


class WeakDict(dict):
    """A dict that can be weakly referenced."""


# What a Tag stands for in the model: a value no node value equals.
NEVER = object()


# ---- the model ---------------------------------------------------------------


class MNode:
    """A stored Node object: the display form of its type and its property dict."""

    __slots__ = ("type", "props")

    def __init__(self, type_, props):
        self.type, self.props = type_, props


class MEdge:
    """A stored Edge object; `start` and `end` are (type, props) as the edge holds them."""

    __slots__ = ("name", "start", "end", "term_type", "props", "uid")

    def __init__(self, name, term_type, start, end, props, uid):
        self.name, self.term_type, self.start, self.end, self.props, self.uid = (
            name, term_type, start, end, props, uid)

    def __str__(self):
        return f"Edge({self.name}: {self.start[0]} -> {self.end[0]})"


class MGraph:
    def __init__(self):
        self.nodes, self.edges = {}, {}


class Op:
    """A queued operation: its kind, its payload, and the Tags its patterns hold (weakly)."""

    __slots__ = ("kind", "args", "tags")

    def __init__(self, kind, args=(), tags=()):
        self.kind, self.args, self.tags = kind, args, tuple(tags)


def schema_ok(schema, type_):
    return schema is None or schema == "*" or schema == type_


def accepts(pattern, type_, props):
    """A node pattern (type, schema, props) tested against a node's type and dict."""
    ptype, schema, wanted = pattern
    if ptype is not None and ptype != type_:
        return False
    if not schema_ok(schema, type_):
        return False
    return all(key in props and props[key] == value for key, value in wanted.items())


class MQuery:
    """A query: the graph, the queue and the bindings (variable -> list of bound values).

    A bound value is ("node", type, props) or ("edge", MEdge)."""

    def __init__(self, graph, ops=None, bindings=None):
        self.graph = graph
        self.ops = [] if ops is None else ops
        self.bindings = {} if bindings is None else bindings

    def copy(self):
        return MQuery(self.graph, list(self.ops), {k: list(v) for k, v in self.bindings.items()})

    def build(self, op):
        """A builder: the receiver keeps the operation; the result is a copy taken after it."""
        if op is not None:
            self.ops.append(op)
        return self.copy()

    def run(self):
        for op in self.ops:
            getattr(self, "_" + op.kind)(*op.args)

    def rows(self, names):
        self.run()
        longest = max((len(v) for v in self.bindings.values()), default=0)
        rows = []
        for i in range(longest):
            row = {}
            for name in names:
                values = self.bindings.get(name)
                if values is not None and len(values) > i:
                    row[name] = values[i]
            if row:
                rows.append(row)
        return rows

    def count(self):
        self.run()
        return max((len(v) for v in self.bindings.values()), default=0)

    def _bind(self, var, values):
        if var is not None:
            self.bindings[var] = values

    def _append(self, var, value):
        if var is not None:
            self.bindings.setdefault(var, []).append(value)

    def _noop(self):
        pass

    def _match(self, var, pattern):
        self._bind(var, [("node", n.type, n.props) for n in self.graph.nodes.values()
                         if accepts(pattern, n.type, n.props)])

    def _scan(self, start, edge, end):
        found = ([], [], [])
        for me in self.graph.edges.values():
            if not (schema_ok(edge[1], me.term_type) and schema_ok(start[1], me.start[0])
                    and schema_ok(end[1], me.end[0])):
                continue
            found[0].append(("node",) + me.start)
            found[1].append(("edge", me))
            found[2].append(("node",) + me.end)
        for (var, _), values in zip((start, edge, end), found):
            self._bind(var, values)

    def _create(self, var, type_, props):
        d = dict(props)
        self.graph.nodes[NODE_UID[type_]] = MNode(type_, d)
        self._bind(var, [("node", type_, d)])

    def _merge(self, var, pattern):
        for n in self.graph.nodes.values():
            if accepts(pattern, n.type, n.props):
                self._append(var, ("node", n.type, n.props))
                return
        if pattern[0] is not None:
            self._create(var, pattern[0], pattern[2])

    def _merge_edge(self, var, start, end):
        s, e = self.bindings.get(start), self.bindings.get(end)
        if not s or not e or s[0][0] != "node" or e[0][0] != "node":
            return
        for me in self.graph.edges.values():
            if me.start[0] == s[0][1] and me.end[0] == e[0][1]:
                self._append(var, ("edge", me))
                return

    def _set(self, var, props):
        for value in self.bindings.get(var, ()):
            if value[0] == "node":
                for key, v in props.items():
                    value[2][key] = v

    def _delete(self, names):
        for name in names:
            for value in self.bindings.get(name, ()):
                if value[0] == "node":
                    self.graph.nodes.pop(NODE_UID[value[1]], None)
                else:
                    self.graph.edges.pop(value[1].uid, None)


# ---- the two worlds and their comparison -------------------------------------


class Pairing:
    """A one-to-one correspondence between objects of the module's world (dicts,
    Node and Edge objects) and of the model's, built up as they are first seen.
    Both sides are kept alive, so their ids stay theirs."""

    def __init__(self):
        self.pairs = {}
        self.frozen = False   # True: every object must have been seen before

    def pair(self, real, model, what):
        got_model = self.pairs.get(id(real))
        got_real = self.pairs.get(id(model))
        if got_model is None and got_real is None and not self.frozen:
            self.pairs[id(real)] = model
            self.pairs[id(model)] = real
            return
        assert got_model is model and got_real is real, f"{what}: not the object the model expects"


class World:
    """A Graph and its model, with the pairing of their objects."""

    def __init__(self, rng, nodes, edges):
        self.g, self.mg, self.pairing = Graph(), MGraph(), Pairing()
        self.fresh = itertools.count()
        self.contents = None   # the property keys compared; None: every key
        for _ in range(nodes):
            self.add_node(rng)
        for _ in range(edges):
            self.add_edge(rng)

    def make_node(self, type_, props):
        node, mn = Node(TYPES[type_], props), MNode(type_, dict(props))
        self.pairing.pair(node, mn, "node")
        self.pairing.pair(props, mn.props, "dict")
        return node, mn

    def add_node(self, rng):
        type_ = rng.choice(list(TYPES))
        node, mn = self.make_node(type_, random_props(rng))
        key = NODE_UID[type_] if rng.random() < 0.25 else f"k{next(self.fresh)}"
        self.g.nodes[key], self.mg.nodes[key] = node, mn

    def add_edge(self, rng):
        ends = []
        for _ in range(2):
            if self.g.nodes and rng.random() < 0.85:
                # Often among the first few nodes: several edges join the same types.
                keys = list(self.g.nodes)
                key = rng.choice(keys[:3] if rng.random() < 0.5 else keys)
                ends.append((self.g.nodes[key], self.mg.nodes[key]))
            else:  # a node that the graph does not hold
                ends.append(self.make_node(rng.choice(list(TYPES)), random_props(rng)))
        name, term_type = rng.choice(TERM_NAMES), rng.choice(list(TERM_TYPES))
        props = {"w": rng.randrange(3)}
        edge = Edge(Term(name, TERM_TYPES[term_type]), ends[0][0], ends[1][0], props)
        me = MEdge(name, term_type, (ends[0][1].type, ends[0][1].props), (ends[1][1].type, ends[1][1].props),
                   dict(props), edge.uid())
        self.pairing.pair(edge, me, "edge")
        self.pairing.pair(props, me.props, "dict")
        key = edge.uid() if rng.random() < 0.5 else f"e{next(self.fresh)}"
        self.g.edges[key], self.mg.edges[key] = edge, me

    def check_dict(self, real, model, what):
        self.pairing.pair(real, model, what)
        if self.contents is None:
            assert real == model, what
        else:
            assert ({k: real[k] for k in self.contents if k in real}
                    == {k: model[k] for k in self.contents if k in model}), what

    def check_value(self, value, expected):
        if expected[0] == "node":
            assert type(value) is Node and str(value) == f"Node({expected[1]})"
            self.check_dict(value.properties, expected[2], "bound node's dict")
        else:
            me = expected[1]
            assert type(value) is Edge and str(value) == str(me)
            self.check_dict(value.properties, me.props, "bound edge's dict")
            self.check_dict(value.start.properties, me.start[1], "bound edge's start dict")
            self.check_dict(value.end.properties, me.end[1], "bound edge's end dict")

    def check_rows(self, rows, expected):
        assert type(rows) is list and len(rows) == len(expected)
        stored = {id(v) for v in self.g.nodes.values()} | {id(v) for v in self.g.edges.values()}
        made = set()
        for row, mrow in zip(rows, expected):
            assert type(row) is dict and list(row) == list(mrow)
            for name, value in row.items():
                # Every value is a new object.
                assert id(value) not in stored and id(value) not in made
                made.add(id(value))
                self.check_value(value, mrow[name])

    def check_graph(self):
        g, mg = self.g, self.mg
        assert list(g.nodes) == list(mg.nodes)
        for key, node in g.nodes.items():
            mn = mg.nodes[key]
            assert type(node) is Node and str(node) == f"Node({mn.type})"
            self.pairing.pair(node, mn, "stored node")
            self.check_dict(node.properties, mn.props, "stored node's dict")
        assert list(g.edges) == list(mg.edges)
        for key, edge in g.edges.items():
            self.pairing.pair(edge, mg.edges[key], "stored edge")


def random_props(rng):
    return {k: rng.randrange(3) for k in rng.sample(KEYS, rng.randint(0, len(KEYS)))}


class Entry:
    """A live query of the module and its model."""

    __slots__ = ("rq", "mq")

    def __init__(self, rq, mq):
        self.rq, self.mq = rq, mq


class Chain:
    """What one chain of builder calls gathers: the Tags it queued (weakly), the
    dicts of its set operations, and the key its sets write when it must leave
    the graph's nodes and the other keys alone (`thread_key`)."""

    def __init__(self, thread_key=None, yielding=False):
        self.tags, self.set_dicts = [], []
        self.thread_key, self.yielding = thread_key, yielding


class Call:
    __slots__ = ("method", "args", "kwargs", "op")

    def __init__(self, method, args, kwargs, op):
        self.method, self.args, self.kwargs, self.op = method, args, kwargs, op


# ---- random builder calls ----------------------------------------------------


def pattern_props(rng, chain, tags_allowed):
    """A properties argument for a pattern: the dict passed, the model's copy, the Tags."""
    if rng.random() < 0.45:
        return None, {}, ()
    real, model, tags = {}, {}, []
    for key in rng.sample(KEYS, rng.randint(1, len(KEYS))):
        if tags_allowed and rng.random() < 0.3:
            tag = Tag()
            tags.append(weakref.ref(tag))
            real[key], model[key] = tag, NEVER
        elif chain.yielding and rng.random() < 0.5:
            real[key] = model[key] = Yielding(rng.randrange(3))
        else:
            real[key] = model[key] = rng.randrange(3)
    chain.tags.extend(tags)
    return real, model, tags


def node_text(var, label):
    return "(" + (var or "") + (":" + label if label else "") + ")"


def random_match(rng, chain, shape=None):
    r = 0.6 if shape == "scan" else rng.random()
    if r < 0.35:
        var = rng.choice(VARS)
        kwargs = {"node": var}
        type_ = rng.choice([None, None] + list(TYPES))
        if type_ is not None:
            kwargs["type"] = TYPES[type_]
        schema = None
        if rng.random() < 0.3:
            kwargs["type_schema"], schema = rng.choice(SCHEMAS)
        real, model, tags = pattern_props(rng, chain, tags_allowed=True)
        if real is not None:
            kwargs["properties"] = real
        return Call("match", (), kwargs, Op("match", (var, (type_, schema, model)), tags))
    if r < 0.55:
        var, label = rng.choice(VARS + [None]), rng.choice(NODE_LABELS)
        return Call("match", (node_text(var, label),), {}, Op("match", (var, (None, label, {}))))
    if r < 0.8:
        # Mostly (a)-[e]->(b), whose bindings an edge merge then reads.
        ends = [(rng.choice([v] * 5 + VARS + [None]), rng.choice(NODE_LABELS)) for v in ("a", "b")]
        via = (rng.choice(["e"] * 5 + VARS + [None]), rng.choice(EDGE_LABELS))
        bracket = "[" + (via[0] or "") + (":" + via[1] if via[1] else "") + "]"
        text = node_text(*ends[0]) + rng.choice(ARROWS).format(bracket) + node_text(*ends[1])
        return Call("match", (text,), {}, Op("scan", (ends[0], via, ends[1])))
    if r < 0.87:
        return Call("match", (rng.choice(UNHANDLED_PATHS),), {}, Op("noop"))
    if r < 0.95:
        # start and end are read as names when they are strs, and never fail.
        kwargs = {"edge": rng.choice(VARS), "start": rng.choice(["a", None, 5]),
                  "end": rng.choice(["b", Node(TYPES["A"])])}
        real, _, tags = pattern_props(rng, chain, tags_allowed=True)
        if real is not None:
            kwargs["properties"] = real
        return Call("match", (), kwargs, Op("noop", (), tags))
    return Call("match", (), {}, None)


def random_create(rng, chain):
    r = rng.random()
    var = rng.choice(VARS)
    if r < 0.6:
        type_ = rng.choice(list(TYPES))
        real, model, _ = pattern_props(rng, chain, tags_allowed=False)
        kwargs = {"node": var, "type": TYPES[type_]}
        if real is not None:
            kwargs["properties"] = real
        return Call("create", (), kwargs, Op("create", (var, type_, model)))
    if r < 0.75:   # a pattern without a type creates nothing
        real, _, tags = pattern_props(rng, chain, tags_allowed=True)
        return Call("create", (), {"node": var, "properties": real}, Op("noop", (), tags))
    if r < 0.85:   # nor does one from the notation
        return Call("create", (node_text(var, rng.choice(["A", "B"])),), {}, Op("noop"))
    if r < 0.95:   # an edge create does nothing
        real, _, tags = pattern_props(rng, chain, tags_allowed=True)
        kwargs = {"edge": var, "start": rng.choice(VARS), "end": rng.choice(VARS), "properties": real}
        return Call("create", (), kwargs, Op("noop", (), tags))
    return Call("create", (), {}, None)


def random_merge(rng, chain):
    r = rng.random()
    if r < 0.65:
        var = rng.choice(VARS)
        # A typed merge that finds nothing creates; a thread's chain writes no node.
        type_ = None if chain.thread_key else rng.choice([None] + list(TYPES))
        kwargs = {"node": var}
        if type_ is not None:
            kwargs["type"] = TYPES[type_]
        schema = None
        if rng.random() < 0.3:
            kwargs["type_schema"], schema = rng.choice(SCHEMAS)
        real, model, _ = pattern_props(rng, chain, tags_allowed=False)
        if real is not None:
            kwargs["properties"] = real
        return Call("merge", (), kwargs, Op("merge", (var, (type_, schema, model))))
    if r < 0.85:
        var = rng.choice(VARS)
        start, end = ("a", "b") if rng.random() < 0.6 else (rng.choice(VARS), rng.choice(VARS))
        real, _, tags = pattern_props(rng, chain, tags_allowed=True)
        kwargs = {"edge": var, "start": start, "end": end, "properties": real}
        return Call("merge", (), kwargs, Op("merge_edge", (var, start, end), tags))
    # A merge never reads a pattern text: nothing is appended.
    return Call("merge", ("(n:A)",) if r < 0.95 else (), {}, None)


def random_set(rng, chain):
    var = rng.choice(VARS)
    if chain.set_dicts and rng.random() < 0.4:
        d = rng.choice(chain.set_dicts)   # one dict in several operations
    elif chain.thread_key:
        d = {chain.thread_key: rng.randrange(3)}
        chain.set_dicts.append(d)
    else:
        d = {k: rng.randrange(3) for k in rng.sample(SET_KEYS, rng.randint(1, 2))}
        chain.set_dicts.append(d)
    return Call("set", (var, d), {}, Op("set", (var, d)))


def random_delete(rng, chain):
    names = tuple(rng.sample(VARS, rng.randint(0, 2)))
    kwargs = {"detach": True} if rng.random() < 0.2 else {}
    return Call("delete", names, kwargs, Op("delete", (names,)))


def random_inert(rng, chain):
    method, args, kwargs = rng.choice([
        ("where", ("n.p = 1",), {}),
        ("with_", tuple(rng.sample(VARS, rng.randint(0, 2))), {}),
        ("order_by", (rng.choice(VARS), "p"), {"ascending": rng.random() < 0.5}),
        ("limit", (rng.randrange(5),), {}),
        ("skip", (rng.randrange(5),), {}),
    ])
    return Call(method, args, kwargs, Op("noop"))


BUILDERS = [random_match, random_create, random_merge, random_set, random_delete, random_inert]
WEIGHTS = [30, 12, 14, 10, 7, 12]
THREAD_WEIGHTS = [40, 0, 15, 15, 0, 15]   # no create, no delete


def random_calls(rng, chain):
    """One builder call, or now and then an edge scan and an edge merge of its ends."""
    if rng.random() < 0.08:
        scan = random_match(rng, chain, shape="scan")
        start, end = scan.op.args[0][0] or "a", scan.op.args[2][0] or "b"
        var = rng.choice(VARS)
        merge = Call("merge", (), {"edge": var, "start": start, "end": end},
                     Op("merge_edge", (var, start, end)))
        return [scan, merge]
    weights = THREAD_WEIGHTS if chain.thread_key else WEIGHTS
    return [rng.choices(BUILDERS, weights)[0](rng, chain)]


# ---- the steps of a chain ----------------------------------------------------
# Each is a function, so that its temporaries (Tags among them) are gone after it.


def step_build(rng, chain, pool):
    """Builder calls chained on one of the live queries; the last result joins them."""
    entry = rng.choice(pool)
    for call in random_calls(rng, chain):
        result = getattr(entry.rq, call.method)(*call.args, **call.kwargs)
        assert type(result) is Query and result is not entry.rq
        entry = Entry(result, entry.mq.build(call.op))
    pool.append(entry)


def step_run(rng, world, pool, last):
    entry = last if last is not None and rng.random() < 0.4 else rng.choice(pool)
    how = rng.choice(["return_", "return_distinct", "return_count", "execute"])
    if how == "return_count":
        assert entry.rq.return_count() == entry.mq.count()
    elif how == "execute":
        result = entry.rq.execute()
        entry.mq.run()
        assert type(result) is Query and result is not entry.rq
        pool.append(Entry(result, entry.mq.copy()))
    else:
        names = [rng.choice(VARS + ["zz"]) for _ in range(rng.randint(0, 3))]
        world.check_rows(getattr(entry.rq, how)(*names), entry.mq.rows(names))
    world.check_graph()
    return entry


def step_change_set_dict(rng, chain):
    if chain.set_dicts:
        key = chain.thread_key or rng.choice(SET_KEYS)
        rng.choice(chain.set_dicts)[key] = rng.randrange(3)


def step_change_graph(rng, world):
    """User code changes the graph, the same way in both worlds."""
    g, mg = world.g, world.mg
    keys = list(g.nodes)
    r = rng.random()
    if r < 0.25 or not keys:
        world.add_node(rng)
        return
    key = rng.choice(keys)
    if r < 0.4:
        del g.nodes[key], mg.nodes[key]
    elif r < 0.6:
        k, v = rng.choice(SET_KEYS), rng.randrange(3)
        g.nodes[key].properties[k] = mg.nodes[key].props[k] = v
    elif r < 0.7:   # a new dict for a stored node; earlier copies keep the old one
        d = random_props(rng)
        g.nodes[key].properties = d
        mg.nodes[key].props = dict(d)
        world.pairing.pair(d, mg.nodes[key].props, "dict")
    elif r < 0.8:   # one Node object under a second key
        alias = f"k{next(world.fresh)}"
        g.nodes[alias], mg.nodes[alias] = g.nodes[key], mg.nodes[key]
    elif r < 0.92 or not g.edges:
        world.add_edge(rng)
    else:
        key = rng.choice(list(g.edges))
        del g.edges[key], mg.edges[key]


def shrink(rng, pool):
    while len(pool) > MAX_POOL:
        pool.pop(rng.randrange(len(pool) - 1))   # never the newest


def run_all(world, entries):
    """Runs every query in turn: each has kept its own queue and bindings."""
    for entry in entries:
        world.check_rows(entry.rq.return_(*VARS), entry.mq.rows(VARS))
        world.check_graph()


def check_tags(tags, entries):
    """Exactly the Tags queued in the live queries are alive."""
    held = {id(w) for entry in entries for op in entry.mq.ops for w in op.tags}
    alive = {id(w) for w in tags if w() is not None}
    assert alive == held


# ---- the random chains -------------------------------------------------------

SEEDS = list(range(40))


@pytest.mark.parametrize("seed", SEEDS)
def test_random_chains_agree_with_the_model(seed):
    rng = random.Random(seed)
    world = World(rng, nodes=rng.randint(0, 30), edges=rng.randint(0, 16))
    chain = Chain()
    pool = [Entry(world.g.query(), MQuery(world.mg)), Entry(Query(world.g), MQuery(world.mg))]
    last = None   # the query run last, often run again
    for _ in range(rng.randint(30, 80)):
        r = rng.random()
        if r < 0.55:
            step_build(rng, chain, pool)
        elif r < 0.75:
            last = step_run(rng, world, pool, last)
        elif r < 0.82:
            step_change_set_dict(rng, chain)
        elif r < 0.9:
            step_change_graph(rng, world)
        elif len(pool) > 1:
            pool.pop(rng.randrange(len(pool)))
        shrink(rng, pool)
        if all(entry is not last for entry in pool):
            last = None
        check_tags(chain.tags, pool)
    run_all(world, rng.sample(pool, len(pool)))
    del pool[:], last
    check_tags(chain.tags, [])


# ---- releasing queued operations ---------------------------------------------


@pytest.mark.parametrize("order", list(itertools.permutations(["base", "left", "ran", "right"])))
def test_each_query_keeps_exactly_its_own_operations(order):
    g = Graph()
    refs = {}

    def tagged(name, value):
        refs[name] = weakref.ref(value)
        return value

    queries = {"base": g.query().match(node="n", properties={"p": tagged("m0", Tag())})}
    # The receiver keeps what a builder appends; the copy goes on by itself.
    queries["left"] = queries["base"].where("w").match(node="m", properties={"p": tagged("m1", Tag())})
    queries["right"] = queries["base"].set("n", tagged("s2", WeakDict(p=1)))
    queries["ran"] = queries["right"].execute()
    queries["right"] = queries["right"].merge(edge="e", start="a", end="b", properties={"p": tagged("e3", Tag())})
    held = {"base": {"m0", "s2"}, "left": {"m0", "m1"}, "ran": {"m0", "s2"}, "right": {"m0", "s2", "e3"}}
    for name in order:
        assert {n for n, ref in refs.items() if ref() is not None} == set().union(*map(held.get, queries))
        del queries[name]
    assert all(ref() is None for ref in refs.values())


CHAIN = 100_000
CHECKPOINTS = 10
TAG_EVERY = 1000


def drop_and_check(queries, lengths, order, refs, errors):
    """Drops `queries` one by one in `order`; after each drop, the Tags of the
    first `n` operations are alive, n being the longest queue left."""
    try:
        for i in order:
            del queries[i]
            longest = max((lengths[j] for j in queries), default=0)
            alive = [k for k, ref in refs.items() if ref() is not None]
            assert alive == [k for k in refs if k < longest]
    except BaseException:
        errors.append(traceback.format_exc())


@pytest.mark.parametrize("order", ["oldest first", "newest first", "shuffled"])
@pytest.mark.parametrize("where", [
    "main thread",
    pytest.param("thread with a small stack", marks=pytest.mark.no_leak_check("starts a thread")),
])
def test_long_shared_queue_is_released_in_any_order(order, where):
    g = Graph()
    g.nodes[NODE_UID["A"]] = Node(TYPES["A"], {"p": 1})
    refs = {}
    queries, lengths = {}, {}
    q = g.query()
    for i in range(CHAIN):
        if i % TAG_EVERY == 0:
            tag = Tag()
            refs[i] = weakref.ref(tag)
            q = q.match(node="n", properties={"p": tag})
            del tag
        else:
            q = q.where("x")
        if (i + 1) % (CHAIN // CHECKPOINTS) == 0 and i + 1 < CHAIN:
            # A builder without a deciding argument appends nothing: a copy of this length.
            queries[len(queries)] = q.match()
            lengths[len(lengths)] = i + 1
    assert q.return_("n") == [] and q.return_count() == 0
    queries[len(queries)] = q
    lengths[len(lengths)] = CHAIN
    del q
    ids = list(queries)
    if order == "newest first":
        ids.reverse()
    elif order == "shuffled":
        random.Random(CHAIN).shuffle(ids)
    errors = []
    if where == "main thread":
        drop_and_check(queries, lengths, ids, refs, errors)
    else:
        # Freeing a long queue by recursion would overflow this stack.
        old = threading.stack_size(1 << 20)
        try:
            worker = threading.Thread(target=drop_and_check, args=(queries, lengths, ids, refs, errors))
            worker.start()
        finally:
            threading.stack_size(old)
        worker.join()
    assert errors == []
    assert all(ref() is None for ref in refs.values())


# ---- threads -----------------------------------------------------------------

THREADS = 4
ROUNDS = 150
JOIN_LIMIT = 60.0


@pytest.fixture
def fast_switching():
    old = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(old)


def thread_chain(seed, world, base, chain, errors):
    """Extends and runs copies of `base`, comparing each run with the model. The
    chain writes only its own property key into node dicts, so that the other
    threads' runs stay what their models say."""
    try:
        rng = random.Random(seed)
        pool = [base]
        del base
        for _ in range(ROUNDS):
            r = rng.random()
            if r < 0.5:
                step_build(rng, chain, pool)
            elif r < 0.8:
                step_run(rng, world, pool, None)
            elif r < 0.9:
                step_change_set_dict(rng, chain)
            elif len(pool) > 1:
                pool.pop(rng.randrange(len(pool)))
            shrink(rng, pool)
    except BaseException:
        errors.append(traceback.format_exc())


@pytest.mark.no_leak_check("threads keep interpreter state alive on their own schedule")
def test_threads_extend_and_run_copies_of_one_prefix(fast_switching):
    rng = random.Random(20260101)
    world = World(rng, nodes=20, edges=8)
    prefix_chain = Chain(thread_key="prefix", yielding=True)
    pool = [Entry(world.g.query(), MQuery(world.mg))]
    for _ in range(12):
        step_build(rng, prefix_chain, pool)
    prefix = pool[-1]
    del pool
    # The copies share the prefix's queue and, once it has run, its binding lists.
    prefix.rq.execute()
    prefix.mq.run()
    world.check_graph()
    world.contents = KEYS     # each thread adds a key of its own to node dicts
    world.pairing.frozen = True   # the threads' runs meet no new dict or node
    bases = [Entry(prefix.rq.match(), prefix.mq.copy()) for _ in range(THREADS)]
    chains = [Chain(thread_key=f"t{i}", yielding=True) for i in range(THREADS)]
    errors = []
    workers = [threading.Thread(target=thread_chain, args=(i, world, bases[i], chains[i], errors))
               for i in range(THREADS)]
    for w in workers:
        w.start()
    for w in workers:
        w.join(JOIN_LIMIT)
    assert not any(w.is_alive() for w in workers)
    assert errors == []
    world.contents = None
    world.check_graph()
    tags = prefix_chain.tags + [t for c in chains for t in c.tags]
    # A builder called on a base copy appends to that copy, which is still held here.
    check_tags(tags, [prefix] + bases)
    run_all(world, [prefix] + bases)
    del prefix, bases
    check_tags(tags, [])
