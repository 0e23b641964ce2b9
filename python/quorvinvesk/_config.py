"""The user configuration file: the update-check preferences and the density setting.

One setting a line, "key=value", in ".quorvin_python.cfg" of the user's home folder. Reading
never fails (a bad line costs itself only); writing replaces the file whole through a new file
renamed over it, keeps the lines it does not know, and warns once per process when it cannot.
"""

import os
import tempfile
import threading
import warnings
from datetime import datetime
from pathlib import Path

from ._capture import _process_is_gone
from .core import Object, QuorvinInfo, VolumeEstimateSetting

try:
    import fcntl
except ImportError:  # Windows: the threads of one process are kept apart only
    fcntl = None  # type: ignore[assignment]


class _ConfigLock:
    """The lock around every read-modify-write of the user configuration file, so that neither
    another thread nor another process writes back an older copy over a change made meanwhile.

    Within the process a reentrant thread lock; across processes, while the outermost holder
    holds it, an advisory lock on the folder of the file. The folder, not the file: the file is
    replaced by a rename, which a lock held on the old file would not see, and a lock file of its
    own would be one more file in the user's home folder. Every holder reads the file again
    after taking the lock, so the keys it does not set keep what the other process wrote.
    """

    def __init__(self):
        self._thread_lock = threading.RLock()
        self._depth = 0
        self._folder_handle = None
        # The class whose configuration file the lock guards (Info), set when it is made.
        self.owner = None

    def __enter__(self):
        self._thread_lock.acquire()
        self._depth += 1
        if self._depth == 1:
            self._folder_handle = _lock_config_folder(self.owner)
        return self

    def __exit__(self, *exc_info):
        try:
            if self._depth == 1 and self._folder_handle is not None:
                os.close(self._folder_handle)  # closing gives the lock up
                self._folder_handle = None
        finally:
            self._depth -= 1
            self._thread_lock.release()
        return False


def _lock_config_folder(owner):
    """A descriptor of the configuration file's folder, locked against the other processes; None
    where no such lock can be taken (the write then goes on, as it did without one)."""
    if fcntl is None or owner is None:
        return None
    try:
        path = os.path.realpath(owner._get_config_path())
        handle = os.open(os.path.dirname(path) or os.curdir, os.O_RDONLY | getattr(os, "O_CLOEXEC", 0))
    except Exception:
        return None
    try:
        fcntl.flock(handle, fcntl.LOCK_EX)
    except OSError:
        os.close(handle)
        return None
    return handle


_config_lock = _ConfigLock()


def _volume_char_of(setting):
    if setting == VolumeEstimateSetting.ALWAYS:
        return "V~"
    if setting == VolumeEstimateSetting.IFMISSING:
        return "V+~"
    return "V"


def _volume_setting_of(text):
    text = text.lower()
    if text == "always":
        return VolumeEstimateSetting.ALWAYS
    if text == "never":
        return VolumeEstimateSetting.NEVER
    return VolumeEstimateSetting.IFMISSING


def _config_text(value):
    # The density setting is stored as its lower-case name so that it reads back as itself.
    if isinstance(value, VolumeEstimateSetting):
        return value.name.lower()
    if isinstance(value, str):
        return value
    return format(value, "")


_CONFIG_TEMP_PREFIX = ".quorvin_python."


# Set back to False to have the warning that the user settings could not be stored given again.
_settings_warning_given = False


def _warn_settings_not_stored(path, reason):
    """Warns, once per process, that the user settings could not be stored; the program goes on."""
    global _settings_warning_given
    if _settings_warning_given:
        return
    _settings_warning_given = True
    warnings.warn(
        "The Quorvin settings could not be stored in %s (%s); they stay as they were." % (path, reason),
        RuntimeWarning,
        stacklevel=3,
    )


def _remove_stale_config_temps(folder):
    """Removes the temporary files of configuration writes that a killed process left in `folder`."""
    try:
        names = os.listdir(folder)
    except OSError:
        return
    for name in names:
        if not (name.startswith(_CONFIG_TEMP_PREFIX) and name.endswith(".tmp")):
            continue
        pid_text = name[len(_CONFIG_TEMP_PREFIX) :].split(".", 1)[0]
        # A name without a process id has no writer that could still be at work on it.
        if not pid_text.isdigit() or (int(pid_text) != os.getpid() and _process_is_gone(int(pid_text))):
            try:
                os.remove(os.path.join(folder, name))
            except OSError:
                pass


def _config_file_lines(path):
    """The lines of the configuration file as (raw bytes, key, value); key and value are None on a
    line that holds no setting: no "=", or bytes that are not UTF-8 (only that line is lost to the
    reading, and it is written back as it was). No file: no lines."""
    if not os.path.exists(path):
        return []
    with open(path, "rb") as stream:
        data = stream.read()
    lines = []
    for raw in data.splitlines(keepends=True):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError:
            lines.append((raw, None, None))
            continue
        if "=" not in text:
            lines.append((raw, None, None))
            continue
        key, value = text.strip().split("=", 1)
        lines.append((raw, key, value))
    return lines


