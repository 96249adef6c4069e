"""Argument matching for every callable that takes parameters, in both calling
forms (argument tuple and dictionary for constructors and the call slot,
argument vector and keyword names for methods).

Each callable is described below by its parameters; the expected messages are
built from the matching rules and compared with what the module raises."""

import pytest

from velmora import (Application, Edge, EdgePattern, Graph, Node, NodePattern, PathPattern, Query, Term,
                     TypeSchema, Variable)

A = Variable("A")
F = Term("f", Application(A, A))


def query():
    return Graph().query()


# (full name, callable factory, positional parameters, required count, keyword-only, star)
DESCRIPTIONS = [
    ("Variable.__new__()", lambda: Variable, ["name"], 1, [], None),
    ("Application.__new__()", lambda: Application, ["left", "right"], 2, [], None),
    ("Term.__new__()", lambda: Term, ["name", "type"], 2, [], None),
    ("Term.__call__()", lambda: F, ["other"], 1, [], None),
    ("TypeSchema.__new__()", lambda: TypeSchema, ["pattern"], 1, [], None),
    ("TypeSchema.matches()", lambda: TypeSchema("A").matches, ["type"], 1, [], None),
    ("TypeSchema.capture()", lambda: TypeSchema("A").capture, ["type"], 1, [], None),
    ("Node.__new__()", lambda: Node, ["type", "properties"], 1, [], None),
    ("Edge.__new__()", lambda: Edge, ["term", "start", "end", "properties"], 3, [], None),
    ("Graph.__new__()", lambda: Graph, [], 0, [], None),
    ("NodePattern.__new__()", lambda: NodePattern, ["variable", "type", "type_schema", "properties"], 0, [], None),
    ("EdgePattern.__new__()", lambda: EdgePattern,
     ["variable", "term", "term_type_schema", "properties", "direction"], 0, [], None),
    ("PathPattern.__new__()", lambda: PathPattern, ["pattern"], 0, [], None),
    ("PathPattern.add_node()", lambda: PathPattern().add_node, ["pattern"], 1, [], None),
    ("PathPattern.add_edge()", lambda: PathPattern().add_edge, ["pattern"], 1, [], None),
    ("PathPattern.parse()", lambda: PathPattern.parse, ["pattern"], 1, [], None),
    ("Query.__new__()", lambda: Query, ["graph"], 1, [], None),
    ("Query.match()", lambda: query().match, ["pattern"], 0,
     ["node", "edge", "start", "end", "type", "type_schema", "term", "term_type_schema", "properties"], None),
    ("Query.where()", lambda: query().where, ["condition"], 1, [], None),
    ("Query.return_()", lambda: query().return_, [], 0, [], "variables"),
    ("Query.return_distinct()", lambda: query().return_distinct, [], 0, [], "variables"),
    ("Query.create()", lambda: query().create, ["pattern"], 0,
     ["node", "edge", "type", "term", "start", "end", "properties"], None),
    ("Query.set()", lambda: query().set, ["variable", "properties"], 2, [], None),
    ("Query.delete()", lambda: query().delete, [], 0, ["detach"], "variables"),
    ("Query.merge()", lambda: query().merge, ["pattern"], 0,
     ["node", "edge", "type", "type_schema", "term", "term_type_schema", "start", "end", "properties"], None),
    ("Query.with_()", lambda: query().with_, [], 0, [], "variables"),
    ("Query.order_by()", lambda: query().order_by, ["variable", "key", "ascending"], 2, [], None),
    ("Query.limit()", lambda: query().limit, ["count"], 1, [], None),
    ("Query.skip()", lambda: query().skip, ["count"], 1, [], None),
]


def too_many(full, positional, required, given):
    verb = "was" if given == 1 else "were"
    if required == len(positional):
        return f"{full} takes {len(positional)} positional arguments but {given} {verb} given"
    return f"{full} takes from {required} to {len(positional)} positional arguments but {given} {verb} given"


def quoted_list(names):
    quoted = [f"'{n}'" for n in names]
    if len(quoted) == 1:
        return quoted[0]
    if len(quoted) == 2:
        return f"{quoted[0]} and {quoted[1]}"
    return ", ".join(quoted[:-1]) + ", and " + quoted[-1]


def missing(full, names):
    noun = "argument" if len(names) == 1 else "arguments"
    return f"{full} missing {len(names)} required positional {noun}: {quoted_list(names)}"


