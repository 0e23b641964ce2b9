"""The user configuration file: defaults, reading rules, safe writing and the density setting."""

import os
import threading
from datetime import datetime
from pathlib import Path

import pytest

from quorvinvesk import _config
from quorvinvesk.core import Object, QuorvinInfo, VolumeEstimateSetting

DEFAULT_LINES = [
    "last_check=0",
    "last_result=",
    "cooldown_days=30",
    "notify_level=patch",
    "disable_update_check=False",
    "use_estimate_volume=IfMissing",
]


@pytest.fixture
def config_file(temporary_home):
    return temporary_home / ".quorvin_python.cfg"


def _write(path, *lines):
    path.write_text("".join(line + "\n" for line in lines), encoding="utf-8")


def test_defaults_without_a_file(friendly, config_file):
    config = friendly.Info.get_update_check_config()
    assert list(config) == [
        "last_check",
        "last_result",
        "cooldown_days",
        "notify_level",
        "disable_update_check",
        "use_estimate_volume",
    ]
    assert [config[k] for k in list(config)[:5]] == [0, "", 30, "patch", False]
    # The default text stands for the member, so a missing line behaves as IFMISSING throughout.
    assert config["use_estimate_volume"] is VolumeEstimateSetting.IFMISSING
    assert (Object._density_config, Object._volume_char) == (VolumeEstimateSetting.IFMISSING, "V+~")
    assert QuorvinInfo._UPDATES_ENABLED is True
    assert QuorvinInfo._NEXT_CHECK == datetime.fromtimestamp(30 * 86400).strftime("%Y-%m-%d %H:%M")
    assert QuorvinInfo._CONFIG_FILENAME == str(config_file)
    assert not config_file.exists()  # a read never creates the file


def test_writing_the_defaults_gives_the_six_lines(friendly, config_file):
    friendly.Info._write_config(dict(friendly.Info._CONFIG_DEFAULTS))
    assert config_file.read_text(encoding="utf-8").splitlines() == DEFAULT_LINES


@pytest.mark.parametrize(
    "lines, expected",
    [
        (["disable_update_check=TrUe"], {"disable_update_check": True}),
        (["disable_update_check=yes"], {"disable_update_check": False}),
        (["disable_update_check=1"], {"disable_update_check": False}),
        (["cooldown_days = 7"], {"cooldown_days": 30, "cooldown_days ": " 7"}),
        (["use_estimate_volume=Never"], {"use_estimate_volume": VolumeEstimateSetting.NEVER}),
        (["use_estimate_volume=sometimes"], {"use_estimate_volume": VolumeEstimateSetting.IFMISSING}),
        (["notify_level=a=b"], {"notify_level": "a=b"}),
        (["[section]", "", "#note=1"], {"#note": "1"}),
        (["last_check=5", "last_check=9"], {"last_check": 9}),
        # A bad value costs its own line only; the lines after it still count.
        (
            ["cooldown_days=3", "last_check=12.5", "notify_level=minor"],
            {"cooldown_days": 3, "last_check": 0, "notify_level": "minor"},
        ),
    ],
)
def test_reading_rules(friendly, config_file, lines, expected):
    _write(config_file, *lines)
    config = friendly.Info.get_update_check_config()
    for key, value in expected.items():
        assert config[key] == value
    if "#note" in expected:
        assert list(config)[-1] == "#note"


def test_unconvertible_next_check_does_not_break_reading(friendly, config_file):
    _write(config_file, "last_check=99999999999999999999", "notify_level=minor")
    config = friendly.Info.get_update_check_config()
    assert config["notify_level"] == "minor"
    assert QuorvinInfo._NEXT_CHECK is None


def test_extra_keys_survive_every_write_in_their_place(friendly, config_file):
    _write(config_file, "my_key=kept", "cooldown_days=4")
    friendly.Info.set_update_check_config(notify_level="major")
    assert config_file.read_text(encoding="utf-8").splitlines() == [
        "last_check=0",
        "last_result=",
        "cooldown_days=4",
        "notify_level=major",
        "disable_update_check=False",
        "use_estimate_volume=ifmissing",
        "my_key=kept",
    ]


