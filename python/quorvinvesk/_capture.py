"""Listing capture: the core writes a listing or a result table into a temporary file, which is read back as text.

Between `_list_to_file` and `_list_back` the core's LIST unit is a capture unit that writes into
a fresh file of the temporary folder (or another folder whose path the core can open). The files
are named after the process, so that the ones a killed process left are recognised and removed.
"""

import atexit
import os
import secrets
import tempfile
from tempfile import NamedTemporaryFile

from . import basic as qvb
from .core import IoOption, QuorvinPyError, _capture_folder, _interrupts_held

LIST_STDOUT_NUMBER = 6
LIST_FILE_NUMBER = 21
LIST_SPARE_FILE_NUMBER = 20
ERROR_FILE_NUMBER = 22

# Listing capture files are named "<prefix><process id>_<token>_<random>" in the temporary folder.
_CAPTURE_PREFIX = "quorvin_list_"
_live_captures: set[str] = set()
# The captures begun and not yet ended, as (file name, previous LIST unit), the latest last.
_open_captures: list[tuple[str, int]] = []


def _read_capture(file_name):
    """The text of a capture file with every line end as "\\n"; bytes that are not UTF-8 are read as Latin-1."""
    with open(file_name, "rb") as handle:
        data = handle.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        # Messages in the other languages of the core may carry single-byte accented letters.
        text = data.decode("latin-1")
    return text.replace("\r\n", "\n").replace("\r", "\n")


def _capture_unit(old_list_number):
    """The unit that a capture opens its file on: LIST_FILE_NUMBER, or a spare one where the LIST
    unit in force is that very unit (the caller's own file, or an enclosing capture)."""
    return LIST_FILE_NUMBER if old_list_number != LIST_FILE_NUMBER else LIST_SPARE_FILE_NUMBER


def _remove_quietly(file_name):
    _live_captures.discard(file_name)
    try:
        os.remove(file_name)
    except OSError:
        pass


def _capture_folders():
    """The folders that may hold capture files: the temporary folder and the one captures use."""
    folders = [tempfile.gettempdir()]
    try:
        folder = _capture_folder()
    except QuorvinPyError:
        return folders
    return folders if folder == folders[0] else folders + [folder]


def _remove_captures(prefix):
    """Removes every capture file whose name begins with `prefix`, in the capture folders."""
    for folder in _capture_folders():
        try:
            names = [name for name in os.listdir(folder) if name.startswith(prefix)]
        except OSError:
            continue
        for name in names:
            _remove_quietly(os.path.join(folder, name))


def _remove_live_captures():
    for file_name in list(_live_captures):
        _remove_quietly(file_name)


def _process_is_gone(pid):
    """True only when no process with this id runs. (Signal 0 asks without signalling, except on
    Windows, where os.kill ends the process: there no process counts as gone.)"""
    if pid <= 0 or os.name == "nt":
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except (OSError, OverflowError):
        return False  # exists but is not ours, or cannot be asked
    return False


def _remove_stale_captures():
    """Removes the capture files that processes which no longer run left behind (killed mid-capture)."""
    for folder in _capture_folders():
        try:
            names = os.listdir(folder)
        except OSError:
            continue
        for name in names:
            if not name.startswith(_CAPTURE_PREFIX):
                continue
            pid_text = name[len(_CAPTURE_PREFIX) :].split("_", 1)[0]
            if pid_text.isdigit() and int(pid_text) != os.getpid() and _process_is_gone(int(pid_text)):
                _remove_quietly(os.path.join(folder, name))


class _ListingCapture:
    """The listing capture of `EquilibriumCalculationBase`: the LIST unit pointed at a capture file and back. A mixin."""

    @classmethod
    def _list_to_file(cls):
        """EquilibriumCalculationBase._list_to_file(cls)

        Point the core's LIST unit at a new temporary file; return (file name, previous LIST unit)
        for _list_back. If the file cannot be opened, the LIST unit is set back before the error
        propagates.
        """
        # Held throughout, so that a Ctrl-C cannot leave the LIST unit pointed at a unit with no
        # file, or a file open that no record names; one that comes meanwhile is raised at the end.
        with _interrupts_held():
            # The caller's own LIST unit stays open on its file: closing it would lose it for good,
            # and reopening would write over it from its start.
            old_list_number = qvb.tqgio(IoOption.LIST)
            unit = _capture_unit(old_list_number)
            qvb.tqcio(IoOption.LIST, unit)
            # The name's prefix is chosen before the file exists, so a failure at any step still
            # finds the file; from then on the file is on the list of live captures, which the end
            # of the process removes.
            prefix = "%s%d_%s_" % (_CAPTURE_PREFIX, os.getpid(), secrets.token_hex(6))
            file_name = None
            capture = None
            try:
                # In a folder whose path the core can open, which the temporary folder's may not be.
                folder = _capture_folder()
                capture = NamedTemporaryFile(prefix=prefix, dir=folder, delete=False)
                file_name = capture.name
                _live_captures.add(file_name)
                capture.close()
                if folder == os.curdir:
                    relative = os.path.basename(file_name)  # relative to the working folder, so ASCII
                    _live_captures.add(relative)
                    _live_captures.discard(file_name)
                    file_name = relative
                qvb.tqopen(file_name, unit)
                _open_captures.append((file_name, old_list_number))
            except BaseException:
                _forget_capture(file_name)
                # Python's handle and the core's unit are both closed, so that no descriptor stays
                # open on the removed file.
                try:
                    _close_capture_handles(capture, unit)
                    qvb.tqcio(IoOption.LIST, old_list_number)
                finally:
                    _remove_captures(prefix)
                raise
        return (file_name, old_list_number)

    @classmethod
    def _list_back(cls, file_name, old_list_number):
        """EquilibriumCalculationBase._list_back(cls, file_name, old_list_number)

        End a capture: close the capture unit, read the file, set the LIST unit back and remove
        the file (the last two also when closing or reading fails). Returns the captured text.
        """
        with _interrupts_held():
            try:
                qvb.tqclos(_capture_unit(old_list_number))
                return _read_capture(file_name)
            finally:
                try:
                    qvb.tqcio(IoOption.LIST, old_list_number)
                finally:
                    _forget_capture(file_name)
                    _remove_quietly(file_name)


def _forget_capture(file_name):
    for i, (name, _) in enumerate(_open_captures):
        if name == file_name:
            del _open_captures[i]
            return


def _close_capture_handles(capture, unit):
    """Closes Python's handle of a capture file and the core's unit on it; closing a unit that is
    not open does nothing. Every step is taken even when an earlier one fails."""
    try:
        if capture is not None:
            capture.close()
    finally:
        qvb.tqclos(unit)


def _listing_of(cls, routine, *args):
    """What `routine(*args)` writes on the LIST unit, which is set back even when it fails.

    The whole capture runs with SIGINT held, so that a Ctrl-C cannot come between a step that
    opens and the one that would close: it is raised once the capture has ended. The routines
    captured are calls into the core, which do not look for a Ctrl-C while they run anyway."""
    with _interrupts_held():
        earlier = len(_open_captures)
        try:
            cls._list_to_file()
            routine(*args)
        finally:
            begun = _open_captures[earlier:]
            text = cls._list_back(*begun[-1]) if begun else None
    return text


# Capture files of this process go at its end; those of processes killed mid-capture, now.
atexit.register(_remove_live_captures)
_remove_stale_captures()
