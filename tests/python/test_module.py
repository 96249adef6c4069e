"""Module start-up: registration, class objects, the exported symbol."""

import ctypes
import gc
import os
import shutil
import subprocess
import sys
import textwrap
import weakref

import pytest

import velmora

REGISTERED = ["Variable", "Application", "Term", "Node", "Edge", "Graph", "TypeSchema",
              "NodePattern", "EdgePattern", "PathPattern", "Query"]


def test_all_lists_the_classes_in_registration_order():
    assert velmora.__all__ == REGISTERED
    public = [n for n in dir(velmora) if not n.startswith("__")]
    assert sorted(public) == sorted(REGISTERED)
    assert not any(callable(getattr(velmora, n)) and not isinstance(getattr(velmora, n), type) for n in public)


def test_module_docstring():
    doc = velmora.__doc__
    assert doc.startswith("Python module for type theoretical graph modelling")
    assert "## Classes Exposed" in doc


@pytest.mark.parametrize("name", REGISTERED)
def test_class_objects(name):
    cls = getattr(velmora, name)
    assert cls.__module__ == "builtins"
    assert cls.__name__ == name
    assert cls.__qualname__ == name
    assert cls.__doc__ is None or "--" not in cls.__doc__.splitlines()[0]
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


def _sample_term():
    return velmora.Term("f", velmora.Application(velmora.Variable("A"), velmora.Variable("B")))


SAMPLES = {
    "Variable": lambda: velmora.Variable("A"),
    "Application": lambda: velmora.Application(velmora.Variable("A"), velmora.Variable("B")),
    "Term": _sample_term,
    "Node": lambda: velmora.Node(velmora.Variable("A")),
    "Edge": lambda: velmora.Edge(_sample_term(), velmora.Node(velmora.Variable("A")),
                                 velmora.Node(velmora.Variable("B"))),
    "Graph": lambda: velmora.Graph(),
    "TypeSchema": lambda: velmora.TypeSchema("$*$"),
    "NodePattern": lambda: velmora.NodePattern("n"),
    "EdgePattern": lambda: velmora.EdgePattern("e"),
    "PathPattern": lambda: velmora.PathPattern("(a)-[e]->(b)"),
    "Query": lambda: velmora.Graph().query(),
}

Py_TPFLAGS_BASETYPE = 1 << 10
Py_TPFLAGS_HAVE_GC = 1 << 14


@pytest.mark.parametrize("name", REGISTERED)
def test_class_flags(name):
    cls = getattr(velmora, name)
    assert cls.__bases__ == (object,)
    assert not cls.__flags__ & Py_TPFLAGS_BASETYPE
    assert not cls.__flags__ & Py_TPFLAGS_HAVE_GC
    assert cls.__dictoffset__ == 0
    assert cls.__weakrefoffset__ == 0
    assert not gc.is_tracked(SAMPLES[name]())


@pytest.mark.parametrize("name", sorted(SAMPLES))
def test_instances_have_no_dict_and_no_weakrefs(name):
    obj = SAMPLES[name]()
    assert not hasattr(obj, "__dict__")
    with pytest.raises(AttributeError):
        obj.some_new_attribute = 1
    with pytest.raises(TypeError):
        weakref.ref(obj)


# Every class, with the text signature of its docstring and its named
# members: method -> (text signature, whether prose follows the signature),
# property -> "computed" (plain prose) or "stored" (empty docstring).
Q_MATCH = ("($self, pattern=None, *, node=None, edge=None, start=None, end=None, type=..., type_schema=None, "
           "term=None, term_type_schema=None, properties=None)")
Q_CREATE = "($self, pattern=None, *, node=None, edge=None, type=..., term=None, start=None, end=None, properties=None)"
Q_MERGE = ("($self, pattern=None, *, node=None, edge=None, type=..., type_schema=None, term=None, "
           "term_type_schema=None, start=None, end=None, properties=None)")
