"""Conversions of arguments by parameter kind, and the argument prefix that a
failed conversion of a named parameter gets."""

import pytest

from velmora import Graph, Node, NodePattern, Variable

A = Variable("A")


def numpy_like(name, **body):
    """A class that looks like one of numpy's boolean scalar types."""
    return type(name, (), {"__module__": "numpy", **body})


class Calls:
    def __init__(self):
        self.count = 0


def counting_bool(calls, answer):
    def __bool__(self):
        calls.count += 1
        return answer
    return __bool__


class TypeErrorKind(TypeError):
    pass


def raising(exc):
    def method(self):
        raise exc
    return method


def query():
    return Graph().query()


# ---- truth values ----------------------------------------------------------

TRUTH_CALLS = {
    "detach": lambda value: query().delete("n", detach=value),
    "ascending": lambda value: query().order_by("n", "k", value),
}


@pytest.mark.parametrize("param", sorted(TRUTH_CALLS))
@pytest.mark.parametrize("name, answer", [("bool_", True), ("bool_", False), ("bool", True)])
def test_numpy_booleans_go_through_their_bool_slot(param, name, answer):
    calls = Calls()
    value = numpy_like(name, __bool__=counting_bool(calls, answer))()
    TRUTH_CALLS[param](value)
    assert calls.count == 1


@pytest.mark.parametrize("param", sorted(TRUTH_CALLS))
@pytest.mark.parametrize("value", [True, False])
def test_true_and_false_are_truth_values(param, value):
    TRUTH_CALLS[param](value)


def test_numpy_boolean_without_a_bool_slot():
    cls = numpy_like("bool_")
    with pytest.raises(TypeError) as e:
        TRUTH_CALLS["detach"](cls())
    assert str(e.value) == ("argument 'detach': object of type '<class 'numpy.bool_'>' does not define a "
                            "'__bool__' conversion")


@pytest.mark.parametrize("param", sorted(TRUTH_CALLS))
@pytest.mark.parametrize("value, type_name", [
    (None, "NoneType"),
    (1, "int"),
    (0, "int"),
    ("yes", "str"),
    # Only a type whose module is exactly "numpy" counts, and only under one
    # of the two names.
    (type("bool_", (), {"__module__": "numpy.core", "__bool__": lambda self: True})(), "bool_"),
    (numpy_like("boolean", __bool__=lambda self: True)(), "boolean"),
    (type("bool_", (), {"__bool__": lambda self: True})(), "bool_"),
])
def test_other_objects_are_not_truth_values(param, value, type_name):
    with pytest.raises(TypeError) as e:
        TRUTH_CALLS[param](value)
    assert str(e.value) == f"argument '{param}': '{type_name}' object cannot be cast as 'bool'"


@pytest.mark.parametrize("exc, expected_type, expected_text", [
    (ValueError("boom"), ValueError, "boom"),
    (TypeErrorKind("boom"), TypeErrorKind, "boom"),
    (TypeError("boom"), TypeError, "argument 'detach': boom"),
])
def test_error_of_the_bool_slot(exc, expected_type, expected_text):
    value = numpy_like("bool_", __bool__=raising(exc))()
    with pytest.raises(BaseException) as e:
        TRUTH_CALLS["detach"](value)
    assert type(e.value) is expected_type
    assert str(e.value) == expected_text


# ---- unsigned integers -----------------------------------------------------

class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.mark.parametrize("count", [0, 1, 2**64 - 1, True, False, Index(7), Index(2**64 - 1)])
def test_unsigned_counts_accepted(count):
    query().limit(count)
    query().skip(count)


@pytest.mark.parametrize("method", ["limit", "skip"])
@pytest.mark.parametrize("count, exc, message", [
    (-1, OverflowError, "can't convert negative int to unsigned"),
    (2**64, OverflowError, "int too big to convert"),
    (Index(-1), OverflowError, "can't convert negative int to unsigned"),
    ("3", TypeError, "argument 'count': 'str' object cannot be interpreted as an integer"),
    (1.0, TypeError, "argument 'count': 'float' object cannot be interpreted as an integer"),
    (None, TypeError, "argument 'count': 'NoneType' object cannot be interpreted as an integer"),
    (Index("3"), TypeError, "argument 'count': __index__ returned non-int (type str)"),
])
def test_unsigned_counts_refused(method, count, exc, message):
    with pytest.raises(BaseException) as e:
        getattr(query(), method)(count)
    assert type(e.value) is exc
    assert str(e.value) == message


# ---- the argument prefix ---------------------------------------------------

class RaisingIndex:
    def __init__(self, exc):
        self.exc = exc

    def __index__(self):
        raise self.exc


def test_prefix_carries_the_cause_over():
    cause = KeyError("root")
    first = TypeError("bad count")
    first.__cause__ = cause
    with pytest.raises(TypeError) as e:
        query().limit(RaisingIndex(first))
    assert type(e.value) is TypeError
    assert e.value is not first
    assert e.value.args == ("argument 'count': bad count",)
    assert e.value.__cause__ is cause


def test_prefix_without_a_cause():
    with pytest.raises(TypeError) as e:
        query().limit(RaisingIndex(TypeError("bad count")))
    assert str(e.value) == "argument 'count': bad count"
    assert e.value.__cause__ is None


@pytest.mark.parametrize("exc", [TypeErrorKind("sub"), ValueError("value"), KeyError("key"), ZeroDivisionError()])
def test_other_exceptions_pass_unchanged(exc):
    with pytest.raises(BaseException) as e:
        query().limit(RaisingIndex(exc))
    assert e.value is exc


# ---- texts, dictionaries, star parameters ---------------------------------

class Text(str):
    pass


def test_texts():
    assert Variable(Text("A")).name == "A"
    assert type(Variable(Text("A")).name) is str
    # Texts are kept verbatim, NUL and non-ASCII characters included.
    assert Variable("a\0b\u00e9\U0001f600").name == "a\0b\u00e9\U0001f600"


@pytest.mark.parametrize("call", [
    lambda: Variable("\ud800"),
    lambda: NodePattern("\ud800"),
    lambda: query().return_("n", "\udfff"),
])
def test_text_without_utf8_form(call):
    with pytest.raises(UnicodeEncodeError) as e:
        call()
    assert not str(e.value).startswith("argument")


def test_optional_text_takes_none_as_absent():
    assert NodePattern(None).variable is None
    assert NodePattern(variable=None).variable is None
    assert NodePattern("").variable == ""
    with pytest.raises(TypeError) as e:
        NodePattern(1)
    assert str(e.value) == "argument 'variable': 'int' object cannot be cast as 'str'"


def test_dictionaries():
    class Props(dict):
        pass

    props = Props(a=1)
    node = Node(A, props)
    assert node.properties is props
    assert Node(A, None).properties == {}
    for value, type_name in [([], "list"), ((), "tuple"), ("", "str"), (0, "int")]:
        with pytest.raises(TypeError) as e:
            Node(A, value)
        assert str(e.value) == f"argument 'properties': '{type_name}' object cannot be cast as 'dict'"


@pytest.mark.parametrize("method", ["return_", "return_distinct", "with_", "delete"])
def test_star_parameter(method):
    getattr(query(), method)()
    getattr(query(), method)("a", Text("b"))
    with pytest.raises(TypeError) as e:
        getattr(query(), method)("a", ["b"])
    assert str(e.value) == "argument 'variables': 'list' object cannot be cast as 'str'"
    with pytest.raises(TypeError) as e:
        getattr(query(), method)(None)
    assert str(e.value) == "argument 'variables': 'NoneType' object cannot be cast as 'str'"
