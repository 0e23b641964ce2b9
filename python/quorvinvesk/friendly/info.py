"""Info: the library's banner, version and array sizes, the user configuration file and the update check.

Importing it starts the background update check and reads the density setting of the user
configuration file, which the calculations start with.
"""

import threading
import time
import warnings
from typing import Any

from .. import __version__ as _package_version
from .. import basic as qvb
from .._config import _config_lock, _ConfigFile, _volume_char_of
from .._update_check import _RefusedServiceAddress, _UpdateService
from ..core import Object, QuorvinInfo, VolumeEstimateSetting
from .base import FRIENDLY, _StaticClass
from .conditions import EquilibriumCalculationBase

_ARRAY_SIZE_KEYS = ("na", "nb", "nc", "nd", "ne", "nf", "ng", "nh", "ni", "nj", "nk")
_ARRAY_SIZE_ROWS = (
    "a %5i Constituents.\n",
    "b %5i System components.\n",
    "c %5i Mixture phases.\n",
    "d %5i Excess Gibbs energy coefficients for a mixture phase.\n",
    "e %5i Excess magnetic coefficients for a mixture phase.\n",
    "f %5i Sublattices for a mixture phase.\n",
    "g %5i Constituents of a sublattice.\n",
    "h %5i Oxide constituents of a phase described by the Gaye-Kapoor-Frohberg or modified quasichemical formalisms.\n",
    "i %5i Gibbs energy/heat capacity equations for a constituent.\n",
    "j %5i Gibbs energy/heat capacity equations.\n",
    "k %5i Constituents with P,T-dependent molar volumes.\n",
)


def _array_size_report(title: str, sizes: tuple[int, ...]) -> str:
    text = title + "\n" + "=" * len(title) + "\n"
    for row, size in zip(_ARRAY_SIZE_ROWS, sizes):
        text += row % size
    return text


