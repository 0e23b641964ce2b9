"""Importing the module binds its names and calls no core routine; before tqini the core refuses."""

import json
import logging
import subprocess
import sys
import textwrap

import quorvinvesk.basic as qvb
import quorvinvesk.core as core

# Run in a fresh interpreter: the core is process-wide and the other tests have initialised it.
BEFORE_TQINI = textwrap.dedent(
    """
    import json, sys
    import quorvinvesk.basic as qvb
    from quorvinvesk.core import IoOption, Quantity

    answers = {}
    def attempt(name, call):
        try:
            answers[name] = ["returned", call()]
        except qvb.QuorvinError as error:
            answers[name] = ["raised", error.number, error.message]

    attempt("tqerr_first", qvb.tqerr)
    attempt("tqvers", qvb.tqvers)
    attempt("tqgio", lambda: qvb.tqgio(IoOption.LIST))
    attempt("tqgsu", lambda: qvb.tqgsu(Quantity.Pressure))
    attempt("tqopen", lambda: qvb.tqopen("never.txt", 30))
    attempt("tqcprt", qvb.tqcprt)
    attempt("tqerr", qvb.tqerr)
    attempt("capture", lambda: qvb.capture_qv_stdout(print))
    with open(sys.argv[1], "w") as answer_file:
        json.dump(answers, answer_file)
    """
)

# Every function the module will have, in its order of definition; it grows with the core.
FUNCTION_ORDER = """
    enable_logging disable_logging tqini tqcprt tqvers tqconf tqsize tqused tqgio tqcio tqrfil
    tqopen tqwstr tqopna tqclos tqgsu tqcsu tqinsc tqgnsc tqcnsc tqnosc tqstsc tqinp tqgnp tqmodl
    tqnop tqinpc tqgnpc tqpcis tqnopc tqstpc tqchar tqinlc tqgnlc tqnosl tqnolc tqgsp tqcsp tqgspc
    tqcspc tqsetc tqremc tqsttp tqstca tqstec tqstrm capture_qv_stdout tqce tqcel tqcen tqcenl
    tqmap tqmapl tqclim tqshow tqgetr tqgdpc tqstxp tqgtlc devuri tqerr tqgdat tqlpar tqgpar tqcdat
    tqwasc tqnfct tqgfct tqifct tqcfct tqgsum tqcsum tqnpar tqnexc tqefct tqektm
""".split()

REFUSAL = 'The subroutine "TQINI" must be called first'
CLOSING = 'The error appeared after a call of "{}"'


def own_handlers(logger):
    """The handler types on the logger, without those pytest's log capture attaches."""
    return [type(h) for h in logger.handlers if not type(h).__module__.startswith("_pytest")]


def test_before_tqini_every_routine_is_refused_with_101(tmp_path):
    answers_path = tmp_path / "answers.json"
    run = subprocess.run(
        [sys.executable, "-c", BEFORE_TQINI, str(answers_path)], capture_output=True, text=True, cwd=tmp_path
    )
    assert run.returncode == 0, run.stderr
    answers = json.loads(answers_path.read_text())

    assert answers["tqerr_first"] == ["returned", "  "]  # nothing kept yet: three empty lines
    for name, routine in [("tqvers", "TQVERS"), ("tqgio", "TQGIO"), ("tqgsu", "TQGSU"), ("tqopen", "TQOPEN")]:
        assert answers[name] == ["raised", 101, f"{REFUSAL} {CLOSING.format(routine)} "], name
    # tqcprt tests no status: it returns the message of 101, ending with the empty third line.
    assert answers["tqcprt"] == ["returned", f"{REFUSAL}\n{CLOSING.format('TQCPRT')}\n"]
    assert answers["tqerr"] == ["returned", f"{REFUSAL} {CLOSING.format('TQCPRT')} "]
    assert answers["capture"] == ["raised", 101, f"{REFUSAL} {CLOSING.format('TQGIO')} "]
    assert not (tmp_path / "never.txt").exists()


def test_import_binds_the_names_in_order():
    names = [name for name in vars(qvb) if not name.startswith("__")]
    assert names[:6] == ["logging", "_quorvin_logger", "_quorvin_file_handler", "_logging_enabled", "Path", "os"]
    imported = names[6:28]
    assert imported[0] == "QuorvinError" and imported[-1] == "FunctionSumVariable" and len(imported) == 22
    assert all(getattr(qvb, name) is getattr(core, name) for name in imported)
    functions = names[28:]
    assert set(functions) <= set(FUNCTION_ORDER)
    assert functions == [name for name in FUNCTION_ORDER if name in functions]
    assert functions[:3] == ["enable_logging", "disable_logging", "tqini"] and "tqerr" in functions
    assert qvb.__doc__.startswith(
        "\nThis module provides the complete basic Quorvin library API for use in Python\nprograms.\n"
    )
    assert "one thermochemical system per process" in qvb.__doc__


def test_the_call_log_is_silent_after_import():
    logger = logging.getLogger("quorvin")
    assert qvb._quorvin_logger is logger
    assert logger.level == logging.CRITICAL + 1 and logger.propagate is False
    assert own_handlers(logger) == [logging.NullHandler]
    assert qvb._quorvin_file_handler is None and qvb._logging_enabled is False
