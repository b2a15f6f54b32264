"""An X display and a D-Bus session of the test's own, for the screen-reader tests.

The accessibility bus is started by the session bus, with the session bus's environment; it
keeps its socket in the user's runtime folder under the display's name. Two tests running at
once, each with its own session bus but the same runtime folder, would share one accessibility
bus. So each session bus here gets a runtime folder of its own and the test's display.
"""

import os
import subprocess


def _started(command, environment=None):
    """The process of `command` (a function of a writable descriptor), and the line it writes
    there once it is ready."""
    ready_read, ready_write = os.pipe()
    process = subprocess.Popen(command(ready_write), pass_fds=[ready_write], env=environment)
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        line = ready.readline().strip()
    if not line:
        process.kill()
        process.wait()
        raise RuntimeError("%s did not start" % command(ready_write)[0])
    return process, line


def start_display(size="1024x768x24"):
    """An Xvfb on a display number it picks itself (no race with other servers)."""
    server, number = _started(lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", size,
                                          "-nolisten", "tcp"])
    return server, ":" + number


def start_session(runtime_folder, size="1024x768x24"):
    """An X display and a session bus whose accessibility bus is this test's alone; this
    process's environment (and so every program it starts) is set to use both. The servers, to
    be ended by the caller."""
    server, display = start_display(size)
    environment = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime_folder)
    bus, address = _started(lambda fd: ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % fd],
                            environment)
    os.environ.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime_folder, DBUS_SESSION_BUS_ADDRESS=address)
    return [bus, server], display


def stop(servers):
    for server in servers:
        server.terminate()
        server.wait()