def cases():
    """(id, full name, factory, args, kwargs, expected message)."""
    out = []
    for full, factory, positional, required, keyword_only, star in DESCRIPTIONS:
        def add(label, args, kwargs, message):
            out.append(pytest.param(factory, args, kwargs, message, id=f"{full}-{label}"))

        if star is None:
            # One and two surplus arguments: the verb follows the count given.
            for extra in (1, 2):
                given = len(positional) + extra
                add(f"too-many-{extra}", (0,) * given, {}, too_many(full, positional, required, given))
            # Too many positional arguments win over every keyword error.
            add("too-many-before-keywords", (0,) * (len(positional) + 1), {"zz": 1},
                too_many(full, positional, required, len(positional) + 1))
        else:
            # Surplus positional arguments go to the star parameter, which is
            # no keyword.
            add("star-is-no-keyword", (), {star: 1}, f"{full} got an unexpected keyword argument '{star}'")
        # An unknown keyword is reported before any missing argument, and the
        # first one passed is the one reported.
        add("unexpected", (), {"zz": 1, "aa": 2}, f"{full} got an unexpected keyword argument 'zz'")
        for name in positional + keyword_only:
            # Exact comparison: a name in another case is unknown.
            add(f"case-{name}", (), {name.upper(): 1}, f"{full} got an unexpected keyword argument '{name.upper()}'")
        for i, name in enumerate(positional):
            # A positional parameter given by position and again by keyword.
            add(f"twice-{name}", (0,) * (i + 1), {name: 0}, f"{full} got multiple values for argument '{name}'")
        if positional:
            # A keyword error comes before a later missing argument, in the
            # order the keywords were passed.
            first = positional[0]
            add("twice-before-unexpected", (0,), {first: 0, "zz": 1},
                f"{full} got multiple values for argument '{first}'")
            add("unexpected-before-twice", (0,), {"zz": 1, first: 0},
                f"{full} got an unexpected keyword argument 'zz'")
        if required:
            add("none-given", (), {}, missing(full, positional[:required]))
            for k in range(required):
                # The first k required given by position, the last one by
                # keyword: the empty ones in between are listed.
                given_kw = {positional[required - 1]: 0} if k < required - 1 else {}
                names = [n for n in positional[k:required] if n not in given_kw]
                add(f"missing-after-{k}", (0,) * k, given_kw, missing(full, names))
    return out


@pytest.mark.parametrize("factory, args, kwargs, message", cases())
def test_argument_matching(factory, args, kwargs, message):
    target = factory()
    with pytest.raises(TypeError) as e:
        target(*args, **kwargs)
    assert type(e.value) is TypeError
    assert str(e.value) == message
    assert e.value.__cause__ is None


@pytest.mark.parametrize("factory, args, kwargs, message",
                         [c for c in cases() if "__new__" in c.id])
def test_constructors_called_through_new(factory, args, kwargs, message):
    # cls.__new__(cls, ...) parses the same way as cls(...).
    cls = factory()
    with pytest.raises(TypeError) as e:
        cls.__new__(cls, *args, **kwargs)
    assert str(e.value) == message


def test_keyword_names_of_a_str_subclass_are_matched():
    class Key(str):
        pass

    assert Variable(**{Key("name"): "A"}) == A


TUPLE_FORM = [pytest.param(factory, id=full) for full, factory, *_ in DESCRIPTIONS
              if "__new__" in full or "__call__" in full]


@pytest.mark.parametrize("factory", TUPLE_FORM)
@pytest.mark.parametrize("key, shown", [(1, "1"), ((1, "a"), "(1, 'a')"), (None, "None")])
def test_keyword_that_is_not_a_str(factory, key, shown):
    # A keyword dictionary reaches constructors and the call slot without the
    # interpreter checking its keys: such a key names no parameter.
    target = factory()
    full = next(d[0] for d in DESCRIPTIONS if d[1] is factory)
    with pytest.raises(TypeError) as e:
        target(**{key: 1})
    assert str(e.value) == f"{full} got an unexpected keyword argument '{shown}'"


def test_keyword_whose_str_form_fails():
    class Key:
        def __str__(self):
            raise KeyError("no text")

    with pytest.raises(KeyError, match="no text"):
        Variable(**{Key(): 1})
