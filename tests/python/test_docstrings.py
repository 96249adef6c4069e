"""Every example in the module's docstrings runs, and shows what it says.

Examples are run in order, one namespace per docstring, with the module's
classes and a small graph in scope. An example followed by an output line
must print exactly that; one without shows nothing to compare.
"""

import doctest

import pytest

import velmora


class _ShownOutputOnly(doctest.OutputChecker):
    def check_output(self, want, got, optionflags):
        return want == "" or super().check_output(want, got, optionflags)


def _docstrings():
    for name in velmora.__all__:
        cls = getattr(velmora, name)
        yield name, cls.__doc__
        for attr in vars(cls):
            member = getattr(cls, attr)
            doc = getattr(member, "__doc__", None)
            if callable(member) and not attr.startswith("__") and doc:
                yield f"{name}.{attr}", doc


def _namespace():
    ns = {name: getattr(velmora, name) for name in velmora.__all__}
    graph = velmora.Graph()
    person = velmora.Variable("Person")
    alice = velmora.Node(person, {"name": "Alice"})
    graph.nodes[alice.uid()] = alice
    ns["graph"] = graph
    return ns


EXAMPLES = [(name, doc) for name, doc in _docstrings() if ">>>" in doc]


def test_the_examples_are_found():
    names = {name for name, _ in EXAMPLES}
    assert {"NodePattern", "Query", "Query.match", "TypeSchema.capture", "PathPattern.parse"} <= names


@pytest.mark.parametrize("name,doc", EXAMPLES, ids=[name for name, _ in EXAMPLES])
def test_docstring_examples_run(name, doc):
    test = doctest.DocTestParser().get_doctest(doc, _namespace(), name, None, 0)
    runner = doctest.DocTestRunner(checker=_ShownOutputOnly(), optionflags=doctest.ELLIPSIS)
    out = []
    runner.run(test, out=out.append, clear_globs=True)
    assert runner.failures == 0, "".join(out)
