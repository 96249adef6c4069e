"""The debug form of a pattern variable against the interpreter's own Unicode
data, over every code point but the surrogates: a character stands escaped
exactly when str.isprintable rejects it or it has the Grapheme_Extend
property; the six characters with short escapes excepted."""

import unicodedata

import pytest

from velmora import EdgePattern, NodePattern

# The module's tables are those of Unicode 15.1, the version of CPython 3.13.
pytestmark = pytest.mark.skipif(unicodedata.unidata_version != "15.1.0",
                                reason="the tables hold Unicode 15.1 data")

SHORT = {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\r": "\\r", "\t": "\\t", "\0": "\\0"}

# Grapheme_Extend is the categories Mn and Me and Other_Grapheme_Extend, which
# unicodedata does not expose: these are its code points in Unicode 15.1.
OTHER_GRAPHEME_EXTEND = frozenset(
    [0x9BE, 0x9D7, 0xB3E, 0xB57, 0xBBE, 0xBD7, 0xCC2, 0xCD5, 0xCD6, 0xD3E, 0xD57, 0xDCF, 0xDDF,
     0x1B35, 0x200C, 0x302E, 0x302F, 0xFF9E, 0xFF9F, 0x1133E, 0x11357, 0x114B0, 0x114BD, 0x115AF,
     0x11930, 0x1D165, *range(0x1D16E, 0x1D173), *range(0xE0020, 0xE0080)])

CHUNK = 4096
CODE_POINTS = [c for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF]


def grapheme_extend(ch):
    return unicodedata.category(ch) in ("Mn", "Me") or ord(ch) in OTHER_GRAPHEME_EXTEND


def expected(ch):
    if ch in SHORT:
        return SHORT[ch]
    if not ch.isprintable() or grapheme_extend(ch):
        return "\\u{%x}" % ord(ch)
    return ch


def shown(cls, text):
    if cls is NodePattern:
        head, tail = 'NodePattern(variable=Some("', '"))'
    else:
        head, tail = 'EdgePattern(variable=Some("', '"), direction=forward)'
    r = repr(cls(text))
    assert r.startswith(head) and r.endswith(tail)
    return r[len(head):-len(tail)]


@pytest.mark.parametrize("cls", [NodePattern, EdgePattern])
def test_every_code_point_against_the_interpreter(cls):
    # A chunk of code points per pattern; the code points of a chunk that
    # differs are then told one by one.
    differ = []
    for start in range(0, len(CODE_POINTS), CHUNK):
        chars = [chr(c) for c in CODE_POINTS[start:start + CHUNK]]
        if shown(cls, "".join(chars)) != "".join(map(expected, chars)):
            differ += [f"U+{ord(ch):04X}: {shown(cls, ch)!r}, expected {expected(ch)!r}"
                       for ch in chars if shown(cls, ch) != expected(ch)]
    assert differ == []

