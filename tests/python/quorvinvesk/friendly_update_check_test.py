"""The update check against a local HTTP server on 127.0.0.1, and without any service configured."""

import json
import socket
import threading
import time
import warnings
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import pytest


class _Service:
    """A loopback stand-in for the update service; every test sets what it answers."""

    def __init__(self):
        self.status = 200
        self.body = b"[]"
        self.delay = 0.0
        self.requests = []
        self.during_request = None
        self.location = None


@pytest.fixture
def service():
    state = _Service()

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            state.requests.append((self.path, self.headers.get("Accept")))
            if state.during_request:
                state.during_request()
            time.sleep(state.delay)
            self.send_response(state.status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(state.body)))
            if state.location:
                self.send_header("Location", state.location)
            self.end_headers()
            self.wfile.write(state.body)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
    thread.start()
    state.url = f"http://127.0.0.1:{server.server_address[1]}/INFO"
    yield state
    server.shutdown()
    server.server_close()
    thread.join(timeout=5)


@pytest.fixture
def info(friendly, service, monkeypatch):
    monkeypatch.setattr(friendly.Info, "_UPDATE_SERVER_URL", service.url)
    return friendly.Info


def _versions(*pairs):
    return json.dumps([{"Package": package, "Version": version} for package, version in pairs]).encode()


def _check(info, **kwargs):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = info.check_for_updates(**kwargs)
    return result, caught


def test_newer_patch_release_is_reported(info, service):
    service.body = _versions(("other", "999.0.0"), ("quorvin", "837.0.0"), ("quorvin", "837.0.1"))
    result, caught = _check(info)
    assert result == {
        "update_available": True,
        "current_version": "837.0.0",
        "latest_version": "837.0.1",
        "level": "patch",
        "notified": True,
    }
    assert list(result) == ["update_available", "current_version", "latest_version", "level", "notified"]
    assert service.requests == [("/INFO", "application/json")]
    assert len(caught) == 1 and type(caught[0].message).__name__ == "QuorvinUpdateWarning"
    assert issubclass(caught[0].category, UserWarning)
    base = service.url[: -len("/INFO")]
    assert str(caught[0].message) == (
        "A new version of Quorvin for Python is available!\nCurrent version: 837.0.0\nLatest version: 837.0.1\n"
        f"Check the release notes: {base}/doc/quorvin/release-notes.html\n"
        f"To update, use the Installer in Tessaron or visit: {base}/packages\n"
    )
    config = info.get_update_check_config()
    assert config["last_result"] == "ok" and abs(config["last_check"] - time.time()) < 60


def test_update_below_the_notification_level_is_quiet(info, service):
    info.set_update_check_config(notify_level="minor")
    service.body = _versions(("quorvin", "837.0.1"))
    result, caught = _check(info)
    assert result == {
        "update_available": False,
        "current_version": "837.0.0",
        "latest_version": "837.0.1",
        "notified": False,
    }
    assert caught == [] and info.get_update_check_config()["last_result"] == "ok"


def test_versions_compare_as_numbers(info, service):
    service.body = _versions(("quorvin", "9.9.9"), ("quorvin", "10.0.0"), ("quorvin", "10.0"))
    assert info._get_latest_version(timeout=5) == "10.0.0"
    service.body = _versions(("quorvin", "836.9.9"))
    result, caught = _check(info)
    assert result["update_available"] is False and caught == []


@pytest.mark.parametrize(
    "status, body, error",
    [
        (500, b"[]", "HTTP Error 500"),
        (200, _versions(("other", "1.0.0")), "No Quorvin versions found in update server response."),
        (200, b'{"Package": "quorvin", "Version": "900.0.0"}', None),
        (200, b'["quorvin"]', None),
        (200, b"not json", None),
        (200, b"[" + b" " * (2 << 20) + b"]", "exceeds"),
    ],
    ids=["http-error", "no-entries", "object", "bare-text", "not-json", "too-large"],
)
def test_failures_are_recorded_and_warned(info, service, status, body, error):
    service.status, service.body = status, body
    result, caught = _check(info)
    assert result["skipped"] is False and result["network_error"] is True
    assert list(result) == ["skipped", "error", "network_error"]
    if error:
        assert error in result["error"]
    assert [str(w.message) for w in caught] == ["Could not check for Quorvin for Python updates: network error."]
    assert caught[0].category is RuntimeWarning
    assert info.get_update_check_config()["last_result"] == "fail"


def test_refused_connection_is_a_failed_check(friendly, monkeypatch):
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    monkeypatch.setattr(friendly.Info, "_UPDATE_SERVER_URL", f"http://127.0.0.1:{port}/INFO")
    result, caught = _check(friendly.Info)
    assert result["network_error"] is True and len(caught) == 1
    assert friendly.Info.get_update_check_config()["last_result"] == "fail"


