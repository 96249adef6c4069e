"""Term: construction, application under the typing rule, uids, forms, equality."""

import hashlib
import struct

import pytest

from test_types import INTERRUPT_DEPTH, EqualToAll, FailingEq, assert_interruptible, siphash13, tower
from velmora import Application, Term, Variable

A, B, C = Variable("A"), Variable("B"), Variable("C")


@pytest.fixture
def f():
    return Term("f", Application(A, B))


@pytest.fixture
def x():
    return Term("x", A)


def test_application(f, x):
    fx = f(x)
    assert str(fx) == "(f x):B"
    assert repr(fx) == 'Term("(f x)", B)'
    assert repr(f(other=x)) == repr(fx)
    # The argument's type is compared structurally.
    assert str(f(Term("y", Variable("A")))) == "(f y):B"


def test_nested_application():
    g = Term("g", Application(Application(A, B), C))
    f = Term("f", Application(A, B))
    assert str(g(f)) == "(g f):C"
    h = Term("f", Application(A, Application(B, C)))
    assert str(h(Term("x", A))(Term("y", B))) == "((f x) y):C"


@pytest.mark.parametrize("callee, argument, message", [
    (Term("g", Application(Application(A, B), C)), Term("x", A),
     "Type mismatch: expected (A -> B), got A (in function application)"),
    (Term("f", Application(A, B)), Term("f", Application(A, B)),
     "Type mismatch: expected A, got (A -> B) (in function application)"),
    (Term("f", Application(A, B)), Term("y", C), "Type mismatch: expected A, got C (in function application)"),
    (Term("x", A), Term("f", Application(A, B)),
     "Type mismatch: expected application type (A -> B), got A (in term application)"),
    (Term("p", Variable("Person")), Term("x", A),
     "Type mismatch: expected application type (A -> B), got Person (in term application)"),
])
def test_type_mismatch(callee, argument, message):
    with pytest.raises(TypeError) as e:
        callee(argument)
    assert e.value.args == (message,)


@pytest.mark.parametrize("call, message", [
    (lambda f: f(5), "argument 'other': 'int' object cannot be cast as 'Term'"),
    (lambda f: f(), "Term.__call__() missing 1 required positional argument: 'other'"),
    (lambda f: f(1, 2), "Term.__call__() takes 1 positional arguments but 2 were given"),
    (lambda f: f(othr=1), "Term.__call__() got an unexpected keyword argument 'othr'"),
    # The argument is converted before the callee's type is looked at.
    (lambda f: Term("x", A)(5), "argument 'other': 'int' object cannot be cast as 'Term'"),
])
def test_call_argument_errors(f, call, message):
    with pytest.raises(TypeError) as e:
        call(f)
    assert str(e.value) == message


@pytest.mark.parametrize("args, message", [
    ((5, A), "argument 'name': 'int' object cannot be cast as 'str'"),
    (("x", 5), "Expected Variable or Application"),
    ((5, 5), "argument 'name': 'int' object cannot be cast as 'str'"),
    (("x",), "Term.__new__() missing 1 required positional argument: 'type'"),
])
def test_constructor_errors(args, message):
    with pytest.raises(TypeError) as e:
        Term(*args)
    assert str(e.value) == message


def test_empty_name():
    assert str(Term("", A)) == ":A"


def test_uid_and_hash():
    t = Term("x", A)
    assert t.uid() == hashlib.sha256(("term:x:" + A.uid()).encode()).hexdigest()
    assert t.uid() == Term("x", Variable("A")).uid()
    assert t.uid() != Term("y", A).uid() != Term("x", B).uid()
    assert hash(t) == hash(Term("x", Variable("A")))


