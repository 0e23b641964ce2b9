"""Exception notes that say what to do where the error's own text cannot: the text stays as the
core or the Python runtime gives it, and the note follows it in the traceback."""

from contextlib import contextmanager

from . import basic as qvb
from .core import QuorvinError

# What each count of TQSIZE and TQUSED counts, in their order.
_CAPACITY_NAMES = (
    "constituents",
    "system components",
    "mixture phases",
    "excess Gibbs energy coefficients in a mixture phase",
    "excess magnetic coefficients in a mixture phase",
    "sublattices in a mixture phase",
    "constituents on a sublattice",
    "oxide constituents in a quasichemical phase",
    "Gibbs energy or heat capacity ranges for a constituent",
    "Gibbs energy or heat capacity ranges",
    "constituents with P,T-dependent molar volumes",
)

STREAM_AMOUNTS_NOTE = (
    "A stream is defined: incoming amounts are now set through streams (StreamCalculation.set_st, "
    "StreamCalculation.set_IA_pc), not as conditions. Only loading a data-file again clears the streams."
)

ASCII_PATH_NOTE = (
    "The path of a data-file must be ASCII: the core opens files by ASCII paths only. Copy the "
    "file to a folder whose path is ASCII, or load it by a relative path from its own folder."
)


def _add_note_once(error, note):
    if note not in getattr(error, "__notes__", ()):
        error.add_note(note)


@contextmanager
def stream_amount_notes():
    """Notes on the core's refusal (504) of an incoming amount as a condition once a stream exists."""
    try:
        yield
    except QuorvinError as error:
        if error.number == 504:
            _add_note_once(error, STREAM_AMOUNTS_NOTE)
        raise


def capacity_excess():
    """What the data-file just read holds beyond the capacities of this library, as texts such as
    "the data-file has 4 system components; this library holds at most 3" (empty when nothing)."""
    try:
        used, size = qvb.tqused(), qvb.tqsize()
    except Exception:
        return []
    return [
        "the data-file has %d %s; this library holds at most %d" % (u, name, s)
        for name, u, s in zip(_CAPACITY_NAMES, used, size)
        if u > s
    ]


def note_load_failure(error):
    """Adds to a refused load (read error 103) the capacities the data-file goes beyond."""
    if getattr(error, "number", None) != 103:
        return error
    for excess in capacity_excess():
        _add_note_once(error, excess[0].upper() + excess[1:] + ".")
    return error


def note_ascii_path(error):
    _add_note_once(error, ASCII_PATH_NOTE)
    return error