def _config_lines_to_write(path, texts, known_keys):
    """The bytes of the lines of a new configuration file holding the settings `texts`.

    The known settings come first, in their order; then every other line of the file on disk
    as it stands (other keys, comments, blank lines, lines that are not UTF-8), a line of another
    key taking the new value where `texts` changes it; then the settings the file does not hold.
    """

    def line(key):
        return (key + "=" + texts[key] + os.linesep).encode("utf-8")

    out = [line(key) for key in known_keys if key in texts]
    # A file that cannot be read is not replaced: the caller's write fails and says so.
    on_disk = _config_file_lines(path)
    # The last line of a key is the one a read takes: that is where a changed value goes.
    last_of = {key: i for i, (_, key, _) in enumerate(on_disk) if key is not None}
    written = set(known_keys)
    for i, (raw, key, value) in enumerate(on_disk):
        if key in known_keys:
            continue
        if key is not None and key in texts and last_of[key] == i and texts[key] != value:
            raw = line(key)
        if not raw.endswith((b"\n", b"\r")):
            raw += os.linesep.encode("ascii")
        out.append(raw)
        written.add(key)
    out += [line(key) for key in texts if key not in written]
    return out


class _ConfigFile:
    """The configuration file of `Info`: where it is, reading it, writing it whole. A mixin of `Info`."""

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        _config_lock.owner = cls

    @classmethod
    def _get_config_path(cls):
        """Info._get_config_path(cls)"""
        try:
            return str(Path.home() / cls._CONFIG_FILENAME)
        except Exception:
            return cls._CONFIG_FILENAME

    @classmethod
    def _read_config(cls):
        """Info._read_config(cls)"""
        config = dict(cls._CONFIG_DEFAULTS)
        path = cls._get_config_path()
        try:
            for _, key, value in _config_file_lines(path):
                if key is None:
                    continue
                try:
                    if key == "disable_update_check":
                        config[key] = value.lower() == "true"
                    elif key in ("last_check", "cooldown_days"):
                        config[key] = int(value)
                    elif key == "use_estimate_volume":
                        config[key] = _volume_setting_of(value)
                    else:
                        config[key] = value
                except ValueError:
                    continue  # a bad value costs its own line only
        except Exception:
            pass
        # The default is the text "IfMissing"; the setting in force is always a member.
        if not isinstance(config["use_estimate_volume"], VolumeEstimateSetting):
            config["use_estimate_volume"] = _volume_setting_of(str(config["use_estimate_volume"]))
        setting = config["use_estimate_volume"]

        QuorvinInfo._CONFIG_FILENAME = path
        QuorvinInfo._UPDATES_ENABLED = config["disable_update_check"] is False
        try:
            next_check = datetime.fromtimestamp(config["last_check"] + config["cooldown_days"] * 86400)
            QuorvinInfo._NEXT_CHECK = next_check.strftime("%Y-%m-%d %H:%M")
        except (OverflowError, OSError, ValueError, TypeError):
            # A time the platform cannot convert must not break every read (the import included).
            QuorvinInfo._NEXT_CHECK = None
        Object._density_config = setting
        Object._volume_char = _volume_char_of(setting)
        return config

    @classmethod
    def _write_config(cls, config):
        """Info._write_config(cls, config)"""
        path = cls._get_config_path()
        try:
            texts = {}
            for key, value in config.items():
                key, text = str(key), _config_text(value)
                if "=" in key or any(c in key or c in text for c in "\r\n"):
                    # Would not read back as itself: write nothing.
                    _warn_settings_not_stored(path, "the setting %r cannot be written as one line" % key)
                    return None
                texts[key] = text
            # A symbolic link stays a link: the file it points to is the one replaced.
            path = os.path.realpath(path)
            lines = _config_lines_to_write(path, texts, tuple(cls._CONFIG_DEFAULTS))
            # A new file beside the old one, renamed over it: a failure never leaves a cut file.
            # Its name carries the process id, so that one a killed process left is recognised.
            folder = os.path.dirname(os.path.abspath(path))
            _remove_stale_config_temps(folder)
            handle, temp_path = tempfile.mkstemp(
                prefix="%s%d." % (_CONFIG_TEMP_PREFIX, os.getpid()), suffix=".tmp", dir=folder
            )
            try:
                with os.fdopen(handle, "wb") as stream:
                    stream.writelines(lines)
                    stream.flush()
                    os.fsync(stream.fileno())
                if os.path.exists(path):
                    os.chmod(temp_path, os.stat(path).st_mode & 0o7777)
                os.replace(temp_path, path)
            except BaseException:
                try:
                    os.unlink(temp_path)
                except OSError:
                    pass
                raise
        except Exception as error:
            _warn_settings_not_stored(path, error)
        return None
