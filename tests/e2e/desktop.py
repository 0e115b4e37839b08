"""Drives the real program as a user does, inside tests/harness/run-with.

Widgets are found and read through the accessibility bus (AT-SPI, which Qt serves when
QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set), clicked with the real pointer through xdotool,
and text fields filled the way an input method commits text. Sound is recorded from the
null sink's monitor. Every wait has a bound and fails with what it waited for.
"""

import os
import subprocess
import sys
import time

TITLE = "Mirelu多媒体定时播放系统"


class Failure(Exception):
    pass


def fail(msg):
    raise Failure(msg)


def wait_for(cond, secs, what, step=0.05):
    deadline = time.monotonic() + secs
    while True:
        value = cond()
        if value:
            return value
        if time.monotonic() > deadline:
            fail(f"{what}: not within {secs:g} s")
        time.sleep(step)


def wait_until_wall(t):
    # Waits for a wall-clock moment (the program schedules by the wall clock).
    wait_for(lambda: time.time() >= t, max(0.0, t - time.time()) + 5, f"wall clock {t:.1f}",
             step=0.01)


def run(*argv, check=True):
    r = subprocess.run(argv, capture_output=True, text=True, timeout=20)
    if check and r.returncode != 0:
        fail(f"{' '.join(argv)}: {r.stderr.strip()}")
    return r.stdout