UID = {"uid": ("($self)", True)}
DOCS = {
    "Variable": ("(name)", {**UID, "name": "stored"}),
    "Application": ("(left, right)", {**UID, "left": "computed", "right": "computed"}),
    "Term": ("(name, type)", {**UID, "name": "stored", "type": "computed"}),
    "Node": ("(type, properties=None)", {**UID, "properties": "stored", "type": "computed"}),
    "Edge": ("(term, start, end, properties=None)",
             {**UID, "properties": "stored", "term": "computed", "start": "computed", "end": "computed"}),
    "Graph": ("()", {"nodes": "stored", "edges": "stored", "query": ("($self)", True)}),
    "TypeSchema": ("(pattern)", {"pattern": "stored", "matches": ("($self, type)", True),
                                 "capture": ("($self, type)", True)}),
    "NodePattern": ("(variable=None, type=..., type_schema=None, properties=None)", {"variable": "stored"}),
    "EdgePattern": ("(variable=None, term=None, term_type_schema=None, properties=None, direction=...)",
                    {"variable": "stored", "direction": "stored"}),
    "PathPattern": ("(pattern=None)", {"nodes": "stored", "edges": "stored",
                                       "add_node": ("($self, pattern)", True),
                                       "add_edge": ("($self, pattern)", True),
                                       "parse": ("(pattern)", True)}),
    "Query": ("(graph)", {
        "match": (Q_MATCH, True),
        "where": ("($self, condition)", True),
        "return_": ("($self, *variables)", True),
        "return_count": ("($self)", False),
        "return_distinct": ("($self, *variables)", False),
        "create": (Q_CREATE, False),
        "set": ("($self, variable, properties)", False),
        "delete": ("($self, *variables, detach=False)", False),
        "merge": (Q_MERGE, False),
        "with_": ("($self, *variables)", False),
        "order_by": ("($self, variable, key, ascending=True)", False),
        "limit": ("($self, count)", False),
        "skip": ("($self, count)", False),
        "execute": ("($self)", False),
    }),
}


@pytest.mark.parametrize("name", REGISTERED)
def test_docstrings_and_text_signatures(name):
    cls = getattr(velmora, name)
    signature, members = DOCS[name]
    assert cls.__text_signature__ == signature
    assert cls.__doc__ and cls.__doc__.strip() and not cls.__doc__.startswith("--")
    own = {k for k, v in vars(cls).items() if not k.startswith("__")}
    assert own == set(members)
    for member, expected in members.items():
        raw = vars(cls)[member]
        if expected in ("computed", "stored"):
            assert type(raw).__name__ == "getset_descriptor", member
            if expected == "stored":
                assert raw.__doc__ == "", member
            else:
                assert raw.__doc__ and "--" not in raw.__doc__ and "(" not in raw.__doc__.split()[0], member
            continue
        text_signature, prose = expected
        function = getattr(cls, member)
        assert function.__text_signature__ == text_signature, member
        if prose:
            assert function.__doc__ and function.__doc__.strip(), member
        else:
            assert function.__doc__ is None, member


def test_parse_is_a_static_method():
    assert isinstance(vars(velmora.PathPattern)["parse"], staticmethod)
    assert velmora.PathPattern.parse("(a)").nodes[0].variable == "a"


def test_second_initialisation_returns_the_same_module():
    lib = ctypes.PyDLL(velmora.__file__)
    init = lib.PyInit_velmora
    init.restype = ctypes.py_object
    assert init() is velmora
    assert velmora.__all__ == REGISTERED


@pytest.mark.parametrize("config", ["isolated", "legacy"])
def test_import_in_a_second_interpreter_fails(config):
    _interpreters = pytest.importorskip("_interpreters")
    code = textwrap.dedent(f"""
        import sys
        sys.path.insert(0, {os.path.dirname(velmora.__file__)!r})
        import velmora
        import _interpreters
        interp = _interpreters.create({config!r})
        try:
            err = _interpreters.run_string(interp, "import sys; sys.path.insert(0, %r); import velmora" % sys.path[0])
        finally:
            _interpreters.destroy(interp)
        print(err.type.__name__ if err else "no error")
        print(err.msg if err else "")
    """)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd="/")
    kind, message = out.stdout.splitlines()
    assert kind == "ImportError", out.stderr
    # Whether the interpreter refuses the module itself or the module's own
    # check does, the message names subinterpreters.
    assert "subinterpreters" in message


def test_reimport_in_the_same_interpreter_returns_the_same_module():
    import importlib
    try:
        del sys.modules["velmora"]
        again = importlib.import_module("velmora")
    finally:
        sys.modules["velmora"] = velmora
    assert again is velmora
    assert velmora.__all__ == REGISTERED


@pytest.mark.skipif(shutil.which("nm") is None, reason="nm is not installed")
def test_exports_exactly_one_symbol():
    out = subprocess.run(["nm", "-D", "--defined-only", velmora.__file__], capture_output=True, text=True,
                         check=True).stdout
    symbols = [line.split()[-1] for line in out.splitlines() if line.strip()]
    assert symbols == ["PyInit_velmora"]
