"""Nothing blocks or leaks on odd files: files that are no data-file, listing capture files and
the temporary files of configuration writes, also when a process is interrupted or killed."""

import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
import warnings
from pathlib import Path

import pytest

from quorvinvesk import _capture, _config
from quorvinvesk.core import IoOption, QuorvinError

DATA = Path(__file__).resolve().parents[1] / "data"
EUTECTIC_FILE = DATA / "ideal_eutectic.dat"


@pytest.fixture
def f(no_system_loaded, monkeypatch):
    friendly = no_system_loaded
    monkeypatch.setattr(friendly.ThermochemicalSystem, "ts", None)
    friendly.ThermochemicalSystem.load(EUTECTIC_FILE)
    return friendly


@pytest.fixture
def temp_folder(tmp_path, monkeypatch):
    """A temporary folder of the test's own for every temporary file."""
    folder = tmp_path / "temp"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


def dead_pid():
    """The process id of a process that has ended."""
    child = subprocess.Popen([sys.executable, "-c", "pass"])
    child.wait()
    return child.pid


def run_python(code, home, temp, **kwargs):
    env = dict(os.environ, HOME=str(home), TMPDIR=str(temp), PYTHONDONTWRITEBYTECODE="1")
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)], env=env, **kwargs)


def wait_for(condition, timeout=30.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return False


# ---- loading files that are no data-file ---------------------------------------------------------


def test_a_fifo_is_refused_without_blocking(f, tmp_path):
    fifo = tmp_path / "pipe.dat"
    os.mkfifo(fifo)
    outcome = []

    def load():
        try:
            f.ThermochemicalSystem.load(fifo)
        except Exception as error:
            outcome.append(error)

    thread = threading.Thread(target=load, daemon=True)
    thread.start()
    thread.join(timeout=20)
    if thread.is_alive():
        with open(fifo, "w"):  # let the blocked reader go before failing
            pass
        pytest.fail("loading a FIFO blocked")
    assert (
        isinstance(outcome[0], ValueError)
        and str(outcome[0]) == f"{fifo} is not a regular file; only a data-file can be loaded"
    )
    assert f.qvb.tqnosc() == 2  # refused before the core was touched: the loaded system stays


def test_a_folder_is_refused(f, tmp_path):
    folder = tmp_path / "folder.dat"
    folder.mkdir()
    with pytest.raises(ValueError, match="is not a regular file"):
        f.ThermochemicalSystem.load(folder)
    assert f.ThermochemicalSystem.get_name_phs() == ["LIQUID", "A(s)", "B(s)"]


@pytest.mark.parametrize("content", [b"", b"\n\n"], ids=["empty", "blank-lines"])
def test_an_empty_file_is_a_read_error(f, tmp_path, content):
    empty = tmp_path / "empty.dat"
    empty.write_bytes(content)
    with pytest.raises(QuorvinError) as raised:
        f.ThermochemicalSystem.load(empty)
    assert raised.value.number == 103  # it opened; what failed is the read
    assert f.ThermochemicalSystem.current_file_path is None and f.base._caches._phs_cache is None


def test_basic_refuses_to_open_a_folder(friendly, tmp_path):
    qvb = friendly.qvb
    qvb.tqini()
    folder = tmp_path / "folder.dat"
    folder.mkdir()
    try:
        with pytest.raises(QuorvinError) as raised:
            qvb.tqopna(folder, 10)
    finally:
        qvb.tqclos(10)
    assert raised.value.number == 107  # a folder holds no records: it is not opened


# ---- listing capture files ------------------------------------------------------------------------


def capture_files(folder):
    return sorted(p.name for p in folder.iterdir() if p.name.startswith("quorvin_list_"))


def test_a_capture_file_is_named_for_this_process_and_removed(f, temp_folder, monkeypatch):
    seen = []
    real = f.qvb.tqshow
    monkeypatch.setattr(f.qvb, "tqshow", lambda: seen.append(capture_files(temp_folder)) or real())
    text = f.EquilibriumCalculation.get_str_inputs()
    assert " T = 1000.00000000 K\n" in text
    assert len(seen) == 1 and len(seen[0]) == 1 and seen[0][0].startswith("quorvin_list_%d_" % os.getpid())
    assert capture_files(temp_folder) == [] and _capture._live_captures == set()


@pytest.mark.parametrize("where", ["after the file is made", "in the core's open"])
def test_an_interrupt_while_the_capture_starts_leaves_no_file(f, temp_folder, monkeypatch, where):
    if where == "after the file is made":
        real = _capture.NamedTemporaryFile

        def interrupted(*args, **kwargs):
            real(*args, **kwargs).close()  # the file exists; the caller never learns its name
            raise KeyboardInterrupt

        monkeypatch.setattr(_capture, "NamedTemporaryFile", interrupted)
    else:

        def interrupted(*args):
            raise KeyboardInterrupt

        monkeypatch.setattr(f.qvb, "tqopen", interrupted)
    with pytest.raises(KeyboardInterrupt):
        f.EquilibriumCalculation.get_str_inputs()
    assert capture_files(temp_folder) == [] and _capture._live_captures == set()
    assert f.qvb.tqgio(IoOption.LIST) == 6


def test_stale_capture_files_of_ended_processes_are_removed(f, temp_folder):
    ended = dead_pid()
    names = {
        "quorvin_list_%d_aa_x" % ended: False,  # its process has ended
        "quorvin_list_%d_bb_x" % os.getpid(): True,  # this process's own
        "quorvin_list_%d_cc_x" % os.getppid(): True,  # a running process's
        "quorvin_list_x_dd_x": True,  # no process id: not one of ours
        "tmp_other_%d" % ended: True,  # another program's
    }
    for name in names:
        (temp_folder / name).write_text("listing")
    _capture._remove_stale_captures()
    assert {p.name for p in temp_folder.iterdir()} == {name for name, kept in names.items() if kept}


@pytest.mark.parametrize("how", ["SIGKILL", "SIGTERM"])
def test_a_capture_file_of_a_killed_process_goes_at_the_next_start(temporary_home, temp_folder, how):
    # A process killed in the middle of a printed calculation cannot remove its capture file.
    child = run_python(
        f"""
        import time
        import quorvinvesk.friendly as f
        f.ThermochemicalSystem.load({str(EUTECTIC_FILE)!r})
        f.qvb.tqshow = lambda: time.sleep(600)
        f.EquilibriumCalculation.get_str_inputs()
        """,
        temporary_home,
        temp_folder,
    )
    try:
        assert wait_for(lambda: capture_files(temp_folder))
        child.send_signal(getattr(signal, how))
        child.wait(timeout=30)
    finally:
        child.kill()
    assert capture_files(temp_folder)
    starter = run_python("import quorvinvesk.friendly", temporary_home, temp_folder)
    assert starter.wait(timeout=60) == 0
    assert capture_files(temp_folder) == []


def test_a_capture_still_open_at_the_end_of_the_process_is_removed(temporary_home, temp_folder):
    # As when Ctrl-C ends the program between the start of a capture and its end.
    child = run_python(
        f"""
        import quorvinvesk.friendly as f
        f.ThermochemicalSystem.load({str(EUTECTIC_FILE)!r})
        f.EquilibriumCalculation._list_to_file()
        raise KeyboardInterrupt
        """,
        temporary_home,
        temp_folder,
        stderr=subprocess.DEVNULL,
    )
    assert child.wait(timeout=60) != 0
    assert capture_files(temp_folder) == []


# ---- temporary files of configuration writes --------------------------------------------------------


def config_temps(home):
    return sorted(p.name for p in home.iterdir() if p.name.endswith(".tmp"))


def test_temporary_files_of_killed_writers_are_removed_at_the_next_write(friendly, temporary_home):
    ended = dead_pid()
    names = {
        ".quorvin_python.%d.abcd1234.tmp" % ended: False,  # its writer has ended
        ".quorvin_python.k3j_x9q2.tmp": False,  # no process id: no writer can own it
        ".quorvin_python.%d.abcd1234.tmp" % os.getppid(): True,  # a running writer's
        "other.%d.tmp" % ended: True,  # another program's
    }
    for name in names:
        (temporary_home / name).write_text("half")
    friendly.Info.set_update_check_config(cooldown_days=3)
    assert config_temps(temporary_home) == sorted(name for name, kept in names.items() if kept)
    assert friendly.Info.get_update_check_config()["cooldown_days"] == 3


def test_a_writer_killed_while_writing_leaves_nothing_after_the_next_write(friendly, temporary_home, temp_folder):
    child = run_python(
        """
        import os, time
        import quorvinvesk.friendly as f
        os.fsync = lambda fd: time.sleep(600)
        f.Info.set_update_check_config(cooldown_days=4)
        """,
        temporary_home,
        temp_folder,
    )
    try:
        assert wait_for(lambda: config_temps(temporary_home))
        child.kill()
        child.wait(timeout=30)
    finally:
        child.kill()
    assert config_temps(temporary_home)
    friendly.Info.set_update_check_config(cooldown_days=5)
    assert config_temps(temporary_home) == []
    assert friendly.Info.get_update_check_config()["cooldown_days"] == 5


def test_settings_that_cannot_be_stored_warn_once(friendly, temporary_home, monkeypatch):
    monkeypatch.setattr(_config, "_settings_warning_given", False)
    blocker = temporary_home / "not_a_folder"
    blocker.write_text("")
    monkeypatch.setenv("HOME", str(blocker / "home"))  # no folder can be made below a file
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        friendly.Info.set_update_check_config(cooldown_days=6)
        friendly.Info.set_density_config(new_setting=friendly.VolumeEstimateSetting.NEVER)
    assert len(caught) == 1 and caught[0].category is RuntimeWarning
    assert str(caught[0].message).startswith(
        "The Quorvin settings could not be stored in %s" % (blocker / "home" / ".quorvin_python.cfg")
    )
    assert friendly.Info.get_update_check_config()["cooldown_days"] == 30


@pytest.mark.parametrize("fallback", ["another temporary folder", "the working folder"])
def test_a_non_ascii_temporary_folder_still_gives_the_listing(f, tmp_path, monkeypatch, fallback):
    import quorvinvesk.core as core

    temp = tmp_path / "t\u00e9mp"
    temp.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(temp))
    work = tmp_path / "w\u00f6rk"
    work.mkdir()
    monkeypatch.chdir(work)
    if fallback == "the working folder":
        monkeypatch.setattr(core, "_usable_folder", lambda folder: False)
    text = f.EquilibriumCalculation.get_str_inputs()
    assert " T = 1000.00000000 K\n" in text
    assert list(temp.iterdir()) == [] and list(work.iterdir()) == [] and _capture._live_captures == set()
    assert f.qvb.tqgio(IoOption.LIST) == 6
