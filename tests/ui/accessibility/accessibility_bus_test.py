#!/usr/bin/python3
"""What a screen reader finds of the window on the accessibility bus (AT-SPI).

It starts its own X display (Xvfb) and D-Bus session (private_session.py):
    accessibility_bus_test.py PATH-OF-AccessibleWindow
Checks that each list carries the label relation to its caption and gives its shown entry as
its text, selected (where a screen reader takes a combo box's value from), with a change of the
entry told as a text change; and that the status label is a notification whose new texts are
shown to the bus (what a screen reader speaks unasked), after a good read with the channel.
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

from private_session import start_session, stop  # noqa: E402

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


def lists(window):
    """The port, rate and channel lists, top to bottom."""
    boxes = [n for n in descendants(window) if n.get_role() == Atspi.Role.COMBO_BOX]
    return sorted(boxes, key=lambda n: n.get_position(Atspi.CoordType.WINDOW).y)


def shown_entry(box):
    """The list's text, and whether all of it is selected; None where it has no text."""
    text = box.get_text_iface()
    if text is None:
        return None
    whole = text.get_text(0, text.get_character_count())
    selected = text.get_n_selections() == 1 and text.get_selection(0).start_offset == 0 \
        and text.get_selection(0).end_offset == len(whole)
    return whole, selected or not whole


def say(program, *lines):
    for line in lines:
        program.stdin.write((line or "=") + "\n")
    program.stdin.flush()


def pump(context, done, seconds):
    deadline = time.monotonic() + seconds
    while not done() and time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


def check_list_entries(window, program):
    boxes = lists(window)
    if len(boxes) != 3:
        return
    for box, entry in zip(boxes, ["ttyS0", "", ""]):
        check(shown_entry(box) == (entry, True),
              "list labelled %r gives its entry %r as its text, all selected: %r"
              % (labelled_by(box), entry, shown_entry(box)))

    inserted = []

    def on_insert(event):
        if event.source.get_role() == Atspi.Role.COMBO_BOX:
            inserted.append((labelled_by(event.source), event.any_data))

    listener = Atspi.EventListener.new(on_insert)
    listener.register("object:text-changed:insert")
    context = GLib.MainContext.default()
    # As with the status, the program hears of the listener a moment later.
    for attempt in range(40):
        say(program, "!channel %d" % (attempt % 2))
        pump(context, lambda: inserted, 0.25)
        if inserted:
            break
    check(inserted, "the channel list's changes reach the bus at all")
    say(program, "!channel 80")  # the last entry, so that the channel below is a change
    pump(context, lambda: (["Kanał radiowy:"], "81") in inserted, 1.0)
    inserted.clear()

    # A user's pick (Down on the empty rate list) and a read's channel, each told once.
    say(program, "!down-rate")
    pump(context, lambda: len(inserted) >= 1, 5.0)
    say(program, "!channel 43")
    pump(context, lambda: len(inserted) >= 2, 5.0)
    pump(context, lambda: len(inserted) >= 3, 0.5)  # nothing more may come
    listener.deregister("object:text-changed:insert")
    check(inserted == [(["Szybkość transmisji:"], "1200"), (["Kanał radiowy:"], "44")],
          "the entries told to the bus: %r" % inserted)
    check(shown_entry(boxes[1]) == ("1200", True), "the rate list's text after Down: %r"
          % (shown_entry(boxes[1]),))
    check(shown_entry(boxes[2]) == ("44", True), "the channel list's text after the read: %r"
          % (shown_entry(boxes[2]),))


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
    described = []

    def on_showing(event):
        if event.detail1 == 1 and event.source.get_role() == Atspi.Role.NOTIFICATION:
            shown.append(event.source.get_name())
            described.append(event.source.get_description())

    listener = Atspi.EventListener.new(on_showing)
    listener.register("object:state-changed:showing")
    context = GLib.MainContext.default()

    def wait_for(count, seconds=5.0):
        pump(context, lambda: len(shown) >= count, seconds)

    # The program hears of a new listener through the registry, a moment later: until a
    # warm-up text is seen, the events would go nowhere. Two texts in turns, as a repeat is not
    # shown.
    for attempt in range(40):
        say(program, "rozgrzewka %d" % (attempt % 2))
        wait_for(1, seconds=0.25)
        if shown:
            break
    check(shown, "the status label's texts reach the bus at all")
    wait_for(len(shown) + 1, seconds=0.3)  # a late second warm-up text
    shown.clear()
    described.clear()

    # Each new text that says something is shown once; the same text again and the empty text
    # are not: the repeat and the empty text between the last two would come before the last.
    say(program, "Proszę czekać...")
    wait_for(1)
    say(program, "Odczyt udany.")
    wait_for(2)
    say(program, "Odczyt udany.", "", "Zapis nieudany!")
    wait_for(3)
    wait_for(4, seconds=0.5)  # nothing more may come
    listener.deregister("object:state-changed:showing")
    check(shown == ["Proszę czekać...", "Odczyt udany.", "Zapis nieudany!"],
          "status texts shown to the bus: %r" % shown)
    # The channel list shows 44 (check_list_entries): a good read says it with the status.
    check(described == ["", "Kanał radiowy: 44", ""],
          "the status texts' descriptions: %r" % described)


def main():
    program_path = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="mt307c-atspi-", ignore_cleanup_errors=True) as runtime_folder:
        servers, _ = start_session(runtime_folder)
        try:
            return run(program_path)
        finally:
            stop(servers)


def run(program_path):
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    Atspi.init()
    program = subprocess.Popen([program_path], stdin=subprocess.PIPE, text=True, env=environment)
    try:
        window = find_window(os.path.basename(program_path))
        check(window is not None, "the window on the accessibility bus")
        if window is not None:
            check_label_relations(window)
            check_list_entries(window, program)
            check_status_announcements(window, program)
    finally:
        program.stdin.close()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    check(program.returncode == 0, "the window ends with 0, got %s" % program.returncode)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
