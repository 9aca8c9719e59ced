#!/usr/bin/env python3
"""Runs test programs as a machine with many times more work than cores would.

Each program (with the processes it starts) runs for 30 ms and is then
stopped for 270 ms, over and over, so it gets a tenth of the time. A test
that waits a fixed time before checking that something happened fails
here; one that waits for what it checks passes, only slower.

    tests/throttled.py BUILD_DIR REGEX [-- TEST_ARGS...]
        every ctest test of BUILD_DIR whose name matches REGEX, with the
        environment ctest gives it; each is ended after ten times its ctest
        time limit (it gets a tenth of the time)
    tests/throttled.py --command PROGRAM [ARGS...]
        one command as it is, ended after ten times ctest's default limit

A program ended at its limit counts as failed: a test that waits for ever
(a bound left out) fails here too instead of holding the run.

Opt-in: nothing in the build runs it. Exit status 0 when every program
passed.
"""

import json
import os
import re
import signal
import subprocess
import sys
import time

RUN_S = 0.030
STOPPED_S = 0.270
SLOWER = (RUN_S + STOPPED_S) / RUN_S
CTEST_DEFAULT_TIMEOUT_S = 1500


def run_throttled(command, env=None, cwd=None, limit_s=CTEST_DEFAULT_TIMEOUT_S * SLOWER):
    child = subprocess.Popen(command, env=env, cwd=cwd, start_new_session=True)
    started = time.monotonic()

    def signal_group(sig):
        try:
            os.killpg(child.pid, sig)
        except ProcessLookupError:
            pass

    def give_up(signum, _frame):
        signal_group(signal.SIGCONT)
        signal_group(signal.SIGTERM)
        sys.exit(128 + signum)

    signal.signal(signal.SIGINT, give_up)
    signal.signal(signal.SIGTERM, give_up)
    try:
        while child.poll() is None:
            if time.monotonic() - started > limit_s:
                print(f"ended after {limit_s:.0f} s, its time limit", file=sys.stderr, flush=True)
                signal_group(signal.SIGCONT)
                signal_group(signal.SIGKILL)
                child.wait()
                return 124
            time.sleep(RUN_S)
            signal_group(signal.SIGSTOP)
            time.sleep(STOPPED_S)
            signal_group(signal.SIGCONT)
    finally:
        signal_group(signal.SIGCONT)
    return child.returncode


def ctest_tests(build_dir, pattern):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir,
                             check=True, capture_output=True, text=True).stdout
    for test in json.loads(listing)["tests"]:
        if not re.search(pattern, test["name"]) or "command" not in test:
            continue
        env = dict(os.environ)
        cwd = build_dir
        timeout = CTEST_DEFAULT_TIMEOUT_S
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                env.update(item.split("=", 1) for item in prop["value"])
            elif prop["name"] == "WORKING_DIRECTORY":
                cwd = prop["value"]
            elif prop["name"] == "TIMEOUT":
                timeout = float(prop["value"])
        yield test["name"], test["command"], env, cwd, timeout


def main(argv):
    if len(argv) >= 2 and argv[0] == "--command":
        return run_throttled(argv[1:])
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir, pattern = os.path.abspath(argv[0]), argv[1]
    extra = argv[3:] if len(argv) > 2 and argv[2] == "--" else []
    failed = []
    count = 0
    for name, command, env, cwd, timeout in ctest_tests(build_dir, pattern):
        count += 1
        started = time.monotonic()
        print(f"== {name} (a tenth of the time)", flush=True)
        status = run_throttled(command + extra, env=env, cwd=cwd, limit_s=timeout * SLOWER)
        print(f"== {name}: {'passed' if status == 0 else f'FAILED ({status})'}"
              f" in {time.monotonic() - started:.0f} s", flush=True)
        if status != 0:
            failed.append(name)
    if count == 0:
        print(f"no test matches {pattern}", file=sys.stderr)
        return 2
    print(f"{count - len(failed)} of {count} passed" + (": failed " + " ".join(failed) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
