"""The import sequence of the friendly module, each case in a fresh interpreter with a temporary home folder."""

import json
import os
import subprocess
import sys
import textwrap
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def _run(home, code, timeout=60):
    env = dict(os.environ, HOME=str(home), USERPROFILE=str(home))
    result = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        env=env,
        cwd=str(home),
        timeout=timeout,
    )
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.strip().splitlines()[-1])


def test_import_initialises_the_core_and_publishes_the_density_setting(temporary_home):
    (temporary_home / ".quorvin_python.cfg").write_text("use_estimate_volume=never\n", encoding="utf-8")
    out = _run(
        temporary_home,
        """
        import json
        import quorvinvesk.basic as qvb
        from quorvinvesk.core import IoOption, Object, VolumeEstimateSetting, Quantity, PressureUnit
        import quorvinvesk.friendly as f
        first = (qvb.tqgio(IoOption.ERROR), qvb.tqgio(IoOption.LIST))
        qvb.tqcsu(Quantity.Pressure, PressureUnit.atm)
        import importlib
        again = importlib.import_module("quorvinvesk.friendly")
        print(json.dumps({
            "units": first,
            "constants": [f.LIST_STDOUT_NUMBER, f.LIST_FILE_NUMBER, f.ERROR_FILE_NUMBER],
            "density": [f.EquilibriumCalculationBase._density_config.name, f.EquilibriumCalculationBase._volume_char,
                        Object._density_config.name, f.StreamCalculation._volume_char],
            "same_module": again is f,
            "pressure_kept": qvb.tqgsu(Quantity.Pressure).name,
            "caches": [f.base._caches._cache, f.base._caches._scs_cache, f.base._caches._phs_cache],
            "ts": [f.ThermochemicalSystem.current_file_path, f.ThermochemicalSystem.ts],
            "no_cache_globals": not any(hasattr(f, n) for n in ("_cache", "_scs_cache", "_phs_cache")),
        }))
    """,
    )
    assert out["units"] == [0, 6]
    assert out["constants"] == [6, 21, 22]
    assert out["density"] == ["NEVER", "V", "NEVER", "V"]
    assert out["same_module"] is True and out["pressure_kept"] == "atm"
    assert out["caches"] == [None, None, None] and out["ts"] == [None, None]
    assert out["no_cache_globals"] is True


def test_import_without_a_service_touches_neither_network_nor_file(temporary_home):
    out = _run(
        temporary_home,
        """
        import json, threading, time
        import quorvinvesk.friendly as f
        for t in threading.enumerate():
            if t is not threading.main_thread():
                t.join(timeout=10)
        print(json.dumps({"density": f.EquilibriumCalculationBase._volume_char}))
    """,
    )
    assert out["density"] == "V+~"
    assert sorted(p.name for p in temporary_home.iterdir()) == []


def test_the_update_check_runs_on_a_daemon_thread_after_import(temporary_home):
    requests = []

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            requests.append(self.path)
            time.sleep(1.5)  # the import must not wait for this
            body = b'[{"Package": "quorvin", "Version": "837.0.0"}]'
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
    serving.start()
    try:
        url = f"http://127.0.0.1:{server.server_address[1]}/INFO"
        (temporary_home / ".quorvin_python.cfg").write_text(f"update_server_url={url}\n", encoding="utf-8")
        out = _run(
            temporary_home,
            """
            import json, threading, time
            started = time.monotonic()
            import quorvinvesk.friendly as f
            import_seconds = time.monotonic() - started
            workers = [t for t in threading.enumerate() if t is not threading.main_thread()]
            daemons = [t.daemon for t in workers]
            for t in workers:
                t.join(timeout=20)
            print(json.dumps({"import_seconds": import_seconds, "daemons": daemons,
                              "config": {k: str(v) for k, v in f.Info.get_update_check_config().items()}}))
        """,
        )
    finally:
        server.shutdown()
        server.server_close()
        serving.join(timeout=5)
    assert requests == ["/INFO"]
    assert out["import_seconds"] < 1.4
    assert out["daemons"] and all(out["daemons"])
    assert out["config"]["last_result"] == "ok" and out["config"]["update_server_url"] == url


def test_a_missing_core_name_stops_the_import_before_the_core_is_initialised(temporary_home):
    out = _run(
        temporary_home,
        """
        import json
        import quorvinvesk.core as core
        import quorvinvesk.basic as qvb
        from quorvinvesk.core import IoOption, QuorvinError
        saved = core.Object
        del core.Object
        try:
            import quorvinvesk.friendly
            message = None
        except ImportError as error:
            message = str(error)
        try:
            qvb.tqgio(IoOption.LIST)
            number = 0
        except QuorvinError as error:
            number = error.number
        core.Object = saved
        import sys
        import quorvinvesk.friendly as f
        print(json.dumps({"message": message, "number": number, "loaded": "quorvinvesk.friendly" in sys.modules,
                          "error_unit": qvb.tqgio(IoOption.ERROR)}))
    """,
    )
    assert out["message"].startswith("cannot import name 'Object'")
    assert out["number"] == 101
    assert out["loaded"] is True and out["error_unit"] == 0
