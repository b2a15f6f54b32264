#!/usr/bin/python3
"""What a screen reader finds of the window on the accessibility bus (AT-SPI).

Run inside a D-Bus session of its own (the test's command starts one); it starts its own X
display (Xvfb):
    dbus-run-session -- accessibility_bus_test.py PATH-OF-AccessibleWindow
Checks that each list carries the label relation to its caption, and that the status label is
a notification whose new texts are shown to the bus (what a screen reader speaks unasked).
"""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

CAPTION = "Program konfiguracyjny Kovrel MT-307c"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def find_window(program_name, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_name() != program_name:
                continue
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is not None and window.get_name() == CAPTION:
                    return window
        time.sleep(0.2)
    return None


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def labelled_by(node):
    names = []
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            names += [relation.get_target(k).get_name() for k in range(relation.get_n_targets())]
    return names


def check_label_relations(window):
    boxes = [n for n in descendants(window) if n.get_role() == Atspi.Role.COMBO_BOX]
    check(len(boxes) == 3, "three lists on the bus, found %d" % len(boxes))
    # Top to bottom: port, rate, channel.
    boxes.sort(key=lambda n: n.get_position(Atspi.CoordType.WINDOW).y)
    for box, caption in zip(boxes, ["Port szeregowy:", "Szybkość transmisji:", "Kanał radiowy:"]):
        check(labelled_by(box) == [caption],
              "list at y=%d labelled by %r, expected [%r]"
              % (box.get_position(Atspi.CoordType.WINDOW).y, labelled_by(box), caption))


def check_status_announcements(window, program):
    status = [n for n in descendants(window) if n.get_role() == Atspi.Role.NOTIFICATION]
    check(len(status) == 1, "one notification (the status label), found %d" % len(status))
    if len(status) != 1:
        return
    status = status[0]
    check(status.get_name() == "", "the status starts empty, name %r" % status.get_name())
    check(status.get_position(Atspi.CoordType.WINDOW).y
          < min(n.get_position(Atspi.CoordType.WINDOW).y
                for n in descendants(window) if n.get_role() == Atspi.Role.COMBO_BOX),
          "the notification is the status label above the lists")

    shown = []

    def on_showing(event):
        if event.detail1 == 1 and event.source.get_role() == Atspi.Role.NOTIFICATION:
            shown.append(event.source.get_name())

    listener = Atspi.EventListener.new(on_showing)
    listener.register("object:state-changed:showing")
    context = GLib.MainContext.default()

    def say(*texts):
        for text in texts:
            program.stdin.write((text or "=") + "\n")
        program.stdin.flush()

    def wait_for(count, seconds=5.0):
        deadline = time.monotonic() + seconds
        while len(shown) < count and time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)

    # The program hears of a new listener through the registry, a moment later: until a
    # warm-up text is seen, the events would go nowhere. Two texts in turns, as a repeat is not
    # shown.
    for attempt in range(40):
        say("rozgrzewka %d" % (attempt % 2))
        wait_for(1, seconds=0.25)
        if shown:
            break
    check(shown, "the status label's texts reach the bus at all")
    wait_for(len(shown) + 1, seconds=0.3)  # a late second warm-up text
    shown.clear()

    # Each new text that says something is shown once; the same text again and the empty text
    # are not: the repeat and the empty text between the last two would come before the last.
    say("Proszę czekać...")
    wait_for(1)
    say("Odczyt udany.")
    wait_for(2)
    say("Odczyt udany.", "", "Zapis nieudany!")
    wait_for(3)
    wait_for(4, seconds=0.5)  # nothing more may come
    listener.deregister("object:state-changed:showing")
    check(shown == ["Proszę czekać...", "Odczyt udany.", "Zapis nieudany!"],
          "status texts shown to the bus: %r" % shown)


def start_display():
    """An Xvfb on a display number it picks itself (no race with other servers)."""
    ready_read, ready_write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(ready_write), "-screen", "0", "1024x768x24",
                               "-nolisten", "tcp"], pass_fds=[ready_write])
    os.close(ready_write)
    with os.fdopen(ready_read) as ready:
        number = ready.readline().strip()
    if not number:
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def main():
    program_path = sys.argv[1]
    server, display = start_display()
    environment = dict(os.environ, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    Atspi.init()
    program = subprocess.Popen([program_path], stdin=subprocess.PIPE, text=True, env=environment)
    try:
        window = find_window(os.path.basename(program_path))
        check(window is not None, "the window on the accessibility bus")
        if window is not None:
            check_label_relations(window)
            check_status_announcements(window, program)
    finally:
        program.stdin.close()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        server.terminate()
        server.wait()
    check(program.returncode == 0, "the window ends with 0, got %s" % program.returncode)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
