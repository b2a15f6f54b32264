#!/usr/bin/python3
"""What the screen reader Orca speaks of the window, driven by keys alone.

It starts its own X display (Xvfb) and D-Bus session (private_session.py), speech-dispatcher
and Orca:
    orca_speech_test.py PATH-OF-AccessibleWindow PATH-OF-mt307c-sim
Exits with 77 (skipped) where orca, speech-dispatcher or espeak-ng is not installed.

speech-dispatcher runs with libao's null driver (no sound device) and one output module, a
generic one that appends each text it is given to a file and lets espeak-ng render it to
nothing, so the whole chain from the window to the speech engine runs. Orca's own debug output
goes to a file beside it; both are printed when a check fails. The window runs against the
simulated module on a pseudo-terminal.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from private_session import start_session, stop

SKIPPED = 77
CAPTION = "Program konfiguracyjny Kovrel MT-307c"
MISSING_PORT = "/nonexistent/ttyMT307c"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class Speech:
    """speech-dispatcher with the recording module, in a folder of its own."""

    def __init__(self, folder):
        self.spoken_path = os.path.join(folder, "spoken.txt")
        self.socket = os.path.join(folder, "speechd.sock")
        config = os.path.join(folder, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        self.log_dir = os.path.join(folder, "speechd-log")
        os.makedirs(self.log_dir)
        write(self.spoken_path, "")
        write(os.path.join(config, "speechd.conf"),
              'CommunicationMethod "unix_socket"\n'
              'SocketPath "%s"\n'
              'AudioOutputMethod "libao"\n'
              'AddModule "recorder" "sd_generic" "recorder.conf"\n'
              'DefaultModule recorder\n'
              'DefaultLanguage "pl"\n'
              'LogLevel 3\n'
              'LogDir "%s"\n' % (self.socket, self.log_dir))
        # One line a text: the generic module gives each text as $DATA, quoted for the shell.
        write(os.path.join(config, "modules", "recorder.conf"),
              'GenericExecuteSynth "{ printf %%s \\\'$DATA\\\'; echo; } >> %s; '
              'printf %%s \\\'$DATA\\\' | espeak-ng -v $VOICE -q --stdin --stdout > /dev/null"\n'
              'GenericCmdDependency "espeak-ng"\n'
              'GenericLanguage "pl" "pl" "utf-8"\n'
              'GenericLanguage "en" "en" "utf-8"\n'
              'AddVoice "pl" "MALE1" "pl"\n'
              'AddVoice "en" "MALE1" "en"\n'
              'DefaultVoice "pl"\n' % self.spoken_path)
        self.environment = dict(os.environ, HOME=folder,
                                SPEECHD_ADDRESS="unix_socket:" + self.socket)
        write(os.path.join(folder, ".libao"), "default_driver=null\n")
        self.server = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--communication-method", "unix_socket",
             "--socket-path", self.socket, "--config-dir", config, "--timeout", "0",
             "--log-dir", self.log_dir], env=self.environment)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket) and time.monotonic() < deadline:
            time.sleep(0.1)
        if not os.path.exists(self.socket):
            raise RuntimeError("speech-dispatcher did not start")

    def spoken(self):
        with open(self.spoken_path, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f if line.strip()]

    def wait_for(self, fragment, since, seconds=20.0):
        """The texts spoken from index `since` on, once they hold `fragment` (a text may be
        given to the engine in parts, a sentence each)."""
        deadline = time.monotonic() + seconds
        while True:
            texts = self.spoken()[since:]
            if fragment in " ".join(text.strip() for text in texts) or time.monotonic() >= deadline:
                return texts
            time.sleep(0.1)

    def stop(self):
        self.server.terminate()
        self.server.wait()


def start_simulator(simulator, folder):
    link = os.path.join(folder, "mt307c")
    module = subprocess.Popen([simulator, "--link", link, "--channel", "44"],
                              stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.islink(link) and time.monotonic() < deadline:
        time.sleep(0.05)
    if not os.path.islink(link):
        module.kill()
        raise RuntimeError("the simulator made no link")
    return module, link


def key(display, *names):
    subprocess.run(["xdotool", "key", "--delay", "100"] + list(names), check=True,
                   env=dict(os.environ, DISPLAY=display), timeout=20)


def focus_window(display):
    environment = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", CAPTION], capture_output=True,
                               text=True, env=environment, timeout=20)
        if found.stdout.split():
            window = found.stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=environment,
                           timeout=20)
            return True
        time.sleep(0.2)
    return False


def drive(speech, display, link):
    """The keys of each step and what Orca must say after them, in the texts it gave the
    engine joined by blanks."""
    steps = [
        # At start: the port list has the focus, with the port it shows.
        ([], "Port szeregowy: combo box. " + link),
        # Tab passes the greyed buttons to the rate list, which is still empty; Down picks 1200.
        (["Tab"], "Szybkość transmisji: combo box."),
        (["Down"], "1200"),
        # Back to "Odczyt", now enabled; Space reads the module: the status, then the channel.
        (["shift+Tab"], "Odczyt push button"),
        (["space"], "notification Odczyt udany. Kanał radiowy: 44"),
        # Past "Zapis" and the rate list (Orca may pass over a focus that stays so briefly) to
        # the channel list, which shows the channel read; on to the port list.
        (["Tab", "Tab", "Tab"], "Kanał radiowy: combo box. 44"),
        (["Tab"], "Port szeregowy: combo box."),
        # The missing port (listed before the link) picked while the port is open: its error
        # box. The chain gives the engine a text a sentence at a time, so the message must end
        # one text and the hint begin the next.
        (["Up"], "Unable to open com port (Error: 2). Nie ma takiego portu"),
    ]
    for keys, expected in steps:
        mark = len(speech.spoken())
        if keys:
            key(display, *keys)
        spoken = speech.wait_for(expected, since=mark)
        check(expected in " ".join(text.strip() for text in spoken),
              "after %s, Orca says %r: %r" % (keys or "the start", expected, spoken))
    box = [t.strip() for t in speech.spoken() if "Error: 2" in t or "Nie ma takiego portu" in t]
    check(box[:1] and box[0].endswith("(Error: 2).") and box[1:2] and box[1].startswith("Nie ma"),
          "the box's message and its hint as two sentences: %r" % box)


def main():
    window_path, simulator = sys.argv[1], sys.argv[2]
    missing = [tool for tool in ("orca", "speech-dispatcher", "espeak-ng", "xdotool")
               if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="mt307c-orca-", ignore_cleanup_errors=True) as folder:
        servers, display = start_session(folder)
        speech = Speech(folder)
        module, link = start_simulator(simulator, folder)
        environment = dict(speech.environment, LANG="C.UTF-8",
                           XDG_CONFIG_HOME=os.path.join(folder, "config"),
                           XDG_DATA_HOME=os.path.join(folder, "data"), GSETTINGS_BACKEND="memory")
        debug_path = os.path.join(folder, "orca-debug.txt")
        # Not --replace: that would kill every other Orca of this user, on any display.
        output_path = os.path.join(folder, "orca-output.txt")
        with open(output_path, "w") as output:
            reader = subprocess.Popen(["orca", "--user-prefs", os.path.join(folder, "orca"),
                                       "--debug-file", debug_path], env=environment,
                                      stdout=output, stderr=subprocess.STDOUT)
        window = None
        try:
            if not check(speech.wait_for("Screen reader on", since=0, seconds=120), "Orca speaks at all"):
                if reader.poll() is not None:
                    with open(output_path, encoding="utf-8", errors="replace") as output:
                        print("Orca ended with %s (a second Orca of a user refuses to start):\n%s"
                              % (reader.returncode, output.read()))
                return 1
            window = subprocess.Popen([window_path, link, MISSING_PORT], stdin=subprocess.PIPE,
                                      env=dict(environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                               QT_QPA_PLATFORM="xcb"))
            if check(focus_window(display), "the window on the display"):
                drive(speech, display, link)
        finally:
            if window is not None:
                window.stdin.close()
                window.terminate()
                window.wait()
            reader.terminate()
            try:
                reader.wait(timeout=10)
            except subprocess.TimeoutExpired:
                reader.kill()
                reader.wait()
            module.terminate()
            module.wait()
            speech.stop()
            stop(servers)
            if failures:
                print("--- spoken:\n" + "\n".join(speech.spoken()))
                if os.path.exists(debug_path):
                    with open(debug_path, encoding="utf-8", errors="replace") as f:
                        print("--- Orca's debug output (last lines):\n" + "".join(f.readlines()[-400:]))
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
