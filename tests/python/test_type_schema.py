"""TypeSchema: construction, matching, captures as Python objects, forms, errors."""

import inspect

import pytest

from velmora import Application, Term, TypeSchema, Variable

A, B, C = Variable("A"), Variable("B"), Variable("C")
AB = Application(A, B)


@pytest.mark.parametrize("schema, ty, matches, captures", [
    ("$*$", AB, True, {}),
    (" \t$A$\n", A, True, {}),
    ("$ A $", A, False, {}),
    ("$A -> B$", A, False, {}),
    ("$(x:*)$", AB, True, {"x": AB}),
    ("$(:A)$", A, True, {"": A}),
    ("$(x:*) -> (y:*) $", AB, True, {"x": A, "y": B}),
    ("$(x:*) -> (y:*)$", AB, False, {}),
    (" $ (x:*) -> (x:*) $ ", AB, True, {"x": B}),
    ("$(f:(x:*) -> B)$", AB, True, {"f": AB, "x": A}),
    ("$(f:A -> B) -> C$", Application(AB, C), True, {"f": AB}),
    # The left group captured before the right side failed: capture still gives {}.
    ("$(x:*) ->$", AB, False, {}),
    ("Ä -> B", Application(Variable("Ä"), B), True, {}),
    ("$", Variable("$"), True, {}),
])
def test_matches_and_capture(schema, ty, matches, captures):
    s = TypeSchema(schema)
    assert s.matches(ty) is matches
    assert s.matches(type=ty) is matches
    got = s.capture(ty)
    assert type(got) is dict
    assert got == captures
    assert {k: type(v) for k, v in got.items()} == {k: type(v) for k, v in captures.items()}
    assert s.capture(type=ty) == captures


D = Variable("D")
ABC = Application(AB, C)
A_BC = Application(A, Application(B, C))
EMPTY = Variable("")


# Every row: the schema text, the type, the match result and the captures of
# `capture` (name -> display form of the captured type).
@pytest.mark.parametrize("schema, ty, matches, captures", [
    ("$*$", A, True, {}),
    ("$*$", ABC, True, {}),
    ("  \t$*$\t ", AB, True, {}),
    ("$A$", A, True, {}),
    ("$A$", AB, False, {}),
    ("$ A $", A, False, {}),
    ("$ A $", Variable(" A "), True, {}),
    ("A", A, True, {}),
    ("*", A, False, {}),
    ("*", Variable("*"), True, {}),
    ("", EMPTY, True, {}),
    ("$$", EMPTY, True, {}),
    ("", A, False, {}),
    ("$A:B$", Variable("$A:B$"), True, {}),
    ("$A:B$", Variable("A:B"), False, {}),
    ("$A -> B$", AB, True, {}),
    ("A -> B", AB, True, {}),
    ("$A->B$", AB, True, {}),
    ("$A -> B$", A, False, {}),
    ("$* -> *$", AB, True, {}),
    ("$* -> *$", ABC, True, {}),
    ("$(x:*)$", AB, True, {"x": "(A -> B)"}),
    ("$( x : A )$", A, True, {"x": "A"}),
    ("$(x)$", A, False, {}),
    ("$(:A)$", A, True, {"": "A"}),
    ("$(x:A -> B)$", AB, True, {"x": "(A -> B)"}),
    ("$(x:*) -> B$", AB, True, {"x": "A"}),
    ("(x:*) -> B", AB, True, {"x": "A"}),
    ("$A -> (y:*)$", AB, True, {"y": "B"}),
    ("A -> (y:*)", AB, True, {"y": "B"}),
    ("$(x:*) -> (y:*) $", AB, True, {"x": "A", "y": "B"}),
    ("$(x:*) -> (y:*)$", AB, False, {}),
    ("(x:*) -> (y:*)", AB, False, {}),
    ("$(x:*) -> $(y:*)$", AB, False, {}),
    (" $ (x:*) -> (x:*) $ ", AB, True, {"x": "B"}),
    ("$(f:A -> B) -> C$", ABC, True, {"f": "(A -> B)"}),
    ("(A -> B) -> C", ABC, False, {}),
    ("A -> B -> C", A_BC, True, {}),
    ("A -> B -> C", ABC, False, {}),
    ("A -> (B -> C)", A_BC, False, {}),
    ("$A -> (q:B -> C)$", A_BC, True, {"q": "(B -> C)"}),
    ("(A -> B) -> (C -> D)", Application(AB, Application(C, D)), False, {}),
    ("$(A -> B)$", AB, False, {}),
    ("$(t:(u:*))$", A, True, {"u": "A", "t": "A"}),
    ("$(f:(x:*) -> B)$", AB, True, {"x": "A", "f": "(A -> B)"}),
    ("$(x:*) ->$", AB, False, {}),
    ("A - > B", AB, False, {}),
    ("Ä -> B", Application(Variable("Ä"), B), True, {}),
    ("$Ä$", Variable("Ä"), True, {}),
    # One pair of outer parentheses is removed, whether or not they pair up.
    ("(A -> B)", AB, True, {}),
    ("(A) -> (B)", AB, False, {}),
    # "->" without a depth-0 arrow: the function-type case fails, no literal name.
    ("x)->(y", Variable("x)->(y"), False, {}),
    # Parentheses or colons without an arrow, not a group: a literal name.
    ("$(A$", Variable("$(A$"), True, {}),
    ("$(A$", Variable("(A"), False, {}),
    ("()", Variable("()"), True, {}),
    # Two groups of one name: the later one wins.
    ("$(x:(x:*) -> B)$", AB, True, {"x": "(A -> B)"}),
    # A lone "$" is compared as a literal name.
    (" $ ", Variable("$"), True, {}),
    ("$", EMPTY, False, {}),
    ("$", AB, False, {}),
])
def test_schema_table(schema, ty, matches, captures):
    s = TypeSchema(schema)
    assert s.matches(ty) is matches
    assert {name: str(t) for name, t in s.capture(ty).items()} == captures


