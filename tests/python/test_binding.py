"""The call boundary: argument matching and its messages, in both calling forms."""

import pytest

from velmora import Application, Term, Variable

A = Variable("A")


@pytest.mark.parametrize("call, message", [
    # too many positional arguments
    (lambda: Variable("A", "B"), "Variable.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: Application(A, A, A), "Application.__new__() takes 2 positional arguments but 3 were given"),
    # a parameter given twice
    (lambda: Variable("A", name="B"), "Variable.__new__() got multiple values for argument 'name'"),
    (lambda: Application(A, A, left=A), "Application.__new__() got multiple values for argument 'left'"),
    # an unknown keyword is reported before a missing required argument
    (lambda: Variable(nam="A"), "Variable.__new__() got an unexpected keyword argument 'nam'"),
    (lambda: Application(A, right=A, x=1), "Application.__new__() got an unexpected keyword argument 'x'"),
    # names are compared exactly
    (lambda: Variable(Name="A"), "Variable.__new__() got an unexpected keyword argument 'Name'"),
    # missing required arguments, listed in parameter order
    (lambda: Application(right=A), "Application.__new__() missing 1 required positional argument: 'left'"),
    (lambda: Term(), "Term.__new__() missing 2 required positional arguments: 'name' and 'type'"),
    # the call slot
    (lambda: Term("f", Application(A, A))(1, 2), "Term.__call__() takes 1 positional arguments but 2 were given"),
    (lambda: Term("f", Application(A, A))(other=1, o=2),
     "Term.__call__() got an unexpected keyword argument 'o'"),
])
def test_argument_matching_messages(call, message):
    with pytest.raises(TypeError) as e:
        call()
    assert str(e.value) == message


def test_keyword_errors_follow_the_order_passed():
    with pytest.raises(TypeError, match="unexpected keyword argument 'b'"):
        Variable(**{"b": 1, "a": 2})


def test_argument_prefix_keeps_only_exact_type_errors():
    # A str with a lone surrogate has no UTF-8 form: the UnicodeEncodeError
    # passes through without the argument prefix.
    with pytest.raises(UnicodeEncodeError) as e:
        Variable("\udc80")
    assert not str(e.value).startswith("argument")


def test_argument_prefix_on_setters():
    v = Variable("A")
    with pytest.raises(TypeError) as e:
        v.name = None
    assert str(e.value) == "argument 'name': 'NoneType' object cannot be cast as 'str'"


def test_cast_message_uses_the_qualified_type_name():
    class Outer:
        class Inner:
            pass

    with pytest.raises(TypeError) as e:
        Variable(Outer.Inner())
    assert str(e.value) == "argument 'name': 'test_cast_message_uses_the_qualified_type_name.<locals>.Outer.Inner' " \
                           "object cannot be cast as 'str'"


def test_str_subclass_is_text():
    class S(str):
        pass

    assert Variable(S("A")) == A


def _settable():
    from velmora import Edge, Node
    t = Term("t", A)
    n = Node(A)
    return [
        (Variable("A"), "name", "B", 3, "argument 'name': 'int' object cannot be cast as 'str'"),
        (t, "name", "u", None, "argument 'name': 'NoneType' object cannot be cast as 'str'"),
        (n, "properties", {"k": 1}, [], "argument 'properties': 'list' object cannot be cast as 'dict'"),
        (Edge(t, n, n), "properties", {}, None, "argument 'properties': 'NoneType' object cannot be cast as 'dict'"),
    ]


@pytest.mark.parametrize("index", range(4))
def test_setters(index):
    obj, attr, good, bad, message = _settable()[index]
    before = getattr(obj, attr)
    with pytest.raises(AttributeError) as e:
        delattr(obj, attr)
    assert str(e.value) == "can't delete attribute"
    with pytest.raises(TypeError) as e:
        setattr(obj, attr, bad)
    assert str(e.value) == message
    # Failures leave the field as it was and release the hold.
    assert getattr(obj, attr) == before
    setattr(obj, attr, good)
    assert getattr(obj, attr) == good


def test_failed_calls_release_the_hold():
    from velmora import Graph
    q = Graph().query()
    for bad in (lambda: q.limit("x"), lambda: q.limit(-1), lambda: q.match(1, 2), lambda: q.delete(detach=None)):
        with pytest.raises((TypeError, OverflowError)):
            bad()
        # An exclusive hold left behind would refuse the next call.
        q.limit(1)
