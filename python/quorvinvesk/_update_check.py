"""The update check: asks the update service for the newest published version of the package.

No service is configured by default, and then nothing is sent. The service is reached over HTTPS
only (plain HTTP to this machine aside), redirects included; its answer is a small JSON list.
The outcome and its time are kept in the user configuration file, which sets the waiting windows.
"""

import ipaddress
import json
import urllib.error
import urllib.parse
import urllib.request

from ._config import _config_lock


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


class _UpdateService:
    """The update service of `Info`: its address, the request, the comparison of versions. A mixin of `Info`."""

    @classmethod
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

    @classmethod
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

    @classmethod
    def _service_address(cls, config=None):
        """The update service's "/INFO" address: the class attribute, else the configuration key."""
        if cls._UPDATE_SERVER_URL:
            return cls._UPDATE_SERVER_URL
        if config is None:
            config = cls._read_config()
        return config.get(cls._UPDATE_SERVER_CONFIG_KEY) or None

    @classmethod
    def _record_check(cls, now, result):
        # Re-read under the lock so that a setting stored while the request was out survives.
        with _config_lock:
            config = cls._read_config()
            config["last_check"] = now
            config["last_result"] = result
            cls._write_config(config)

    @classmethod
    def _service_pages(cls):
        base = cls._service_address() or ""
        package_url = cls._PACKAGE_URL or urllib.parse.urljoin(base, "/packages")
        release_notes_url = cls._RELEASE_NOTES_URL or urllib.parse.urljoin(base, "/doc/quorvin/release-notes.html")
        return package_url, release_notes_url