WHITE_SPACE = [chr(c) for c in (*range(0x09, 0x0E), 0x20, 0x85, 0xA0, 0x1680, *range(0x2000, 0x200B),
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000)]
# Blank-looking or separator characters that are not White_Space.
NOT_WHITE_SPACE = ["\u200b", "\u180e", "\ufeff", "\x1c", "\x1f", "\u2060"]


@pytest.mark.parametrize("w", WHITE_SPACE, ids=lambda w: f"U+{ord(w):04X}")
def test_white_space_is_trimmed(w):
    assert TypeSchema(w + w + "$A$" + w).matches(A)
    assert TypeSchema("A" + w + "->" + w + "B" + w).matches(AB)
    assert TypeSchema(f"$({w}x{w}:{w}A{w})$").capture(A) == {"x": A}
    # Inside "$...$" nothing is trimmed.
    assert not TypeSchema(f"${w}A$").matches(A)


@pytest.mark.parametrize("c", NOT_WHITE_SPACE, ids=lambda c: f"U+{ord(c):04X}")
def test_other_characters_are_not_trimmed(c):
    assert not TypeSchema(c + "A").matches(A)
    assert TypeSchema(c + "A").matches(Variable(c + "A"))
    assert TypeSchema(f"$({c}x:A)$").capture(A) == {c + "x": A}


def test_capture_gives_new_objects_on_every_call():
    s = TypeSchema("$(x:*) -> (y:*) $")
    first, second = s.capture(AB), s.capture(AB)
    assert first is not second
    assert first["x"] is not second["x"] and first["x"] is not A
    # Renaming a captured variable touches neither the argument nor later captures.
    first["x"].name = "Z"
    assert A.name == "A"
    assert s.capture(AB)["x"] == A
    app = TypeSchema("$(f:*)$").capture(AB)["f"]
    assert app is not AB and app == AB


def test_pattern_is_stored_verbatim():
    s = TypeSchema(" $A$ ")
    assert s.pattern == " $A$ "
    assert str(s) == repr(s) == 'TypeSchema(" $A$ ")'
    assert s.matches(A)


@pytest.mark.parametrize("text", ['$*$', 'a "quoted" \\ name', "line\nbreak", "nul\0byte", "", "Ä"])
def test_forms_show_the_text_unescaped(text):
    s = TypeSchema(pattern=text)
    assert s.pattern == text
    assert repr(s) == str(s) == 'TypeSchema("' + text + '")'