def test_set_update_check_config(friendly, config_file):
    friendly.Info.set_update_check_config()
    assert config_file.read_text(encoding="utf-8").splitlines()[:5] == DEFAULT_LINES[:5]
    friendly.Info.set_update_check_config(cooldown_days=7.9, disable_update_check=1)
    config = friendly.Info.get_update_check_config()
    assert (config["cooldown_days"], config["disable_update_check"]) == (7, True)
    assert QuorvinInfo._UPDATES_ENABLED is False
    before = config_file.read_bytes()
    with pytest.raises(ValueError):
        friendly.Info.set_update_check_config(cooldown_days="soon")
    with pytest.raises(ValueError):
        friendly.Info.set_update_check_config(notify_level="minor\nlast_check=0")
    assert config_file.read_bytes() == before
    with pytest.raises(TypeError):
        friendly.Info.set_update_check_config(7)


def test_a_value_with_a_line_break_is_never_written(friendly, config_file):
    _write(config_file, "notify_level=minor")
    before = config_file.read_bytes()
    config = friendly.Info._read_config()
    config["extra"] = "a\rb"
    friendly.Info._write_config(config)
    assert config_file.read_bytes() == before


def test_a_failed_write_leaves_the_old_file_whole(friendly, config_file, monkeypatch):
    _write(config_file, "notify_level=minor", "cooldown_days=5")
    before = config_file.read_bytes()

    def refuse(*args):
        raise OSError("disk full")

    monkeypatch.setattr(os, "replace", refuse)
    friendly.Info.set_update_check_config(cooldown_days=9)  # swallowed
    assert config_file.read_bytes() == before
    assert sorted(p.name for p in config_file.parent.iterdir()) == [config_file.name]


def test_write_into_a_missing_folder_is_swallowed(friendly, temporary_home, monkeypatch):
    monkeypatch.setenv("HOME", str(temporary_home / "missing"))
    assert friendly.Info._write_config({"a": 1}) is None
    assert not (temporary_home / "missing").exists()


def test_path_falls_back_to_the_bare_name(friendly, monkeypatch):
    def no_home():
        raise RuntimeError("no home")

    monkeypatch.setattr(Path, "home", staticmethod(no_home))
    assert friendly.Info._get_config_path() == ".quorvin_python.cfg"


@pytest.mark.parametrize(
    "setting, text, marker",
    [
        (VolumeEstimateSetting.ALWAYS, "always", "V~"),
        (VolumeEstimateSetting.IFMISSING, "ifmissing", "V+~"),
        (VolumeEstimateSetting.NEVER, "never", "V"),
    ],
)
def test_density_setting_round_trip(friendly, config_file, setting, text, marker):
    friendly.Info.set_density_config(new_setting=setting)
    assert f"use_estimate_volume={text}" in config_file.read_text(encoding="utf-8").splitlines()
    for holder in (Object, friendly.EquilibriumCalculationBase):
        assert (holder._density_config, holder._volume_char) == (setting, marker)
    assert friendly.EquilibriumCalculation._volume_char == marker
    assert friendly.Info.read_density_config() is setting
    # A rewrite by another setter keeps the setting as itself.
    friendly.Info.set_update_check_config(cooldown_days=2)
    assert friendly.Info.read_density_config() is setting


def test_density_setting_refuses_other_types(friendly, config_file):
    with pytest.raises(TypeError) as caught:
        friendly.Info.set_density_config(new_setting="always")
    assert str(caught.value) == "Invalid option type. VolumeEstimateSetting expected."
    assert not config_file.exists()


def test_concurrent_changes_are_not_lost(friendly, config_file):
    def change(index):
        for _ in range(20):
            friendly.Info.set_update_check_config(
                **{"cooldown_days": index} if index % 2 else {"notify_level": f"n{index}"}
            )

    threads = [threading.Thread(target=change, args=(i,)) for i in range(1, 5)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=30)
    config = friendly.Info.get_update_check_config()
    assert config["cooldown_days"] in (1, 3) and config["notify_level"] in ("n2", "n4")
    assert len(config) == 6


def test_a_line_that_is_not_utf8_costs_only_itself_and_is_written_back(friendly, config_file):
    config_file.write_bytes(
        b"cooldown_days=4\n# caf\xe9 note\nnotify_level=minor\nbad=\xff\xfe\nuse_estimate_volume=never\n"
    )
    config = friendly.Info.get_update_check_config()
    assert (config["cooldown_days"], config["notify_level"]) == (4, "minor")
    assert config["use_estimate_volume"] is VolumeEstimateSetting.NEVER
    assert "bad" not in config
    friendly.Info.set_update_check_config(cooldown_days=9)
    assert config_file.read_bytes().split(os.linesep.encode()) == [
        b"last_check=0",
        b"last_result=",
        b"cooldown_days=9",
        b"notify_level=minor",
        b"disable_update_check=False",
        b"use_estimate_volume=never",
        b"# caf\xe9 note",
        b"bad=\xff\xfe",
        b"",
    ]