def test_timeout_is_a_failure(info, service):
    service.delay = 2.0
    started = time.monotonic()
    with pytest.raises(Exception) as caught:
        info._get_latest_version(timeout=0.3)
    assert time.monotonic() - started < 1.9
    assert "timed out" in str(caught.value)


@pytest.mark.parametrize(
    "last_result, ago, cooldown, requested, reason",
    [
        ("fail", 3600, 30, False, "recent-fail"),
        ("fail", 86400, 30, True, None),
        ("ok", 30 * 86400, 30, True, None),
        ("ok", 30 * 86400 - 60, 30, False, "cooldown"),
        ("ok", -3600, 30, False, "cooldown"),  # clock set back
        ("ok", 0, 0, True, None),
    ],
)
def test_waiting_windows(info, service, config_file_writer, last_result, ago, cooldown, requested, reason):
    service.body = _versions(("quorvin", "837.0.0"))
    config_file_writer(last_check=int(time.time()) - ago, last_result=last_result, cooldown_days=cooldown)
    result, _ = _check(info)
    assert bool(service.requests) is requested
    if reason:
        assert result == {"skipped": True, "reason": reason}
    else:
        assert result["update_available"] is False
    result, _ = _check(info, force=True)
    assert "skipped" not in result


@pytest.fixture
def config_file_writer(temporary_home):
    def write(**values):
        text = "".join(f"{key}={value}\n" for key, value in values.items())
        (temporary_home / ".quorvin_python.cfg").write_text(text, encoding="utf-8")

    return write


def test_opted_out_sends_nothing_even_when_forced(info, service):
    info.set_update_check_config(disable_update_check=True)
    result, caught = _check(info, force=True)
    assert result == {"skipped": True, "reason": "opted-out"}
    assert service.requests == [] and caught == []


def test_no_service_configured_does_nothing(friendly, temporary_home):
    result, caught = _check(friendly.Info, force=True)
    assert result == {"skipped": True, "reason": "no-service"}
    assert caught == [] and list(temporary_home.iterdir()) == []


def test_address_from_the_configuration_file(friendly, service, config_file_writer):
    config_file_writer(update_server_url=service.url)
    service.body = _versions(("quorvin", "837.0.0"))
    result, _ = _check(friendly.Info, force=True)
    assert result["update_available"] is False and len(service.requests) == 1
    assert friendly.Info.get_update_check_config()["update_server_url"] == service.url


@pytest.mark.parametrize("url", ["http://example.invalid/INFO", "ftp://127.0.0.1/INFO", "file:///etc/passwd"])
def test_plain_addresses_off_this_machine_are_refused_before_any_traffic(friendly, monkeypatch, url):
    monkeypatch.setattr(friendly.Info, "_UPDATE_SERVER_URL", url)
    result, caught = _check(friendly.Info, force=True)
    # Reported as a refused address, not as a network error.
    assert result == {
        "skipped": False,
        "error": f"Update service address refused (HTTPS required): {url}",
        "network_error": False,
        "refused_address": True,
    }
    assert [str(w.message) for w in caught] == [
        f"Could not check for Quorvin for Python updates: Update service address refused (HTTPS required): {url}"
    ]
    assert friendly.Info.get_update_check_config()["last_result"] == "fail"


def test_a_redirect_to_a_plain_address_is_refused_as_such(info, service):
    service.status, service.body, service.location = 302, b"", "http://example.invalid/INFO"
    result, _ = _check(info, force=True)
    assert result["refused_address"] is True and result["network_error"] is False
    assert "http://example.invalid/INFO" in result["error"]
    assert len(service.requests) == 1


def test_a_setting_stored_during_the_request_survives(info, service):
    service.body = _versions(("quorvin", "837.0.0"))
    service.during_request = lambda: info.set_update_check_config(notify_level="major")
    _check(info, force=True)
    config = info.get_update_check_config()
    assert (config["notify_level"], config["last_result"]) == ("major", "ok")


@pytest.mark.parametrize(
    "current, latest, level_setting, expected",
    [
        ("837.0.0", "837.0.1", "patch", (True, "patch")),
        ("837.0.0", "837.1.0", "minor", (True, "minor")),
        ("837.0.0", "837.1.0", "major", (False, "minor")),
        ("837.0.0", "838.0.0", "major", (True, "major")),
        ("837.0.0", "837.0.1", "MINOR", (True, "patch")),
        ("837.0.0", "837.0.0", "patch", (False, None)),
        ("837.0.1", "837.0.0", "patch", (False, None)),
        ("2.0.0", "2.1rc1", "patch", (False, None)),
        ("1.2.3", "1.2.3.4", "patch", (False, None)),
    ],
)
def test_update_levels(friendly, current, latest, level_setting, expected):
    assert friendly.Info._is_update_available(current, latest, level_setting) == expected
