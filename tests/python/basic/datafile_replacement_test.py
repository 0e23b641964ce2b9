"""tqwasc over a file that is already there: the old file is replaced only by a whole new one.

Each write runs in a child process, where a small file-size limit stands in for a full disk.
"""

import os
import stat
import subprocess
import sys
from pathlib import Path

import pytest

DATA = Path(__file__).resolve().parents[2] / "data"
OLD = b"the user's data-file of 33 bytes\n"

# Reads a data-file, sets a file-size limit, writes over the target; prints the error number (0
# when none).
CHILD = r"""
import resource, signal, sys
import quorvinvesk.basic as qvb
from quorvinvesk.core import QuorvinError
source, target, limit = sys.argv[1], sys.argv[2], int(sys.argv[3])
qvb.tqini()
qvb.tqopna(source, 10)
qvb.tqrfil()
qvb.tqclos(10)
if limit:
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
try:
    qvb.tqwasc(target)
    print(0)
except QuorvinError as error:
    print(error.number)
"""


def write_in_child(target, limit=0):
    done = subprocess.run(
        [sys.executable, "-c", CHILD, str(DATA / "ideal_gas_pure_solids.dat"), str(target), str(limit)],
        capture_output=True,
        text=True,
        timeout=60,
    )
    assert done.returncode == 0, done.stderr
    return int(done.stdout.split()[-1])


@pytest.fixture
def folder(tmp_path):
    folder = tmp_path / "data"
    folder.mkdir()
    yield folder
    folder.chmod(0o700)


def read_only(folder):
    folder.chmod(0o500)


@pytest.mark.skipif(os.name != "posix", reason="file-size limits and folder modes of POSIX")
@pytest.mark.parametrize(
    "limit, prepare, number",
    [
        pytest.param(1024, None, 109, id="size-limit-1024"),
        pytest.param(100, None, 109, id="size-limit-100"),
        pytest.param(0, read_only, 107, id="read-only-folder"),
    ],
)
def test_a_failed_write_leaves_the_old_file_as_it_was(folder, limit, prepare, number):
    if prepare is read_only and os.geteuid() == 0:
        pytest.skip("the superuser writes into a read-only folder")
    target = folder / "target.dat"
    target.write_bytes(OLD)
    if prepare is not None:
        prepare(folder)
    assert write_in_child(target, limit) == number
    assert target.read_bytes() == OLD
    assert sorted(p.name for p in folder.iterdir()) == ["target.dat"]


@pytest.mark.skipif(os.name != "posix", reason="links, FIFOs and devices of POSIX")
def test_links_are_kept_and_devices_written_in_place(tmp_path):
    reference = tmp_path / "reference.dat"
    assert write_in_child(reference) == 0
    expected = reference.read_bytes()

    pointed = tmp_path / "pointed.dat"
    pointed.write_bytes(OLD)
    link = tmp_path / "link.dat"
    link.symlink_to("pointed.dat")
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    cases = [
        # target, error, what the target is afterwards
        (link, 0, lambda: link.is_symlink() and pointed.read_bytes() == expected),
        (Path("/dev/null"), 0, lambda: stat.S_ISCHR(os.stat("/dev/null").st_mode)),
        # A FIFO without a reader: refused at once, never waited on, never replaced.
        (fifo, 107, lambda: stat.S_ISFIFO(os.lstat(fifo).st_mode)),
    ]
    if Path("/dev/full").exists():
        # Opened, but no record goes out: the write failure, not "cannot be opened".
        cases.append((Path("/dev/full"), 109, lambda: stat.S_ISCHR(os.stat("/dev/full").st_mode)))
    for target, number, afterwards in cases:
        assert (target, write_in_child(target)) == (target, number)
        assert afterwards(), target
    assert sorted(p.name for p in tmp_path.iterdir()) == ["fifo", "link.dat", "pointed.dat", "reference.dat"]
