"""Module start-up: registration, class objects, the exported symbol."""

import ctypes
import os
import shutil
import subprocess
import sys
import textwrap
import weakref

import pytest

import velmora

REGISTERED = [name for name in ["Variable", "Application", "Term", "Node", "Edge", "Graph", "TypeSchema",
                                "NodePattern", "EdgePattern", "PathPattern", "Query"] if hasattr(velmora, name)]
ALL_CLASSES = ["Variable", "Application", "Term", "Node", "Edge", "Graph", "TypeSchema",
               "NodePattern", "EdgePattern", "PathPattern", "Query"]


def test_all_lists_the_classes_in_registration_order():
    assert velmora.__all__ == [c for c in ALL_CLASSES if c in velmora.__all__]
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


SAMPLES = {
    "Variable": lambda: velmora.Variable("A"),
    "Application": lambda: velmora.Application(velmora.Variable("A"), velmora.Variable("B")),
}


@pytest.mark.parametrize("name", sorted(SAMPLES))
def test_instances_have_no_dict_and_no_weakrefs(name):
    obj = SAMPLES[name]()
    assert not hasattr(obj, "__dict__")
    with pytest.raises(AttributeError):
        obj.some_new_attribute = 1
    with pytest.raises(TypeError):
        weakref.ref(obj)


def test_text_signatures():
    assert velmora.Variable.__text_signature__ == "(name)"
    assert velmora.Variable.uid.__text_signature__ == "($self)"
    assert velmora.Application.__text_signature__ == "(left, right)"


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
    """)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd="/")
    assert out.stdout.strip() == "ImportError", out.stderr


@pytest.mark.skipif(shutil.which("nm") is None, reason="nm is not installed")
def test_exports_exactly_one_symbol():
    out = subprocess.run(["nm", "-D", "--defined-only", velmora.__file__], capture_output=True, text=True,
                         check=True).stdout
    symbols = [line.split()[-1] for line in out.splitlines() if line.strip()]
    assert symbols == ["PyInit_velmora"]
