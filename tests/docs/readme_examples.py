#!/usr/bin/python3
"""Runs the command-line examples of the README as a new user would type them,
and fails when one of them fails.

Every ```sh block of the page is an example, in the order of the page, except a
block right after a line <!-- not run: REASON --> (building, installing, the
demo server that this script starts itself). Each block runs in its own
`bash -e -o pipefail`, so any command of it that fails fails the block, and all
of them run in one working folder with one home of their own:

- HOME and the XDG folders are fresh, so the settings and the password key are
  the test's own; the PATH setting names a folder other than the working one;
- the programs on PATH are this build's tempex and the source tree's demo
  server (as tempex-demo-server);
- the demo attendance server runs on a free loopback port, and ATTENDANCE_URL,
  SERVER and HTML_UpdatePage point at loopback before the first block;
- the addresses the README shows (the demo server's usual port 8080, the
  example institute server) are replaced by the demo server's; a block that
  still names a server outside this machine is refused, not run, and every
  proxy variable names a closed loopback port, so nothing leaves the machine;
- each block's standard input holds the demo user's password, as a script
  gives it to `tempex password`.

usage: readme_examples.py README.md --tempex PROGRAM --server PROGRAM
"""
import argparse
import os
import pathlib
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile

NOT_RUN = re.compile(r"^<!--\s*not run:.*-->\s*$")
FENCE = re.compile(r"^```(\S*)\s*$")
# The only addresses a block may name once the README's are replaced.
OUTSIDE = re.compile(r"https?://(?!127\.0\.0\.1[:/]|localhost[:/]|\[::1\][:/])[^\s\"']+")
# The demo user of tests/fixtures/attendance.
PASSWORD = "rossi2024\n"
BLOCK_TIMEOUT_S = 120
CLOSED_PORT_PROXY = "http://127.0.0.1:9"


def blocks(readme):
    """(line number, text) of each block to run."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    found, i = [], 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start = i
        i += 1
        body = []
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i])
            i += 1
        i += 1
        skipped = start > 0 and NOT_RUN.match(lines[start - 1])
        if m.group(1) == "sh" and not skipped:
            found.append((start + 1, "\n".join(body) + "\n"))
    return found


def start_server(program, env, log):
    server = subprocess.Popen([program, "--port", "0", "--quiet"], stdout=subprocess.PIPE, stderr=log,
                              env=env, start_new_session=True)
    ready, _, _ = select.select([server.stdout], [], [], 20)
    line = server.stdout.readline().decode().strip() if ready else ""
    if not line.isdigit():
        stop(server)
        sys.exit("readme_examples: the demo server did not say its port")
    return server, int(line)


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)


def group_alive(pgid):
    """Whether a process of the group still runs (the group's id cannot have
    been given to another group while one does)."""
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == pgid:
            return True
    return False


def main():
    p = argparse.ArgumentParser(description="Runs the README's command-line examples.")
    p.add_argument("readme", type=pathlib.Path)
    p.add_argument("--tempex", required=True, help="the tempex program of this build")
    p.add_argument("--server", required=True, help="the demo attendance server")
    args = p.parse_args()

    examples = blocks(args.readme)
    if not examples:
        sys.exit(f"readme_examples: no ```sh block in {args.readme}")

    root = pathlib.Path(tempfile.mkdtemp(prefix="readme-examples-"))
    server = None
    try:
        home, work, bin_dir, months = root / "home", root / "work", root / "bin", root / "home" / "months"
        for d in (home, work, bin_dir, months, root / "run"):
            d.mkdir(parents=True, exist_ok=True)
        (root / "run").chmod(0o700)
        os.symlink(os.path.abspath(args.tempex), bin_dir / "tempex")
        os.symlink(os.path.abspath(args.server), bin_dir / "tempex-demo-server")
        env = {k: v for k, v in os.environ.items() if not k.lower().endswith("_proxy")}
        env.update({
            "HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"), "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_STATE_HOME": str(home / ".local/state"), "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_RUNTIME_DIR": str(root / "run"),
            "PATH": f"{bin_dir}:/usr/bin:/bin", "QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8",
            "TZ": "Europe/Rome", "PYTHONDONTWRITEBYTECODE": "1", "no_proxy": "127.0.0.1,localhost,::1",
            # Set and empty: no session bus, so the password never reaches the user's keyring.
            "DBUS_SESSION_BUS_ADDRESS": "",
            "NO_PROXY": "127.0.0.1,localhost,::1",
        })
        for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
            env[name] = CLOSED_PORT_PROXY

        server_log = open(root / "server.log", "wb")
        server, port = start_server(str(bin_dir / "tempex-demo-server"), env, server_log)
        demo = f"http://127.0.0.1:{port}"
        replace = {"http://127.0.0.1:8080": demo, "https://presenze.example.org": demo}

        for name, value in (("ATTENDANCE_URL", demo), ("SERVER", "127.0.0.1:1"),
                            ("HTML_UpdatePage", f"{demo}/update/update.htm"), ("PATH", str(months))):
            subprocess.run([args.tempex, "config", name, value], env=env, check=True, timeout=30)

        failures = 0
        for number, text in examples:
            for shown, real in replace.items():
                text = text.replace(shown, real)
            outside = OUTSIDE.search(text)
            print(f"--- README.md:{number}\n{text}", end="", flush=True)
            if outside:
                print(f"REFUSED: names {outside.group(0)}, outside this machine")
                failures += 1
                continue
            out = open(root / f"block-{number}.out", "w+b")
            block = subprocess.Popen(["bash", "-e", "-o", "pipefail", "-c", text], cwd=work, env=env,
                                     stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT,
                                     start_new_session=True)
            try:
                block.communicate(PASSWORD.encode(), timeout=BLOCK_TIMEOUT_S)
                status = block.returncode
            except subprocess.TimeoutExpired:
                stop(block)
                status = "timed out"
            if group_alive(block.pid):
                # An example that leaves a program running is a wrong example.
                os.killpg(block.pid, signal.SIGKILL)
                status = f"{status}, and it left a process running"
            out.seek(0)
            print(out.read().decode(errors="replace"), end="")
            print(f"--- exit status {status}\n", flush=True)
            if status != 0:
                failures += 1
        print(f"{len(examples)} blocks, {failures} failed")
        return 1 if failures else 0
    finally:
        if server:
            stop(server)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
