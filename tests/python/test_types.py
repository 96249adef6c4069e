"""Variable and Application: values, uids, string forms, equality and hashing."""

import hashlib
import signal
import struct
import sys

import pytest

from velmora import Application, Variable

A, B, C = Variable("A"), Variable("B"), Variable("C")


def sha(text):
    return hashlib.sha256(text.encode()).hexdigest()


# --- SipHash-1-3 with a zero key, written out independently in Python --------

M64 = (1 << 64) - 1


def _rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & M64


def siphash13(data: bytes) -> int:
    v0, v1, v2, v3 = 0x736F6D6570736575, 0x646F72616E646F6D, 0x6C7967656E657261, 0x7465646279746573

    def rnd():
        nonlocal v0, v1, v2, v3
        v0 = (v0 + v1) & M64; v1 = _rotl(v1, 13) ^ v0; v0 = _rotl(v0, 32)
        v2 = (v2 + v3) & M64; v3 = _rotl(v3, 16) ^ v2
        v0 = (v0 + v3) & M64; v3 = _rotl(v3, 21) ^ v0
        v2 = (v2 + v1) & M64; v1 = _rotl(v1, 17) ^ v2; v2 = _rotl(v2, 32)

    tail = len(data) % 8
    for i in range(0, len(data) - tail, 8):
        m = struct.unpack_from("<Q", data, i)[0]
        v3 ^= m; rnd(); v0 ^= m
    b = (len(data) & 0xFF) << 56
    for i, byte in enumerate(data[len(data) - tail:]):
        b |= byte << (8 * i)
    v3 ^= b; rnd(); v0 ^= b
    v2 ^= 0xFF
    rnd(); rnd(); rnd()
    h = v0 ^ v1 ^ v2 ^ v3
    h = h - (1 << 64) if h >= 1 << 63 else h
    return -2 if h == -1 else h


Z8 = bytes(8)


def var_stream(name):
    return Z8 + name.encode() + b"\xff" + Z8


@pytest.mark.parametrize("obj, stream", [
    (Variable("A"), b"A\xff"),
    (Variable(""), b"\xff"),
    (Variable("Ä"), "Ä".encode() + b"\xff"),
    (Application(A, B), var_stream("A") + var_stream("B")),
    (Application(Application(A, B), C),
     struct.pack("<Q", 1) + var_stream("A") + var_stream("B") + Z8 + var_stream("C")),
])
def test_hash_streams(obj, stream):
    assert hash(obj) == siphash13(stream)


def test_uids():
    assert A.uid() == sha("var:A")
    assert Application(A, B).uid() == sha("app:" + A.uid() + ":" + B.uid())
    assert Variable("A").uid() == A.uid()
    v = Variable("A")
    v.name = "Q"
    assert v.uid() == sha("var:Q")


@pytest.mark.parametrize("obj, text, rep", [
    (Variable("A"), "A", 'Variable("A")'),
    (Variable(""), "", 'Variable("")'),
    (Variable('say "hi"'), 'say "hi"', 'Variable("say "hi"")'),
    (Application(Variable(""), Variable("")), "( -> )", "Application(, )"),
    (Application(Application(A, B), C), "((A -> B) -> C)", "Application((A -> B), C)"),
    (Application(A, Application(B, C)), "(A -> (B -> C))", "Application(A, (B -> C))"),
])
def test_string_forms(obj, text, rep):
    assert str(obj) == text
    assert repr(obj) == rep