@pytest.mark.parametrize("left, right, equal", [
    (Term("x", A), Term("x", Variable("A")), True),
    (Term("x", A), Term("y", A), False),
    (Term("x", A), Term("x", B), False),
    (Term("x", A), "x", False),
])
def test_equality(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is (not equal)


def type_stream(t):
    if isinstance(t, Variable):
        return struct.pack("<Q", 0) + t.name.encode() + b"\xff" + bytes(8)
    return struct.pack("<Q", 1) + type_stream(t.left) + type_stream(t.right) + bytes(8)


@pytest.mark.parametrize("name, ty", [
    ("x", A),
    ("", A),
    ("fÄ" * 5, Application(A, B)),
    ("g", Application(Application(A, B), Application(C, Variable("")))),
])
def test_hash_stream(name, ty):
    # name, 0xFF, then the type's kind word and value stream.
    assert hash(Term(name, ty)) == siphash13(name.encode() + b"\xff" + type_stream(ty))


def test_not_equal_goes_through_equal():
    t = Term("x", A)
    assert (t != EqualToAll()) is False
    with pytest.raises(ZeroDivisionError):
        t != FailingEq()
    assert t.__eq__(A) is NotImplemented
    assert t.__lt__(t) is NotImplemented


def test_ordering_unsupported():
    with pytest.raises(TypeError):
        Term("x", A) < Term("y", A)


def test_rename(f):
    t = Term("t", A)
    g = Term("g", Application(A, B))
    applied = g(t)
    old_uid = t.uid()
    t.name = "z"
    assert str(t) == "z:A" and t.uid() != old_uid
    assert str(applied) == "(g t):B"
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del t.name
    with pytest.raises(TypeError, match="^argument 'name': 'int' object cannot be cast as 'str'$"):
        t.name = 5
    assert t.name == "z"


def test_type_getter_returns_new_objects():
    t = Term("x", A)
    assert t.type is not t.type
    assert t.type == t.type
    t.type.name = "Q"
    assert str(t) == "x:A"


def test_renaming_the_type_object_does_not_reach_the_term():
    v = Variable("A")
    t = Term("x", v)
    v.name = "Q"
    assert str(t) == "x:A"


def test_signatures():
    assert Term.__text_signature__ == "(name, type)"
    assert Term.uid.__text_signature__ == "($self)"
    assert Term.name.__doc__ == ""
    assert "Variable or an Application" in Term.type.__doc__


@pytest.mark.parametrize("left_deep", [True, False], ids=["left-deep", "right-deep"])
def test_million_deep_types(left_deep):
    def chain():
        t = A
        for _ in range(1_000_000):
            t = Application(t, A) if left_deep else Application(A, t)
        return t

    deep, again = chain(), chain()
    t = Term("t", deep)
    assert t == Term("t", again) and hash(t) == hash(Term("t", again))
    assert t.uid() == Term("t", again).uid()
    assert str(t) == "t:" + str(deep)
    assert t.type == deep
    # Applying a term whose input type is deep compares it in full.
    f = Term("f", Application(deep, B))
    assert str(f(Term("x", again))) == "(f x):B"
    with pytest.raises(TypeError, match=r"^Type mismatch: expected \("):
        f(Term("y", Application(A, deep)))
    del deep, again, t, f


# --- terms of types with shared subtrees -------------------------------------


def test_towers_built_apart_compare_and_apply():
    # 2^60 paths through 61 nodes on each side, no node shared between them.
    assert Term("t", tower(60)) == Term("t", tower(60))
    assert Term("t", tower(60)) != Term("t", tower(60, leaf="B"))
    f = Term("f", Application(tower(60), B))
    fx = f(Term("x", tower(60)))
    assert str(fx) == "(f x):B"
    with pytest.raises(TypeError, match=r"^Type mismatch: expected \(A -> A\), got \(A -> B\) "):
        Term("g", Application(tower(1), B))(Term("y", tower(1, right_leaf_b_at=1)))


@pytest.mark.parametrize("builtin, call", [
    (hash, lambda t: hash(t)),
    (repr, lambda t: repr(t)),
    (format, lambda t: format(t, "")),  # the str slot
], ids=["hash", "repr", "str"])
def test_long_walks_stop_at_an_interrupt(builtin, call):
    t = Term("t", tower(INTERRUPT_DEPTH))
    assert_interruptible(lambda: call(t), builtin)
    # No hold is left behind: the setter's exclusive hold is granted.
    t.name = "u"
    assert t == Term("u", tower(INTERRUPT_DEPTH))
