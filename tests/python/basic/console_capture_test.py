"""capture_qv_stdout routes the core's LIST output through print, in a private file it removes."""

import os
import tempfile

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import IoOption, QuorvinError


@pytest.fixture
def capture_folder(tmp_path, monkeypatch):
    folder = tmp_path / "capture"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


def write_lines(*texts):
    for text in texts:
        qvb.tqwstr(IoOption.LIST, text)
    return len(texts)


def test_captured_output_is_printed_and_the_result_passed_through(capfd, capture_folder, tmp_path):
    captured = qvb.capture_qv_stdout(write_lines)
    assert captured.__qualname__ == "capture_qv_stdout.<locals>.inner"
    assert captured("first line", "second line") == 2
    # The core writes each record behind one blank; print adds the final line feed.
    assert capfd.readouterr().out == " first line\n second line\n\n"
    assert list(capture_folder.iterdir()) == []
    assert list(tmp_path.iterdir()) == [capture_folder]  # nothing in the working folder
    assert qvb.tqgio(IoOption.LIST) == 6


def test_the_file_is_private_while_the_call_runs(capture_folder):
    seen = []

    def look():
        seen.extend(capture_folder.iterdir())
        assert qvb.tqgio(IoOption.LIST) == 99

    qvb.capture_qv_stdout(look)()
    assert len(seen) == 1 and not seen[0].exists()


def test_a_raising_call_restores_the_unit_and_removes_the_file(capfd, capture_folder):
    class Failure(Exception):
        pass

    failure = Failure()

    def write_then_fail():
        qvb.tqwstr(IoOption.LIST, "before the failure")
        raise failure

    with pytest.raises(Failure) as raised:
        qvb.capture_qv_stdout(write_then_fail)()
    assert raised.value is failure
    assert capfd.readouterr().out == " before the failure\n\n"
    assert list(capture_folder.iterdir()) == []
    assert qvb.tqgio(IoOption.LIST) == 6
    # Unit 99 is closed again: writing to it now fails.
    qvb.tqcio(IoOption.LIST, 99)
    with pytest.raises(QuorvinError) as refused:
        qvb.tqwstr(IoOption.LIST, "x")
    assert refused.value.number == 109


def test_a_core_error_inside_the_call_propagates_after_the_clean_up(capture_folder):
    def refused():
        qvb.tqcio(IoOption.LANGUAGE, 0)

    with pytest.raises(QuorvinError) as raised:
        qvb.capture_qv_stdout(refused)()
    assert raised.value.number == 106
    assert list(capture_folder.iterdir()) == []
    assert qvb.tqgio(IoOption.LIST) == 6


def test_without_the_console_as_list_unit_the_output_is_left_alone(capfd, tmp_path):
    qvb.tqopen(tmp_path / "list.txt", 31)
    qvb.tqcio(IoOption.LIST, 31)
    captured = qvb.capture_qv_stdout(write_lines)
    assert captured.__qualname__ == "capture_qv_stdout.<locals>.inner_unmodified"
    assert captured("to the file") == 1
    qvb.tqclos(31)
    assert capfd.readouterr().out == ""
    assert (tmp_path / "list.txt").read_text() == " to the file\n"


def test_the_choice_is_made_when_decorating(capfd, capture_folder, tmp_path):
    captured = qvb.capture_qv_stdout(write_lines)
    qvb.tqopen(tmp_path / "list.txt", 31)
    qvb.tqcio(IoOption.LIST, 31)
    captured("still captured")
    qvb.tqclos(31)
    assert capfd.readouterr().out == " still captured\n\n"
    assert qvb.tqgio(IoOption.LIST) == 31  # the unit in force before the call comes back


def test_captured_calls_are_logged_in_order(capture_folder, tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    qvb.capture_qv_stdout(write_lines)("x")
    qvb.disable_logging()
    lines = log.read_text(encoding="utf-8").splitlines()
    assert lines[0:2] == ["tqgio(opt, &result, &error)", "// (tqgio) result = 6"]  # the decoration
    assert lines[2:4] == ["tqgio(opt, &result, &error)", "// (tqgio) result = 6"]  # the unit to restore
    assert lines[4].startswith(f"tqopen({capture_folder}{os.sep}") and lines[4].endswith(", 99, &error)")
    assert lines[5:] == [
        "char* opt = LIST",
        "tqcio(opt, 99, &error)",
        "tqwstr(opt, c_text, &error)",
        "tqclos(99, &error)",
        "char* opt = LIST",
        "tqcio(opt, 6, &error)",
    ]


def test_a_decorated_method_binds_its_instance(capfd, capture_folder):
    class Report:
        @qvb.capture_qv_stdout
        def write(self, text):
            qvb.tqwstr(IoOption.LIST, text)
            return self

    report = Report()
    assert report.write("bound") is report
    assert capfd.readouterr().out == " bound\n\n"


# A temporary folder whose path is not ASCII: the core cannot open a file there, so the capture
# picks another folder, and the decorated function runs.
@pytest.fixture
def non_ascii_temp(tmp_path, monkeypatch):
    folder = tmp_path / "t\u00e9mp \u6e29\u5ea6"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


def test_a_non_ascii_temporary_folder_still_captures(capfd, non_ascii_temp):
    import quorvinvesk.core as core

    assert core._capture_folder().isascii()
    assert qvb.capture_qv_stdout(write_lines)("through another folder") == 1
    assert capfd.readouterr().out == " through another folder\n\n"
    assert list(non_ascii_temp.iterdir()) == []
    assert qvb.tqgio(IoOption.LIST) == 6


def test_without_another_temporary_folder_the_working_folder_holds_the_file(
    capfd, non_ascii_temp, tmp_path, monkeypatch
):
    import quorvinvesk.core as core

    work = tmp_path / "w\u00f6rk"
    work.mkdir()
    monkeypatch.chdir(work)
    monkeypatch.setattr(core, "_usable_folder", lambda folder: False)
    seen = []

    def look():
        seen.extend(p.name for p in work.iterdir())
        return write_lines("in the working folder")

    assert qvb.capture_qv_stdout(look)() == 1
    assert capfd.readouterr().out == " in the working folder\n\n"
    assert len(seen) == 1 and seen[0].startswith("qv_list_") and list(work.iterdir()) == []


def test_without_any_folder_the_core_can_open_the_error_says_why(non_ascii_temp, monkeypatch):
    import quorvinvesk.core as core

    monkeypatch.setattr(core, "_usable_folder", lambda folder: False)
    monkeypatch.setattr(core._os, "access", lambda path, mode: False)
    ran = []
    with pytest.raises(core.QuorvinPyError, match="is not ASCII, which the core cannot open.*TMPDIR"):
        qvb.capture_qv_stdout(lambda: ran.append(1))()
    assert ran == [] and qvb.tqgio(IoOption.LIST) == 6
