"""A display of this process's own for a browser's window: an Xvfb server that picks a free
display number itself (-displayfd), so that page checks started side by side never race for one
as `xvfb-run -a` does, and that ends with the process. A server that has not said its number
within START_LIMIT seconds is a failure that says so, not a wait without end.
"""

import atexit
import ctypes
import os
import select
import shutil
import signal
import subprocess

START_LIMIT = 30  # seconds: Xvfb says its number in well under one on an idle machine
PR_SET_PDEATHSIG = 1  # prctl's option: the signal a child gets when its parent ends


def ended_with_this_process():
    """In the server's process before it starts: Linux ends it when this process ends, even
    where this one is killed (a test past its time limit) and cannot stop it itself."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except (OSError, AttributeError):
        pass  # not Linux: the server is stopped at exit only


def start(screen="1600x1200x24"):
    """Starts Xvfb and sets DISPLAY to it, for this process and its children; returns the
    server's process, which is ended when this process exits."""
    if not shutil.which("Xvfb"):
        raise SystemExit("Xvfb is missing (Debian: apt-get install xvfb)")
    read_end, write_end = os.pipe()
    # pylint: disable-next=consider-using-with  (it lives as long as this process)
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=ended_with_this_process)
    os.close(write_end)
    atexit.register(stop, server)
    said = b""
    while not said.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], START_LIMIT)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            stop(server)
            raise SystemExit(f"Xvfb did not start within {START_LIMIT} s (exit status "
                             f"{server.poll()}): no display for the browser's window")
        said += chunk
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + said.decode("ascii").strip()
    return server


def stop(server):
    if server.poll() is None:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