def test_every_line_that_is_not_a_setting_of_ours_survives_a_write(friendly, config_file):
    _write(
        config_file,
        "# my notes",
        "",
        "[section]",
        "  my_key = spaced  ",
        "dup=1",
        "dup=2",
        "cooldown_days=5",
        "last_check=12.5",
    )
    friendly.Info.set_density_config(new_setting=VolumeEstimateSetting.ALWAYS)
    lines = config_file.read_text(encoding="utf-8").splitlines()
    assert lines == [
        "last_check=0",
        "last_result=",
        "cooldown_days=5",
        "notify_level=patch",
        "disable_update_check=False",
        "use_estimate_volume=always",
        "# my notes",
        "",
        "[section]",
        "  my_key = spaced  ",
        "dup=1",
        "dup=2",
    ]
    config = friendly.Info._read_config()
    assert (config["my_key "], config["dup"]) == (" spaced", "2")
    # A changed value of another key goes to the line a read takes, the last one.
    config["dup"], config["new_key"] = "3", "x"
    friendly.Info._write_config(config)
    assert config_file.read_text(encoding="utf-8").splitlines()[-3:] == ["dup=1", "dup=3", "new_key=x"]


def test_a_write_goes_through_a_symbolic_link_to_its_target(friendly, config_file, tmp_path):
    target = tmp_path / "dotfiles" / "quorvin.cfg"
    target.parent.mkdir()
    _write(target, "# kept", "notify_level=minor")
    config_file.symlink_to(target)
    friendly.Info.set_update_check_config(cooldown_days=3)
    assert config_file.is_symlink() and os.readlink(config_file) == str(target)
    assert target.read_text(encoding="utf-8").splitlines() == [
        "last_check=0",
        "last_result=",
        "cooldown_days=3",
        "notify_level=minor",
        "disable_update_check=False",
        "use_estimate_volume=ifmissing",
        "# kept",
    ]
    assert sorted(p.name for p in target.parent.iterdir()) == ["quorvin.cfg"]


def test_a_file_that_cannot_be_read_is_not_replaced(friendly, config_file, monkeypatch):
    _write(config_file, "my_key=kept")

    def refuse(path, mode="r", *args, **kwargs):
        if os.fspath(path) == str(config_file):
            raise PermissionError(13, "Permission denied", str(path))
        return open(path, mode, *args, **kwargs)

    monkeypatch.setattr(_config, "open", refuse, raising=False)
    monkeypatch.setattr(_config, "_settings_warning_given", False)
    with pytest.warns(RuntimeWarning, match="could not be stored"):
        friendly.Info._write_config(dict(friendly.Info._CONFIG_DEFAULTS))
    assert config_file.read_text(encoding="utf-8") == "my_key=kept\n"


# Sets one setting `count` times from its own process, each write a read-modify-write of the file.
_WRITER = r"""
import sys
import quorvinvesk.friendly as f
f.Info._UPDATE_SERVER_URL = None
key, count = sys.argv[1], int(sys.argv[2])
for i in range(1, count + 1):
    if key == "cooldown_days":
        f.Info.set_update_check_config(cooldown_days=i)
    else:
        f.Info.set_update_check_config(notify_level="level%d" % i)
"""


@pytest.mark.skipif(os.name != "posix", reason="the lock between processes is POSIX's advisory lock")
def test_two_processes_writing_at_once_keep_each_others_settings(config_file, temporary_home):
    import subprocess
    import sys

    _write(config_file, "disable_update_check=True", "# kept")
    count = 150
    environment = dict(os.environ, HOME=str(temporary_home))
    writers = [
        subprocess.Popen(
            [sys.executable, "-c", _WRITER, key, str(count)], env=environment, stderr=subprocess.PIPE, text=True
        )
        for key in ("cooldown_days", "notify_level")
    ]
    for writer in writers:
        assert writer.wait(timeout=120) == 0, writer.stderr.read()
    lines = config_file.read_text(encoding="utf-8").splitlines()
    assert "cooldown_days=%d" % count in lines
    assert "notify_level=level%d" % count in lines
    assert "disable_update_check=True" in lines and "# kept" in lines
    assert sorted(p.name for p in config_file.parent.iterdir()) == [config_file.name]
