"""Reference-leak check for the pytest suite, for a --with-pydebug interpreter.

Load with ``-p leakcheck`` (this directory on sys.path) and enable with
``--leak-check`` (``--leak-check-runs=WARMUP:RUNS``, default 2:3). Each test is
run WARMUP + RUNS extra times before its normal, reported run; every extra run
does the test's setup, call and teardown of its function-scoped fixtures, and
the interpreter's total reference count and allocated block count are taken
before and after it (after collecting what the runs left). The warm-up runs fill caches;
if every one of the measured runs grew either count, the test fails with the
deltas. A test that fails in an extra run is not measured: its normal run
reports the failure.

Tests that cannot be repeated meaningfully (they start threads or
subprocesses, whose state the interpreter keeps or frees on its own schedule)
carry ``@pytest.mark.no_leak_check("reason")``; they run once, unmeasured.

Without ``--leak-check`` the plugin only registers the marker.
"""

import gc
import sys

import pytest
from _pytest.runner import runtestprotocol

_leak_key = pytest.StashKey[str]()


def pytest_addoption(parser):
    group = parser.getgroup("leakcheck")
    group.addoption(
        "--leak-check", action="store_true",
        help="rerun every test and fail it when each measured run grows the total "
             "reference count or the allocated block count (needs a --with-pydebug interpreter)")
    group.addoption(
        "--leak-check-runs", default="2:3", metavar="WARMUP:RUNS",
        help="extra runs of each test for --leak-check: warm-up runs, then measured runs (default 2:3)")


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "no_leak_check(reason): run once, not repeated by the reference-leak check")
    if not config.getoption("leak_check", False):
        return
    spec = config.getoption("leak_check_runs")
    if not hasattr(sys, "gettotalrefcount"):
        raise pytest.UsageError("--leak-check needs a --with-pydebug interpreter (sys.gettotalrefcount)")
    try:
        warmup, runs = (int(n) for n in spec.split(":"))
    except ValueError:
        raise pytest.UsageError(f"--leak-check-runs: expected WARMUP:RUNS, got {spec!r}") from None
    if warmup < 0 or runs < 1:
        raise pytest.UsageError(f"--leak-check-runs: expected WARMUP >= 0 and RUNS >= 1, got {spec!r}")
    config.pluginmanager.register(_LeakCheck(warmup, runs), "leakcheck-runner")


class _ParentOf:
    """Stands for a next test that shares every collector of `item` but `item`
    itself, so a teardown ends the function-scoped fixtures and keeps the
    module- and session-scoped ones."""

    def __init__(self, item):
        self._chain = item.listchain()[:-1]

    def listchain(self):
        return self._chain


def _counts():
    gc.collect()
    sys._clear_internal_caches()
    return sys.gettotalrefcount(), sys.getallocatedblocks()


class _ExceptionParams:
    """Exception instances among a test's parameters gain a traceback (and a
    context) each time the test raises them, which would show as growth from
    run to run; their state is put back as collected before every run."""

    def __init__(self, item):
        params = getattr(getattr(item, "callspec", None), "params", {})
        self._saved = [(e, e.__traceback__, e.__context__, e.__cause__, e.__suppress_context__)
                       for e in params.values() if isinstance(e, BaseException)]

    def restore(self):
        for e, tb, context, cause, suppress in self._saved:
            e.__traceback__, e.__context__, e.__cause__, e.__suppress_context__ = tb, context, cause, suppress


class _LeakCheck:
    def __init__(self, warmup, runs):
        self.warmup = warmup
        self.runs = runs

    @pytest.hookimpl(tryfirst=True)
    def pytest_runtest_protocol(self, item, nextitem):
        if item.get_closest_marker("no_leak_check") is not None:
            return None
        if _leak_key in item.stash:
            del item.stash[_leak_key]
        # Preallocated, so that recording a delta allocates nothing.
        ref_deltas, block_deltas = [0] * self.runs, [0] * self.runs
        # Objects alive before the test (garbage of earlier tests included)
        # are moved out of the collector's reach for the test's runs, so the
        # collections between runs only walk what the runs made.
        exceptions = _ExceptionParams(item)
        gc.freeze()
        try:
            # Both names are bound to the last counts at every measurement,
            # so the measuring itself holds the same objects each time.
            counts = after = _counts()
            counts = after = _counts()
            for i in range(self.warmup + self.runs):
                reports = runtestprotocol(item, log=False, nextitem=_ParentOf(item))
                passed = all(r.passed for r in reports)
                del reports
                item._report_sections.clear()
                exceptions.restore()
                if not passed:
                    ref_deltas, block_deltas = [], []
                    break
                after = _counts()
                if i >= self.warmup:
                    ref_deltas[i - self.warmup] = after[0] - counts[0]
                    block_deltas[i - self.warmup] = after[1] - counts[1]
                counts = after
        finally:
            gc.unfreeze()
        leaked = [f"{what} {deltas}" for what, deltas in (("references", ref_deltas), ("blocks", block_deltas))
                  if deltas and all(d >= 1 for d in deltas)]
        if leaked:
            item.stash[_leak_key] = (f"leaked over {self.runs} runs after {self.warmup} warm-up runs: "
                                     + ", ".join(leaked))
        item.ihook.pytest_runtest_logstart(nodeid=item.nodeid, location=item.location)
        runtestprotocol(item, log=True, nextitem=nextitem)
        item.ihook.pytest_runtest_logfinish(nodeid=item.nodeid, location=item.location)
        return True

    @pytest.hookimpl(wrapper=True)
    def pytest_runtest_makereport(self, item, call):
        report = yield
        message = item.stash.get(_leak_key, None)
        if message is not None and call.when == "call" and report.passed:
            report.outcome = "failed"
            report.longrepr = message
        return report