@pytest.mark.parametrize("left, right, equal", [
    (Variable("A"), Variable("A"), True),
    (Variable("A"), Variable("B"), False),
    (Application(A, B), Application(Variable("A"), Variable("B")), True),
    (Application(A, B), Application(A, C), False),
    (Variable("A"), Application(A, A), False),
    (Variable("A"), "A", False),
    (Application(A, B), None, False),
])
def test_equality(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is (not equal)
    if equal:
        assert hash(left) == hash(right)


@pytest.mark.parametrize("length", [1, 6, 7, 8, 9, 15, 16, 17, 64])
def test_hash_streams_of_long_names(length):
    name = ("xÄy" * length)[:length]
    assert hash(Variable(name)) == siphash13(name.encode() + b"\xff")
    app = Application(Variable(name), Application(A, Variable(name)))
    inner = struct.pack("<Q", 1) + var_stream("A") + var_stream(name) + Z8
    assert hash(app) == siphash13(var_stream(name) + inner)


class EqualToAll:
    """Answers == with True; its != is never asked by the module's classes."""

    def __eq__(self, other):
        return True

    def __ne__(self, other):
        raise AssertionError("__ne__ must not be called")

    __hash__ = object.__hash__


class FailingEq:
    def __eq__(self, other):
        raise ZeroDivisionError("eq")

    __hash__ = object.__hash__


class Untruthy:
    def __bool__(self):
        raise ZeroDivisionError("bool")


class EqGivesUntruthy:
    def __eq__(self, other):
        return Untruthy()

    __hash__ = object.__hash__


@pytest.mark.parametrize("obj", [Variable("A"), Application(A, B)], ids=["Variable", "Application"])
def test_not_equal_goes_through_equal(obj):
    # != is the negation of the interpreter's ==, with the reflected __eq__.
    assert (obj != EqualToAll()) is False
    assert (obj == EqualToAll()) is True
    with pytest.raises(ZeroDivisionError, match="^eq$"):
        obj != FailingEq()
    with pytest.raises(ZeroDivisionError, match="^bool$"):
        obj != EqGivesUntruthy()
    assert obj.__eq__(5) is NotImplemented
    assert obj.__eq__(Variable("A") if isinstance(obj, Application) else Application(A, A)) is NotImplemented
    assert obj.__ne__(5) is True
    for name in ("__lt__", "__le__", "__gt__", "__ge__"):
        assert getattr(obj, name)(obj) is NotImplemented


@pytest.mark.parametrize("op", ["<", "<=", ">", ">="])
def test_orderings_are_unsupported(op):
    with pytest.raises(TypeError):
        eval(f"a {op} b", {"a": Variable("A"), "b": Variable("B")})


def test_getters_return_new_objects():
    a = Application(A, B)
    assert a.left is not a.left
    assert a.left == a.left
    a.left.name = "Z"
    assert str(a) == "(A -> B)"


def test_values_are_copied_in():
    v = Variable("A")
    a = Application(v, v)
    v.name = "Z"
    assert str(a) == "(A -> A)"


def test_renamed_dictionary_key_is_lost():
    v = Variable("A")
    d = {v: 1}
    old_hash = hash(v)
    v.name = "B"
    assert hash(v) != old_hash
    # Neither the old name (hash matches, equality fails) nor the new one
    # (hash differs from the stored one) finds the entry.
    assert Variable("A") not in d
    assert Variable("B") not in d


@pytest.mark.parametrize("args, message", [
    ((), "Variable.__new__() missing 1 required positional argument: 'name'"),
    ((5,), "argument 'name': 'int' object cannot be cast as 'str'"),
    ((None,), "argument 'name': 'NoneType' object cannot be cast as 'str'"),
    (("A", "B"), "Variable.__new__() takes 1 positional arguments but 2 were given"),
])
def test_variable_constructor_errors(args, message):
    with pytest.raises(TypeError) as e:
        Variable(*args)
    assert str(e.value) == message


@pytest.mark.parametrize("args, message", [
    ((A, "B"), "Expected Variable or Application"),
    (("A", 5), "Expected Variable or Application"),
    ((None, A), "Expected Variable or Application"),
    ((A,), "Application.__new__() missing 1 required positional argument: 'right'"),
    ((), "Application.__new__() missing 2 required positional arguments: 'left' and 'right'"),
])
def test_application_constructor_errors(args, message):
    with pytest.raises(TypeError) as e:
        Application(*args)
    assert str(e.value) == message


def test_keyword_construction():
    assert str(Application(right=B, left=A)) == "(A -> B)"
    assert Variable(name="A") == A


def test_name_setter():
    v = Variable("A")
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del v.name
    with pytest.raises(TypeError, match=r"^argument 'name': 'int' object cannot be cast as 'str'$"):
        v.name = 3
    assert v.name == "A"
    v.name = "B"
    assert v.name == "B" and str(v) == "B"


def test_uid_takes_no_arguments():
    with pytest.raises(TypeError):
        Variable("A").uid(1)


def test_docstrings():
    assert Variable.uid.__doc__ and Application.uid.__text_signature__ == "($self)"
    assert Variable.name.__doc__ == ""
    assert Application.left.__doc__ and "--" not in Application.left.__doc__


def test_million_deep_nesting():
    t = A
    for _ in range(1_000_000):
        t = Application(t, A)
    s = str(t)
    assert len(s) == 1_000_000 * 7 + 1
    assert len(t.uid()) == 64
    assert t == t and hash(t) == hash(t)
    u = A
    for _ in range(1_000_000):
        u = Application(A, u)
    assert t != u
    assert repr(u).startswith("Application(A, (A -> (A")
    del t, u


def _chain(n, left_deep, leaf="A"):
    t = Variable(leaf)
    for _ in range(n):
        t = Application(t, A) if left_deep else Application(A, t)
    return t


@pytest.mark.parametrize("left_deep", [True, False], ids=["left-deep", "right-deep"])
def test_million_deep_separate_copies(left_deep):
    # Two trees built apart share no node: equality walks them in full.
    t, u = _chain(1_000_000, left_deep), _chain(1_000_000, left_deep)
    assert t == u and not (t != u)
    assert hash(t) == hash(u)
    assert t.uid() == u.uid()
    assert str(t) == str(u) and repr(t) == repr(u)
    assert t != _chain(1_000_000, left_deep, leaf="Z")
    side = t.left if left_deep else t.right
    assert side == (u.left if left_deep else u.right)
    del t, u, side


# --- types with shared subtrees ----------------------------------------------


def tower(depth, leaf="A", right_leaf_b_at=None):
    """t(0) = Variable(leaf), t(k) = Application(t(k-1), t(k-1)): one node per
    level, 2^depth paths. At level `right_leaf_b_at` the right child is a
    tower of leaf "B" instead."""
    t = Variable(leaf)
    for level in range(1, depth + 1):
        t = Application(t, tower(level - 1, "B") if level == right_leaf_b_at else t)
    return t


def crossed_tower(depth):
    """The tree of tower(depth) from two chains that cross at every level."""
    u, v = Variable("A"), Variable("A")
    for _ in range(depth):
        u, v = Application(u, v), Application(v, u)
    return u


# Each case builds both sides apart: no node is shared between them, so
# equality has to walk both, and a walk along every path would never end.
@pytest.mark.parametrize("left, right, equal", [
    (lambda: tower(60), lambda: tower(60), True),
    (lambda: tower(60), lambda: crossed_tower(60), True),
    (lambda: tower(60), lambda: tower(60, leaf="B"), False),
    (lambda: tower(60), lambda: tower(59), False),
    (lambda: tower(60), lambda: tower(60, right_leaf_b_at=59), False),
    (lambda: tower(60), lambda: tower(60, right_leaf_b_at=1), False),
    (lambda: Application(tower(60), A), lambda: Application(tower(60), B), False),
], ids=["equal", "shared-otherwise", "leaves", "depths", "right-side-high", "right-side-low", "outer-right"])
def test_equality_of_towers_built_apart(left, right, equal):
    a, b = left(), right()
    assert (a == b) is equal and (b == a) is equal
    assert (a != b) is (not equal)


# --- interrupting long walks -------------------------------------------------

# Deep enough that every walk along all paths spans many polls, shallow
# enough that a walk which did not poll would still end, in a fraction of a
# second, and fail the test instead of hanging it.
INTERRUPT_DEPTH = 22


def end_of_interrupted_call(call, builtin):
    """Runs call(), which calls `builtin` (a built-in function) once, with a
    signal due a millisecond after the start whose handler raises
    KeyboardInterrupt as Ctrl-C does. Returns how that call of `builtin`
    ended: "c_exception" when the interrupt ended it, "c_return" when it ran
    to its end with the signal pending, None when the signal came first."""
    ends = []
    armed = True

    def profile(frame, event, arg):
        if arg is builtin and event in ("c_return", "c_exception"):
            ends.append(event)

    def on_alarm(signum, frame):
        if armed:
            raise KeyboardInterrupt

    previous_handler = signal.signal(signal.SIGALRM, on_alarm)
    previous_profile = sys.getprofile()
    try:
        sys.setprofile(profile)
        try:
            signal.setitimer(signal.ITIMER_REAL, 0.001)
            call()
        except KeyboardInterrupt:
            pass
        finally:
            armed = False  # a signal still on its way raises nothing now
            sys.setprofile(previous_profile)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous_handler)
    return ends[0] if ends else None


def assert_interruptible(call, builtin):
    for _ in range(5):
        end = end_of_interrupted_call(call, builtin)
        if end is not None:
            break
    assert end == "c_exception"


@pytest.mark.parametrize("builtin, call", [
    (hash, lambda t: hash(t)),
    (repr, lambda t: repr(t)),
    (format, lambda t: format(t, "")),  # the str slot
], ids=["hash", "repr", "str"])
def test_long_walks_stop_at_an_interrupt(builtin, call):
    t = tower(INTERRUPT_DEPTH)
    assert_interruptible(lambda: call(t), builtin)
    assert t == tower(INTERRUPT_DEPTH)
