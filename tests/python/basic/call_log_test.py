"""The call log: C-style call lines at DEBUG, results at WARNING, exactly as the wrappers' texts say."""

import logging

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import AmountUnit, IoOption, Quantity, QuorvinError

UNIT_105 = "The entered unit number (= 15) is not permitted (expected value: <=10 or"


def short_session(out_path):
    qvb.tqini()
    qvb.tqgio(IoOption.ERROR)
    qvb.tqcio(IoOption.PLOT, 7)
    qvb.tqvers()
    qvb.tqgsu(Quantity.Temperature)
    qvb.tqcsu(Quantity.Amount, AmountUnit.gram)
    with pytest.raises(QuorvinError):
        qvb.tqcio(IoOption.LIST, 15)
    qvb.tqerr()
    sizes = qvb.tqsize()
    qvb.tqopen(out_path, 30)
    qvb.tqcio(IoOption.LIST, 30)
    qvb.tqwstr(IoOption.LIST, "hello")
    qvb.tqclos(30)
    qvb.tqcprt()
    return sizes


def own_handlers(logger):
    """The handler types on the logger, without those pytest's log capture attaches."""
    return [type(h) for h in logger.handlers if not type(h).__module__.startswith("_pytest")]


def test_golden_log_of_a_short_session(tmp_path):
    log = tmp_path / "calls.log"
    out_path = tmp_path / "out.txt"
    qvb.enable_logging(str(log))
    sizes = short_session(out_path)
    qvb.disable_logging()

    expected = [
        "tqini(&error)",
        "tqcio('ERROR', 0, &error)",
        "tqgio(opt, &result, &error)",
        "// (tqgio) result = 0",
        "char* opt = PLOT",
        "tqcio(opt, 7, &error)",
        "tqvers(&result, &error)",
        "// (tqvers) result = 837 ",
        "tqgsu(opt, result_str, &error) // option = Temperature",
        "// (tqgsu) result = K",
        "tqcsu(opt, unt, &error) // option = Amount, unit = gram",
        "char* opt = LIST",
        "tqcio(opt, 15, &error)",
        "tqerr(&msg, &error)",
        "char msg[3][80]",
        "tqerr(msg[0][0], &error)",
        # The three lines as TQERR gives them, each behind its blank, not stripped.
        "// (tqerr) result =  " + UNIT_105 + "  >=20)  " + 'The error appeared after a call of "TQCIO"',
        "int a, b, c, d, e, f, g, h, i, j, k",
        "tqsize(&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &error)",
        "// (tqsize) a, b, c, d, e, f, g, h, i, j, k = " + ", ".join(str(n) for n in sizes) + " ",
        f"tqopen({out_path}, 30, &error)",
        "char* opt = LIST",
        "tqcio(opt, 30, &error)",
        "tqwstr(opt, c_text, &error)",
        "tqclos(30, &error)",
        "tqcprt(&error)",
        "tqerr(&msg, &error)",
    ]
    assert log.read_text(encoding="utf-8").splitlines() == expected
    assert out_path.read_text() == " hello\n"


def test_at_warning_only_the_result_lines_are_written(tmp_path):
    log = tmp_path / "results.log"
    qvb.enable_logging(str(log), logging.WARNING)
    short_session(tmp_path / "out.txt")
    qvb.disable_logging()
    lines = log.read_text(encoding="utf-8").splitlines()
    assert len(lines) == 5
    assert all(line.startswith("// (") for line in lines)


def test_a_refused_call_logs_its_call_and_tqerr_but_no_result(tmp_path):
    log = tmp_path / "refused.log"
    qvb.enable_logging(str(log))
    with pytest.raises(QuorvinError):
        qvb.tqcio(IoOption.LANGUAGE, 6)
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "char* opt = LANGUAGE",
        "tqcio(opt, 6, &error)",
        "tqerr(&msg, &error)",
    ]


def test_str_and_path_give_the_same_call_line(tmp_path):
    log = tmp_path / "paths.log"
    qvb.enable_logging(str(log))
    qvb.tqopen(tmp_path / "a.txt", 31)
    qvb.tqclos(31)
    qvb.tqopen(str(tmp_path / "a.txt"), 31)
    qvb.tqclos(31)
    qvb.disable_logging()
    lines = log.read_text(encoding="utf-8").splitlines()
    assert lines[0] == lines[2] == f"tqopen({tmp_path / 'a.txt'}, 31, &error)"


def test_enabling_again_closes_the_first_file_and_appends(tmp_path):
    log = tmp_path / "calls.log"
    log.write_text("earlier\n", encoding="utf-8")
    qvb.enable_logging(str(log))
    first = qvb._quorvin_file_handler
    qvb.tqvers()
    qvb.enable_logging(str(log))
    assert first.stream is None  # closed
    assert qvb._quorvin_logger.handlers.count(first) == 0
    qvb.tqclos(5)
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "earlier",
        "tqvers(&result, &error)",
        "// (tqvers) result = 837 ",
        "tqclos(5, &error)",
    ]


def test_disabling_restores_the_silent_logger(tmp_path):
    qvb.disable_logging()  # without a previous enable: nothing to close
    qvb.enable_logging(str(tmp_path / "calls.log"), "INFO")
    assert qvb._logging_enabled is True and qvb._quorvin_logger.level == logging.INFO
    qvb.disable_logging()
    assert qvb._quorvin_file_handler is None and qvb._logging_enabled is False
    assert qvb._quorvin_logger.level == logging.CRITICAL + 1
    assert own_handlers(qvb._quorvin_logger) == [logging.NullHandler]


def test_nothing_reaches_the_root_logger(tmp_path):
    seen = []

    class Collect(logging.Handler):
        def emit(self, record):
            seen.append(record)

    root = logging.getLogger()
    collector = Collect(logging.DEBUG)
    root.addHandler(collector)
    try:
        qvb.tqvers()
        qvb.enable_logging(str(tmp_path / "calls.log"))
        qvb.tqvers()
        qvb.disable_logging()
    finally:
        root.removeHandler(collector)
    assert seen == []


def test_a_file_that_cannot_be_opened_leaves_logging_as_it_was(tmp_path):
    with pytest.raises(OSError):
        qvb.enable_logging(str(tmp_path / "no-such-folder" / "calls.log"))
    assert qvb._logging_enabled is False
