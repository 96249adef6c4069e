"""The module's own errors reach Python as built-in exception classes with the
display text as their only argument."""

import pytest

from velmora import Application, Graph, PathPattern, Term, Variable

A, B, C = Variable("A"), Variable("B"), Variable("C")


@pytest.mark.parametrize("call, cls, text", [
    (lambda: Term("f", Application(A, B))(Term("x", C)), TypeError,
     "Type mismatch: expected A, got C (in function application)"),
    (lambda: Term("f", Variable("Person"))(Term("x", A)), TypeError,
     "Type mismatch: expected application type (A -> B), got Person (in term application)"),
    (lambda: PathPattern(" \t"), ValueError, "Invalid pattern '': Pattern cannot be empty"),
    (lambda: PathPattern.parse(""), ValueError, "Invalid pattern '': Pattern cannot be empty"),
    (lambda: Graph().query().create(edge="e", term=Term("t", A)).return_("e"), ValueError,
     "Invalid query: Variable name required"),
    (lambda: Graph().query().create(edge="e", term=Term("t", A), start=1).return_("e"), ValueError,
     "Invalid query: Expected string variable name (variable extraction)"),
])
def test_error_classes_and_texts(call, cls, text):
    with pytest.raises(BaseException) as e:
        call()
    # The built-in class itself, not a subclass, with one argument.
    assert type(e.value) is cls
    assert e.value.args == (text,)
    assert str(e.value) == text
    assert e.value.__cause__ is None