def test_identity_comparison_and_hash():
    s, t = TypeSchema("$A$"), TypeSchema("$A$")
    assert s == s and s != t
    assert hash(s) == object.__hash__(s)
    assert len({s, t}) == 2


@pytest.mark.parametrize("call, exc, message", [
    (lambda: TypeSchema(5), TypeError, "argument 'pattern': 'int' object cannot be cast as 'str'"),
    (lambda: TypeSchema(None), TypeError, "argument 'pattern': 'NoneType' object cannot be cast as 'str'"),
    (lambda: TypeSchema(), TypeError, "TypeSchema.__new__() missing 1 required positional argument: 'pattern'"),
    (lambda: TypeSchema("a", "b"), TypeError, "TypeSchema.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: TypeSchema(patern="a"), TypeError, "TypeSchema.__new__() got an unexpected keyword argument 'patern'"),
    (lambda: TypeSchema("\ud800"), UnicodeEncodeError, None),
    (lambda: TypeSchema("$*$").matches(5), TypeError, "Expected Variable or Application"),
    (lambda: TypeSchema("$*$").capture(5), TypeError, "Expected Variable or Application"),
    (lambda: TypeSchema("$*$").matches(Term("t", A)), TypeError, "Expected Variable or Application"),
    (lambda: TypeSchema("$*$").capture(type="A"), TypeError, "Expected Variable or Application"),
    (lambda: TypeSchema("$*$").matches(), TypeError,
     "TypeSchema.matches() missing 1 required positional argument: 'type'"),
    (lambda: TypeSchema("$*$").capture(A, B), TypeError,
     "TypeSchema.capture() takes 1 positional arguments but 2 were given"),
    (lambda: TypeSchema("$*$").capture(A, type=A), TypeError,
     "TypeSchema.capture() got multiple values for argument 'type'"),
    (lambda: TypeSchema("$*$").matches(typ=A), TypeError,
     "TypeSchema.matches() got an unexpected keyword argument 'typ'"),
])
def test_errors(call, exc, message):
    with pytest.raises(exc) as e:
        call()
    assert type(e.value) is exc
    if message is not None:
        assert str(e.value) == message


def test_str_subclass_pattern_is_accepted():
    class Text(str):
        pass

    s = TypeSchema(Text("$A$"))
    assert type(s.pattern) is str and s.pattern == "$A$"


def test_docstrings_and_signatures():
    assert TypeSchema.__text_signature__ == "(pattern)"
    assert TypeSchema.matches.__text_signature__ == "($self, type)"
    assert TypeSchema.capture.__text_signature__ == "($self, type)"
    assert str(inspect.signature(TypeSchema.matches)) == "(self, /, type)"
    assert "regex-like" in TypeSchema.__doc__ and "pattern" in TypeSchema.__doc__
    assert TypeSchema.matches.__doc__ and TypeSchema.capture.__doc__
    assert TypeSchema.pattern.__doc__ == ""
    with pytest.raises(AttributeError):
        TypeSchema("$A$").pattern = "$B$"
    assert sorted(n for n in vars(TypeSchema) if not n.startswith("__")) == ["capture", "matches", "pattern"]


def test_long_chain_and_deep_groups():
    n = 100_000
    ty = A
    for _ in range(n):
        ty = Application(A, ty)
    assert TypeSchema(" -> ".join(["A"] * (n + 1))).matches(ty)
    deep = "$" + "(x:" * n + "*" + ")" * n + "$"
    assert TypeSchema(deep).capture(AB) == {"x": AB}


def _chain(n, left_deep):
    ty = A
    for _ in range(n):
        ty = Application(ty, B) if left_deep else Application(A, ty)
    return ty


@pytest.mark.parametrize("left_deep", [True, False], ids=["left-deep", "right-deep"])
def test_million_deep_types(left_deep):
    ty = _chain(1_000_000, left_deep)
    assert TypeSchema("$*$").matches(ty)
    assert TypeSchema("$* -> *$").matches(ty)
    assert not TypeSchema("$A$").matches(ty)
    got = TypeSchema("$(f:*) -> (g:*) $").capture(ty)
    assert got["f"] == ty.left and got["g"] == ty.right
    whole = TypeSchema("$(t:*)$").capture(ty)["t"]
    assert whole == ty and whole is not ty
    del ty, got, whole