class Program:
    """The real tavolet binary on its own data folder (None: the one it chooses itself)."""

    def __init__(self, exe, data_dir, log_path):
        self.data_dir = data_dir
        self.log = open(log_path, "wb")
        env = dict(os.environ, QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.pop("TAVOLET_DATA_DIR", None)
        if data_dir is not None:
            env["TAVOLET_DATA_DIR"] = data_dir
        self.proc = subprocess.Popen([exe], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.started = time.monotonic()

    def alive(self):
        return self.proc.poll() is None

    def x_window(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE],
                           capture_output=True, text=True)
        return r.stdout.split()[0] if r.returncode == 0 and r.stdout.split() else None

    def wait_window(self, secs):
        def shown():
            if not self.alive():
                fail(f"the program ended with status {self.proc.returncode} before its "
                     f"window appeared")
            return self.x_window()
        wid = wait_for(shown, secs, "the main window")
        return wid, time.monotonic() - self.started

    def stop(self):
        if self.alive():
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        self.log.close()


class Ui:
    """The program's widgets as the accessibility bus shows them."""

    def __init__(self, pid):
        import pyatspi  # only the tests that drive widgets need it
        self.at = pyatspi
        self.pid = pid

    def app(self):
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            try:
                if a is not None and a.get_process_id() == self.pid:
                    return a
            except Exception:
                continue
        return None

    def window(self, name, secs=10, roles=("frame", "dialog", "alert")):
        def find():
            a = self.app()
            if a is None:
                return None
            for i in range(a.childCount):
                w = a.getChildAtIndex(i)
                if w is not None and w.getRoleName() in roles and (
                        name is None or w.name == name or name in self.texts(w)):
                    return w
            return None
        return wait_for(find, secs, f"window {name!r}")

    def walk(self, acc, limit=3000):
        # Breadth first, without descending into tables (a large list has a child per cell).
        out, queue = [], [acc]
        while queue and len(out) < limit:
            node = queue.pop(0)
            if node is None:
                continue
            out.append(node)
            if node.getRoleName() not in ("table", "tree table"):
                queue.extend(node.getChildAtIndex(i) for i in range(node.childCount))
        return out

    def find(self, root, role, name=None, index=0, after=None):
        nodes = self.walk(root)
        if after is not None:
            # The first matching node after a landmark (a label, a check box) in form order.
            marks = [i for i, n in enumerate(nodes) if n.name == after]
            if not marks:
                fail(f"no {after!r} in {root.name!r}")
            nodes = nodes[marks[0] + 1:]
        hits = [n for n in nodes if n.getRoleName() == role and
                (name is None or n.name.replace("&", "") == name)]
        if len(hits) <= index:
            fail(f"no {role} {name or ''!r} in {root.name!r}")
        return hits[index]

    def has(self, root, role, name):
        return any(n.getRoleName() == role and n.name == name for n in self.walk(root))

    def text(self, acc):
        try:
            return acc.queryText().getText(0, -1)
        except NotImplementedError:
            return acc.name

    def texts(self, root):
        out = []
        for n in self.walk(root, limit=500):
            out.append(n.name)
            if "Text" in self.at.listInterfaces(n):
                out.append(n.queryText().getText(0, -1))
        return out

    def set_text(self, acc, value):
        # What an input method does: the whole text committed at once.
        if not acc.queryEditableText().setTextContents(value):
            fail(f"could not type into {acc.getRoleName()} {acc.name!r}")

    def checked(self, acc):
        return acc.getState().contains(self.at.STATE_CHECKED)

    def showing(self, acc):
        return acc.getState().contains(self.at.STATE_SHOWING)

    def click(self, acc):
        # The real pointer: a modal dialog opened by the click must not block the caller.
        e = acc.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        if e.width <= 0 or e.height <= 0:
            fail(f"{acc.getRoleName()} {acc.name!r} is not on the screen")
        run("xdotool", "mousemove", str(e.x + e.width // 2), str(e.y + e.height // 2),
            "click", "1")

    def answer(self, question, buttons, secs=10):
        # Clicks one of the buttons of the message box that shows the question.
        box = self.window(question, secs, roles=("dialog", "alert"))
        for node in self.walk(box):
            if node.getRoleName() == "push button" and node.name.replace("&", "") in buttons:
                self.click(node)
                return
        fail(f"message box {question!r} has none of the buttons {buttons}")


class Monitor:
    """Records what reaches the null sink, with the low-latency attach of the recorder."""

    RATE = 48000

    def __init__(self, path):
        self.path = path
        run("pactl", "suspend-sink", "nullsink", "1")
        self.out = open(path, "wb")
        self.proc = subprocess.Popen(
            ["parec", "-d", "nullsink.monitor", "--raw", "--format=s16le",
             f"--rate={self.RATE}", "--channels=2", "--latency-msec=10"],
            stdout=self.out, stderr=subprocess.DEVNULL)
        wait_for(lambda: run("pactl", "list", "short", "source-outputs").strip(), 10,
                 "the recorder attached to the monitor")
        run("pactl", "suspend-sink", "nullsink", "0")
        self.t0 = time.time()

    def samples(self, t_from, t_to):
        # The recorded samples of the span, left and right interleaved.
        import array
        first = max(0, int((t_from - self.t0) * self.RATE)) * 4
        last = max(first, int((t_to - self.t0) * self.RATE) * 4)
        self.out.flush()
        with open(self.path, "rb") as f:
            f.seek(first)
            data = f.read(last - first)
        return array.array("h", data[: len(data) // 4 * 4])

    def rms(self, t_from, t_to):
        import math
        samples = self.samples(t_from, t_to)
        if not samples:
            return 0.0
        return math.sqrt(sum(s * s for s in samples) / len(samples))

    def recorded_until(self):
        return self.t0 + os.path.getsize(self.path) / 4 / self.RATE

    def onset(self, t_from, t_to, loud=True, threshold=50.0, window=0.02):
        # First moment in [t_from, t_to) whose 20 ms window is loud (or quiet).
        wait_for(lambda: self.recorded_until() >= t_to, t_to - time.time() + 10,
                 "the recording to reach the end of the span", step=0.1)
        t = t_from
        while t < t_to:
            if (self.rms(t, t + window) > threshold) == loud:
                return t
            t += window
        return None

    def hertz(self, t_from, t_to):
        # The pitch of a sine in the span, from the rising zero crossings of the left channel.
        left = self.samples(t_from, t_to)[::2]
        ups = [i for i in range(1, len(left)) if left[i - 1] < 0 <= left[i]]
        if len(ups) < 2:
            return 0.0
        return (len(ups) - 1) * self.RATE / (ups[-1] - ups[0])

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=5)
        self.out.close()


def mock_calls(bus, name, obj):
    return run("gdbus", "call", "--" + bus, "-d", name, "-o", obj, "-m",
               "org.freedesktop.DBus.Mock.GetCalls")


def main_guard(body):
    # Runs a test body; a Failure becomes a clear message and exit status 1.
    try:
        body()
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
