"""An X display of the test's own (Xvfb), for the screen-reader tests."""

import os
import subprocess


def start_display(size="1024x768x24"):
    """An Xvfb on a display number it picks itself (no race with other servers)."""
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(ready_write), "-screen", "0", size,
                               "-nolisten", "tcp"], pass_fds=[ready_write])
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        number = ready.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number
