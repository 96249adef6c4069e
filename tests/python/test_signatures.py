"""The text signature of every callable agrees with how its arguments are
matched: each parameter it names is accepted by that name, no other keyword
is, the positional count and the required parameters are the ones it shows."""

import inspect

import pytest

import velmora
from velmora import Application, Edge, EdgePattern, Graph, Node, NodePattern, PathPattern, Query, Term, TypeSchema, Variable

A = Variable("A")
INSTANCES = {
    "Variable": lambda: Variable("A"),
    "Application": lambda: Application(A, A),
    "Term": lambda: Term("t", A),
    "Node": lambda: Node(A),
    "Edge": lambda: Edge(Term("f", Application(A, A)), Node(A), Node(A)),
    "Graph": Graph,
    "TypeSchema": lambda: TypeSchema("$*$"),
    "NodePattern": NodePattern,
    "EdgePattern": EdgePattern,
    "PathPattern": PathPattern,
    "Query": lambda: Query(Graph()),
}


class Unconvertible:
    """No conversion of the module accepts it."""


def callables():
    for name in velmora.__all__:
        cls = getattr(velmora, name)
        yield f"{name}.__new__", name, None
        for attr in vars(cls):
            member = getattr(cls, attr)
            if not attr.startswith("__") and callable(member) and getattr(member, "__text_signature__", None):
                yield f"{name}.{attr}", name, attr


CALLABLES = list(callables())


def target(cls_name, attr):
    cls = getattr(velmora, cls_name)
    if attr is None:
        return cls, inspect.signature(cls)
    member = getattr(INSTANCES[cls_name](), attr)
    return member, inspect.signature(member)


def test_every_class_and_method_is_checked():
    assert len({c for _, c, _ in CALLABLES}) == 11
    assert ("Query.match", "Query", "match") in CALLABLES


@pytest.mark.parametrize("full,cls_name,attr", CALLABLES, ids=[c[0] for c in CALLABLES])
def test_signature_matches_the_parser(full, cls_name, attr):
    func, sig = target(cls_name, attr)
    params = list(sig.parameters.values())
    named = [p for p in params if p.kind in (p.POSITIONAL_OR_KEYWORD, p.KEYWORD_ONLY)]
    positional = [p for p in params if p.kind == p.POSITIONAL_OR_KEYWORD]
    star = any(p.kind == p.VAR_POSITIONAL for p in params)
    required = [p.name for p in positional if p.default is p.empty]

    # Each named parameter is known by that name.
    for p in named:
        try:
            func(**{p.name: Unconvertible()})
        except TypeError as e:
            assert "unexpected keyword argument" not in str(e), (full, p.name, e)
        except Exception:
            pass

    # No other keyword is.
    with pytest.raises(TypeError) as e:
        func(no_such_parameter=1)
    if named or star:
        assert str(e.value) == f"{full}() got an unexpected keyword argument 'no_such_parameter'"
    else:
        assert "no_such_parameter" in str(e.value) or "keyword arguments" in str(e.value)

    # One positional argument more than it shows is refused.
    if not star:
        with pytest.raises(TypeError) as e:
            func(*[Unconvertible()] * (len(positional) + 1))
        assert "positional argument" in str(e.value) or "takes no arguments" in str(e.value), e.value
        if named:
            assert f"but {len(positional) + 1} w" in str(e.value), e.value

    # The parameters without a default are the required ones.
    if required:
        with pytest.raises(TypeError) as e:
            func()
        message = str(e.value)
        assert f"missing {len(required)} required positional argument" in message, message
        for name in required:
            assert f"'{name}'" in message
