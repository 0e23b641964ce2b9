"""The update check: asks the update service for the newest published version of the package.

No service is configured by default, and then nothing is sent. The service is reached over HTTPS
only (plain HTTP to this machine aside), redirects included; its answer is a small JSON list.
The outcome and its time are kept in the user configuration file, which sets the waiting windows.
"""

import ipaddress
import json
import time
import urllib.error
import urllib.parse
import urllib.request
import warnings

from ._config import _config_lock
from ._frame import method_of


def _is_loopback(host):
    if host is None:
        return False
    if host.lower() == "localhost":
        return True
    try:
        return ipaddress.ip_address(host).is_loopback
    except ValueError:
        return False


class _RefusedServiceAddress(ValueError):
    """An update-service address (or a redirect) that the check does not contact."""


def _check_service_address(url):
    """Refuses every address but HTTPS, and plain HTTP to this machine."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme == "https" or (parts.scheme == "http" and _is_loopback(parts.hostname)):
        return parts
    raise _RefusedServiceAddress(f"Update service address refused (HTTPS required): {url}")


class _CheckedRedirects(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, req, fp, code, msg, headers, newurl):
        _check_service_address(newurl)
        return super().redirect_request(req, fp, code, msg, headers, newurl)


# ---- the methods of Info that check ------------------------------------------------------------


@method_of("Info")
def check_for_updates(cls, force=False):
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
        warnings.warn("Could not check for Quorvin for Python updates: network error.", RuntimeWarning, stacklevel=2)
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

@method_of("Info")
def _get_latest_version(cls, timeout=8):
    """Info._get_latest_version(cls, timeout=8)

    The newest published version text of the package; raises on every failure.
    """

    def parse_version(text):
        return tuple(int(part) for part in text.split("."))

    url = cls._service_address()
    if not url:
        raise ValueError("No update service configured.")
    parts = _check_service_address(url)
    handlers = [_CheckedRedirects()]
    if _is_loopback(parts.hostname):
        handlers.append(urllib.request.ProxyHandler({}))  # never send a local request to a proxy
    opener = urllib.request.build_opener(*handlers)
    request = urllib.request.Request(url, headers={"Accept": "application/json"}, method="GET")
    with opener.open(request, timeout=timeout) as response:
        body = response.read(cls._MAX_RESPONSE_BYTES + 1)
        if len(body) > cls._MAX_RESPONSE_BYTES:
            raise ValueError(f"Update server response exceeds {cls._MAX_RESPONSE_BYTES} bytes.")
        document = json.loads(body.decode("utf-8"))
    if not isinstance(document, list):
        raise ValueError("Update server response is not a list.")
    candidates = []
    for entry in document:
        if not isinstance(entry, dict):
            raise ValueError("Update server response holds an entry that is not an object.")
        if entry.get("Package") == "quorvin" and "Version" in entry:
            candidates.append(entry)
    if not candidates:
        raise ValueError("No Quorvin versions found in update server response.")
    return max(candidates, key=lambda entry: parse_version(entry["Version"]))["Version"]

@method_of("Info")
def _is_update_available(cls, current, latest, notify_level):
    """Info._is_update_available(cls, current, latest, notify_level)

    (notify, level): whether `latest` is newer than `current` by at least `notify_level`,
    and the level of the change ("major", "minor", "patch"; None when it is not newer).
    """

    def parse(text):
        numbers = []
        for part in text.split("."):
            if not (part.isascii() and part.isdigit()):
                break
            numbers.append(int(part))
        numbers += [0, 0, 0]
        return tuple(numbers[:3])

    current_numbers, latest_numbers = parse(current), parse(latest)
    if latest_numbers <= current_numbers:
        return False, None
    names = ("major", "minor", "patch")
    level = next(names[i] for i in range(3) if latest_numbers[i] > current_numbers[i])
    ranks = {"major": 0, "minor": 1, "patch": 2}
    return ranks[level] <= ranks.get(notify_level, 2), level

@method_of("Info")
def _service_address(cls, config=None):
    """The update service's "/INFO" address: the class attribute, else the configuration key."""
    if cls._UPDATE_SERVER_URL:
        return cls._UPDATE_SERVER_URL
    if config is None:
        config = cls._read_config()
    return config.get(cls._UPDATE_SERVER_CONFIG_KEY) or None

@method_of("Info")
def _record_check(cls, now, result):
    # Re-read under the lock so that a setting stored while the request was out survives.
    with _config_lock:
        config = cls._read_config()
        config["last_check"] = now
        config["last_result"] = result
        cls._write_config(config)

@method_of("Info")
def _service_pages(cls):
    base = cls._service_address() or ""
    package_url = cls._PACKAGE_URL or urllib.parse.urljoin(base, "/packages")
    release_notes_url = cls._RELEASE_NOTES_URL or urllib.parse.urljoin(base, "/doc/quorvin/release-notes.html")
    return package_url, release_notes_url