class Info(_ConfigFile, _UpdateService, metaclass=_StaticClass, serialised=False):
    """Information about the library and the user's settings: a static class, used without instances.

    It reports the core's copyright banner, the package version and the core's array sizes,
    keeps the user configuration file (update-check preferences and the density setting) and
    runs the update check.
    """

    __module__ = FRIENDLY

    _CONFIG_FILENAME = ".quorvin_python.cfg"
    # No update service is configured by default: the check is then skipped without any
    # network traffic. Set this (or the configuration key "update_server_url") to the full
    # address of the service's "/INFO" endpoint.
    _UPDATE_SERVER_URL = None
    _PACKAGE_URL = None  # None: "/packages" on the update service's host
    _RELEASE_NOTES_URL = None  # None: "/doc/quorvin/release-notes.html" on that host
    _DEFAULT_COOLDOWN_DAYS = 30
    _FAILED_CHECK_RETRY_DAYS = 1
    _DEFAULT_NOTIFY_LEVEL = "patch"
    _CONFIG_DEFAULTS = {
        "last_check": 0,
        "last_result": "",
        "cooldown_days": _DEFAULT_COOLDOWN_DAYS,
        "notify_level": _DEFAULT_NOTIFY_LEVEL,
        "disable_update_check": False,
        "use_estimate_volume": "IfMissing",
    }
    _UPDATE_SERVER_CONFIG_KEY = "update_server_url"
    _MAX_RESPONSE_BYTES = 1 << 20  # the version list is small; refuse anything larger

    @classmethod
    def get_copyright_message(cls) -> str:
        """Info.get_copyright_message(cls)

        Get the Quorvin copyright message.

        :return: str, the core's banner of three lines
        """
        return qvb.tqcprt()

    @classmethod
    def set_density_config(cls, *, new_setting: "object") -> None:
        """Info.set_density_config(cls, *, new_setting: object)

        Set persistent density configuration.

        :return: None
        """
        if not isinstance(new_setting, VolumeEstimateSetting):
            raise TypeError("Invalid option type. VolumeEstimateSetting expected.")
        with _config_lock:
            config = cls._read_config()
            config["use_estimate_volume"] = new_setting.name.lower()
            Object._density_config = new_setting
            EquilibriumCalculationBase._density_config = new_setting
            volume_char = _volume_char_of(new_setting)
            EquilibriumCalculationBase._volume_char = volume_char
            Object._volume_char = volume_char
            cls._write_config(config)
        return None

    @classmethod
    def read_density_config(cls, /) -> "VolumeEstimateSetting":
        """Info.read_density_config(cls, /) -> VolumeEstimateSetting

        Get the current persistent density configuration.

        :return: VolumeEstimateSetting
        """
        return cls._read_config()["use_estimate_volume"]

    @classmethod
    def set_update_check_config(
        cls,
        *,
        cooldown_days: int | None = None,
        notify_level: str | None = None,
        disable_update_check: bool | None = None,
    ) -> None:
        """Info.set_update_check_config(cls, *, cooldown_days=None, notify_level=None, disable_update_check=None)

        Set persistent update check configuration.

        :return: None
        """
        with _config_lock:
            config = cls._read_config()
            if cooldown_days is not None:
                config["cooldown_days"] = int(cooldown_days)
            if notify_level is not None:
                text = str(notify_level)
                if "\n" in text or "\r" in text:
                    raise ValueError("notify_level must not contain a line break")
                config["notify_level"] = text
            if disable_update_check is not None:
                config["disable_update_check"] = bool(disable_update_check)
            cls._write_config(config)
        return None

    @classmethod
    def get_update_check_config(cls) -> dict[str, Any]:
        """Info.get_update_check_config(cls)

        Get current update check configuration.

        :return: dict of the settings by key (last_check in seconds since the epoch, last_result, cooldown_days, notify_level, disable_update_check, use_estimate_volume), the defaults for those not stored
        """
        return cls._read_config()

    @classmethod
    def check_for_updates(cls, force: bool = False) -> dict[str, Any]:
        """Info.check_for_updates(cls, force=False)

        Check whether a newer release of Quorvin for Python is published. Returns a dictionary
        describing the outcome; with force=True the waiting windows are ignored.
        """
        config = cls._read_config()
        if config.get("disable_update_check"):
            return {"skipped": True, "reason": "opted-out"}
        if not cls._service_address(config):
            return {"skipped": True, "reason": "no-service"}
        now = int(time.time())
        last_check = int(config.get("last_check", 0))
        cooldown_days = int(config.get("cooldown_days", cls._DEFAULT_COOLDOWN_DAYS))
        notify_level = config.get("notify_level", cls._DEFAULT_NOTIFY_LEVEL)
        last_result = config.get("last_result", "")
        if not force:
            elapsed = now - last_check
            if last_result == "fail":
                if elapsed < cls._FAILED_CHECK_RETRY_DAYS * 86400:
                    return {"skipped": True, "reason": "recent-fail"}
            elif elapsed < cooldown_days * 86400:
                return {"skipped": True, "reason": "cooldown"}
        try:
            latest = cls._get_latest_version(timeout=8)
        except _RefusedServiceAddress as error:
            # Not a network failure: the address is one the check will not contact.
            cls._record_check(now, "fail")
            warnings.warn("Could not check for Quorvin for Python updates: " + str(error), RuntimeWarning, stacklevel=2)
            return {"skipped": False, "error": str(error), "network_error": False, "refused_address": True}
        except Exception as error:
            cls._record_check(now, "fail")
            warnings.warn(
                "Could not check for Quorvin for Python updates: network error.", RuntimeWarning, stacklevel=2
            )
            return {"skipped": False, "error": str(error), "network_error": True}
        current = cls.get_version_number()
        notify, level = cls._is_update_available(current, latest, notify_level)
        cls._record_check(now, "ok")

        class QuorvinUpdateWarning(UserWarning):
            pass

        if notify:
            package_url, release_notes_url = cls._service_pages()
            message = (
                "A new version of Quorvin for Python is available!\n"
                f"Current version: {current}\n"
                f"Latest version: {latest}\n"
                f"Check the release notes: {release_notes_url}\n"
                f"To update, use the Installer in Tessaron or visit: {package_url}\n"
            )
            warnings.warn(message, QuorvinUpdateWarning, stacklevel=1)
            return {
                "update_available": True,
                "current_version": current,
                "latest_version": latest,
                "level": level,
                "notified": True,
            }
        return {"update_available": False, "current_version": current, "latest_version": latest, "notified": False}

    @staticmethod
    def _auto_check_on_import() -> None:
        def run() -> None:
            try:
                Info.check_for_updates(force=False)
            except Exception:
                pass

        threading.Thread(target=run, daemon=True).start()

    @classmethod
    def get_version_number(cls) -> str:
        """Info.get_version_number(cls)

        Get the Quorvin for Python version number.

        :return: str, the package version "major.minor.patch"
        """
        return _package_version

    @classmethod
    def get_array_size_max_dict(cls) -> dict[str, int]:
        """Info.get_array_size_max_dict(cls)

        Get Quorvin's maximum internal array dimensions as a dictionary.

        :return: dict of the dimension keys "na" to "nk" to int
        """
        return dict(zip(_ARRAY_SIZE_KEYS, qvb.tqsize()))

    @classmethod
    def get_array_size_max_list(cls) -> list[int]:
        """Info.get_array_size_max_list(cls)

        Get Quorvin's maximum internal array dimensions as a list.

        :return: list of 11 int, the dimensions "na" to "nk" in order
        """
        return list(qvb.tqsize())

    @classmethod
    def get_array_size_max_str(cls) -> str:
        """Info.get_array_size_max_str(cls)

        Print Quorvin's maximum internal array dimensions to a string.

        :return: str: a title, its underline and one row per dimension
        """
        return _array_size_report("Quorvin Maximum Internal Array Dimensions", qvb.tqsize())

    @classmethod
    def get_array_size_used_dict(cls) -> dict[str, int]:
        """Info.get_array_size_used_dict(cls)

        Get Quorvin's currently used internal array dimensions as a dictionary.

        :return: dict of the dimension keys "na" to "nk" to int
        """
        return dict(zip(_ARRAY_SIZE_KEYS, qvb.tqused()))

    @classmethod
    def get_array_size_used_list(cls) -> list[int]:
        """Info.get_array_size_used_list(cls)

        Get Quorvin's currently used internal array dimensions as a list.

        :return: list of 11 int, the dimensions "na" to "nk" in order
        """
        return list(qvb.tqused())

    @classmethod
    def get_array_size_used_str(cls) -> str:
        """Info.get_array_size_used_str(cls)

        Print Quorvin's currently used internal array dimensions to a string.

        :return: str: a title, its underline and one row per dimension
        """
        return _array_size_report("Quorvin Currently Used Internal Array Dimensions", qvb.tqused())

    @classmethod
    def get_object(cls) -> QuorvinInfo:
        """Info.get_object(cls)

        Extract the information about Quorvin into a
        quorvin.core.QuorvinInfo object.

        :return: a new QuorvinInfo
        """
        return QuorvinInfo(
            cls.get_copyright_message(),
            cls.get_version_number(),
            cls.get_array_size_max_dict(),
            cls.get_array_size_used_dict(),
        )


Info._auto_check_on_import()
Info.read_density_config()
# The calculations start with the density setting of the configuration file.
EquilibriumCalculationBase._volume_char = Object._volume_char
EquilibriumCalculationBase._density_config = Object._density_config
