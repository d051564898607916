#!/usr/bin/python3
"""The acceptance run: the built program as its own process, driven from
outside as a user would.

Run under xvfb-run (no window manager) and dbus-run-session (a private
session bus, on which the accessibility bus starts):
    acceptance.py <program> <screenshot folder> [<window events library>]
The library, preloaded into the program, prints its top-level window events
(close, show, hide, modal blocking); a failed close shows them.

The program gets private HOME and XDG folders. Buttons and menu entries are
pressed through their accessibility actions, keys go to a window after
`xdotool windowfocus --sync`, the close request is a WM_DELETE_WINDOW client
message, screenshots are ImageMagick's `import` of one window. Every wait
polls under a watchdog of 60 s.

An accessibility action that opens a modal dialog only answers once the
dialog is closed, so such actions are sent from a child process that the
run does not wait for.
"""

import glob
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi
from Xlib import X
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

WATCHDOG_S = 60.0
POLL_S = 0.1
# The accessibility library gives up on a call after 0.8 s by default, which
# a busy machine exceeds (a page tab's press failed so); a call now waits up
# to 10 s, and every wait still has its watchdog.
CALL_TIMEOUT_MS = 10000
STARTUP_TIMEOUT_MS = 15000
pyatspi.setTimeout(CALL_TIMEOUT_MS, STARTUP_TIMEOUT_MS)
STARTED = []  # the program's processes, ended if the run fails


class Failure(Exception):
    pass


def poll(what, probe, timeout=WATCHDOG_S):
    """The first true value of probe(); a Failure naming `what` when the
    watchdog runs out."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under us while windows come and go
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(POLL_S)


def log(line):
    print(line, flush=True)


# ---- accessibility tree ----------------------------------------------------

def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def find_all(root, predicate, limit=100000):
    found = []
    queue = [root]
    while queue and len(found) < limit:
        node = queue.pop(0)
        for child in children(node):
            if child is None:
                continue
            try:
                if predicate(child):
                    found.append(child)
            except Exception:
                pass
            queue.append(child)
    return found


def find(root, predicate):
    found = find_all(root, predicate, limit=1)
    return found[0] if found else None


def role_name(role, name):
    return lambda node: node.getRole() == role and node.name == name


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def top_window(app, role, name):
    for child in children(app):
        if child is not None and child.getRole() == role and child.name == name and showing(child):
            return child
    return None


def index_path(node):
    """Child indices from the application down to the node."""
    path = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        path.insert(0, node.getIndexInParent())
        node = node.parent
    return path


ACTION_CHILD = r"""
import sys, pyatspi
pyatspi.setTimeout(CALL_TIMEOUT_MS, STARTUP_TIMEOUT_MS)
pid, action = int(sys.argv[1]), sys.argv[2]
desktop = pyatspi.Registry.getDesktop(0)
node = next(a for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
            if a is not None and a.get_process_id() == pid)
for index in sys.argv[3:]:
    node = node.getChildAtIndex(int(index))
actions = node.queryAction()
names = [actions.getName(i) for i in range(actions.nActions)]
actions.doAction(names.index(action) if action in names else 0)
""".replace("CALL_TIMEOUT_MS", str(CALL_TIMEOUT_MS)).replace("STARTUP_TIMEOUT_MS", str(STARTUP_TIMEOUT_MS))


class Program:
    def __init__(self, path, root, run_name, preload=None):
        self.root = root
        env = {k: v for k, v in os.environ.items()
               if k not in ("SESSION_MANAGER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME",
                            "QT_STYLE_OVERRIDE", "QT_IM_MODULE", "QT_SCALE_FACTOR", "QT_FONT_DPI")}
        for name, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                             ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[name] = os.path.join(root, folder)
            os.makedirs(env[name], mode=0o700, exist_ok=True)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["LC_ALL"] = "C.UTF-8"
        if preload:
            env["LD_PRELOAD"] = preload
        self.output_path = os.path.join(root, run_name + ".out")
        self.output = open(self.output_path, "wb")
        self.process = subprocess.Popen([path], env=env, stdout=self.output, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, cwd=env["HOME"])
        self.pid = self.process.pid
        self.pending = []
        STARTED.append(self.process)
        self.app = poll("the program on the accessibility bus", lambda: application(self.pid))

    def press(self, node, action="Press"):
        """Sends the action from a child process and returns at once."""
        path = [str(i) for i in index_path(node)]
        self.pending.append(subprocess.Popen([sys.executable, "-c", ACTION_CHILD, str(self.pid), action] + path,
                                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE))

    def finish_actions(self):
        for child in self.pending:
            _, err = child.communicate(timeout=WATCHDOG_S)
            # The answer of an action that opened a modal dialog may come
            # after the program stopped listening; that is no failure.
            if child.returncode not in (0, None) and b"NoReply" not in err and b"Timeout" not in err \
                    and b"ServiceUnknown" not in err and b"Disconnected" not in err:
                raise Failure("an accessibility action failed: " + err.decode(errors="replace"))
        self.pending = []

    def output_text(self):
        self.output.flush()
        with open(self.output_path, "rb") as f:
            return f.read().decode(errors="replace")


# ---- X windows ---------------------------------------------------------------

def x_window(pid, title):
    """The visible X window of the process with exactly this title."""
    result = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                             "--name", "^" + title.replace(".", "\\.") + "$"],
                            capture_output=True, text=True)
    ids = [int(line) for line in result.stdout.split()]
    return ids[0] if ids else None


def focus(xid):
    subprocess.run(["xdotool", "windowfocus", "--sync", str(xid)], check=True, timeout=WATCHDOG_S)


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True, timeout=WATCHDOG_S)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True, timeout=WATCHDOG_S)


def screenshot(xid, path):
    """A grab of the window once two grabs in a row agree (the last paint
    has landed)."""
    previous = None
    deadline = time.monotonic() + WATCHDOG_S
    while True:
        subprocess.run(["import", "-silent", "-window", str(xid), path], check=True, timeout=WATCHDOG_S)
        with open(path, "rb") as f:
            current = f.read()
        if current == previous:
            return path
        if time.monotonic() > deadline:
            raise Failure("the window " + path + " did not settle")
        previous = current


def request_close(xid):
    """What a window manager sends when the user closes a window."""
    d = xdisplay.Display()
    window = d.create_resource_object("window", xid)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = xevent.ClientMessage(window=window, client_type=protocols,
                                   data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    # A round trip before the connection closes: the server drops requests
    # it has not yet read from a client whose connection has gone (about
    # one request in fifty here, more under load), and a plain flush and
    # close then lost the close request without a trace.
    d.sync()
    d.close()


def thread_states(pid):
    """Each thread of the process: id, name, state and what it waits in."""
    lines = []
    try:
        tasks = sorted(os.listdir("/proc/%d/task" % pid), key=int)
    except OSError:
        return ["the process has gone"]
    for task in tasks:
        base = "/proc/%d/task/%s/" % (pid, task)
        try:
            with open(base + "comm") as f:
                name = f.read().strip()
            with open(base + "stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(base + "wchan") as f:
                wchan = f.read().strip()
        except OSError:
            continue
        lines.append("  %s %s %s %s" % (task, name, state, wchan))
    return lines


def x_windows(pid, xid):
    """The process's X windows with their titles and map states, and
    whether the window the request went to is one of them."""
    lines = []
    result = subprocess.run(["xdotool", "search", "--all", "--pid", str(pid)],
                            capture_output=True, text=True, timeout=WATCHDOG_S)
    ids = [int(line) for line in result.stdout.split()]
    d = xdisplay.Display()
    try:
        for window in ids:
            try:
                resource = d.create_resource_object("window", window)
                title, state = resource.get_wm_name(), resource.get_attributes().map_state
            except Exception as error:  # gone meanwhile
                title, state = repr(error), "?"
            lines.append("  0x%x %r map state %s%s" % (window, title, state,
                                                        " (the request went here)" if window == xid else ""))
    finally:
        d.close()
    if xid not in ids:
        lines.append("  the request went to 0x%x, not one of these" % xid)
    return lines


def why_not_closed(program, title, xid):
    """What the program was doing when it left the close request unanswered:
    whether its main thread still answers (the window's extents are never
    answered from the accessibility library's cache), its threads' states,
    its X windows and, where gdb is installed, every thread's stack (a
    nested event loop shows there)."""
    report = []
    started = time.monotonic()
    try:
        window = find(program.app, role_name(pyatspi.ROLE_FRAME, title))
        extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        report.append("main window extents %s, answered in %.1f s"
                      % ((extents.x, extents.y, extents.width, extents.height), time.monotonic() - started))
    except Exception as error:
        report.append("main window extents: no answer in %.1f s (%s)" % (time.monotonic() - started, error))
    report.append("threads (id, name, state, wait channel):")
    report += thread_states(program.pid)
    report.append("X windows:")
    try:
        report += x_windows(program.pid, xid)
    except Exception as error:
        report.append("  not listed: %r" % error)
    events = [line for line in program.output_text().splitlines() if line.startswith("window event ")]
    if events:
        report.append("the program's last window events:")
        report += ["  " + line for line in events[-30:]]
    if shutil.which("gdb"):
        result = subprocess.run(["gdb", "-p", str(program.pid), "-batch", "-ex", "set pagination off",
                                 "-ex", "thread apply all bt 40"],
                                capture_output=True, text=True, timeout=120)
        report.append("gdb:\n" + result.stdout + result.stderr)
    return "\n".join(report)


def close_and_wait(program, title):
    """Sends the close request to the window of that title (looked up now:
    the window may have been made anew) and waits for the exit code."""
    xid = poll("the main window on the screen", lambda: x_window(program.pid, title))
    # A request that comes while a modal dialog's loop is still unwinding
    # finds the window blocked and is dropped, as it would be for a user, who
    # would click again: so is it sent again until the watchdog.
    # Every request that went unanswered is counted in the run's output, so
    # a resend is seen, not hidden.
    deadline = time.monotonic() + WATCHDOG_S
    requests = 0
    while True:
        try:
            request_close(xid)
        except Exception:
            # The window went while the program was ending.
            if requests == 0:
                raise
        requests += 1
        try:
            code = program.process.wait(timeout=5)
            if requests > 1:
                log("the close of %r was answered after %d requests" % (title, requests))
            return code
        except subprocess.TimeoutExpired:
            if time.monotonic() > deadline:
                break
    windows = ["%s %r" % (c.getRoleName(), c.name) for c in children(program.app) if c is not None and showing(c)]
    raise Failure("the program did not end after the close request; windows shown: " + ", ".join(windows)
                  + "\n" + why_not_closed(program, title, xid))


# ---- the run -------------------------------------------------------------------

MAIN_TITLE = "Tarnwell v.13.4.0"
MENUS = ["File", "Convert", "Preferences", "Options", "Info"]


def main_window(program):
    return poll("the main window", lambda: top_window(program.app, pyatspi.ROLE_FRAME, MAIN_TITLE))


def bring_to_front(tab):
    """Presses a page tab; Qt marks the tab of the page in front as focused."""
    tab.queryAction().doAction(0)
    poll("the page " + tab.name + " in front", lambda: tab.getState().contains(pyatspi.STATE_FOCUSED))


STAMPED_LINE = re.compile(r"^\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d\.\d{3} > ", re.M)


def choose_from_menu(program, window, menu, keys_to_entry):
    """Opens a menu of the menu bar by its accessibility action and chooses
    the entry with the keys, as a user would: an entry that opens a modal
    dialog then runs from a key press, not inside an accessibility call."""
    bar = poll("the menu bar", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR))
    top = poll("the menu " + menu, lambda: find(bar, role_name(pyatspi.ROLE_MENU_ITEM, menu)))
    focus(poll("the main window on the screen", lambda: x_window(program.pid, MAIN_TITLE)))
    actions = top.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    actions.doAction(names.index("ShowMenu") if "ShowMenu" in names else 0)
    popup = poll("the menu " + menu + " open", lambda: find(top, lambda n: n.getRole() == pyatspi.ROLE_POPUP_MENU
                                                            and showing(n)))
    keys(*keys_to_entry, "Return")
    return popup


def log_view_lines(window):
    """The log view's text once it holds stamped lines (the view flushes
    every 5 s). The view shows while its page is in front: the Log tab is
    pressed first. A read-only text view is a label to accessibility."""
    tab = poll("the Log tab", lambda: find(window, role_name(pyatspi.ROLE_PAGE_TAB, "Log")))
    bring_to_front(tab)

    def probe():
        for node in find_all(window, lambda n: n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)):
            try:
                text = node.queryText()
            except NotImplementedError:
                continue
            content = text.getText(0, text.characterCount)
            if len(STAMPED_LINE.findall(content)) >= 2:
                return content
        return None
    return poll("lines in the log view", probe)


def check_window(window):
    bar = poll("the menu bar", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_MENU_BAR))
    names = [child.name for child in children(bar)]
    if names[:len(MENUS)] != MENUS:
        raise Failure("menus: " + repr(names))
    status = poll("the status bar", lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR))
    labels = [c for c in children(status) if c is not None and c.getRole() == pyatspi.ROLE_LABEL]
    if len(labels) < 12:
        raise Failure("status bar labels: %d" % len(labels))
    log_view_lines(window)


def settings_dialog(program):
    return poll("the settings dialog", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Settings"))


def attenuator_combo(dialog):
    def is_it(node):
        if node.getRole() != pyatspi.ROLE_COMBO_BOX:
            return False
        items = find_all(node, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM)
        return [i.name for i in items] == [" 0 dB", "-3 dB", "-6 dB"]
    return poll("the output attenuator", lambda: find(dialog, is_it))


def font_button(dialog):
    # The buttons font button is named for what it chooses; its description
    # gives the font in words ("Sans Serif, 7.5 pt").
    return poll("the font button", lambda: find(dialog, role_name(pyatspi.ROLE_PUSH_BUTTON, "Font")))


def font_size(button):
    match = re.search(r", ([0-9.]+) pt", button.description)
    return match.group(1) if match else button.description


def settings_pages(program, dialog, xid, shots, prefix):
    tabs = poll("the settings pages", lambda: find(dialog, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB_LIST))
    pages = [c for c in children(tabs) if c is not None and c.getRole() == pyatspi.ROLE_PAGE_TAB]
    if len(pages) < 8:
        raise Failure("settings pages: %d" % len(pages))
    taken = []
    for index, page in enumerate(pages):
        name = page.name
        bring_to_front(page)
        file = os.path.join(shots, "%s-settings-%d-%s.png" % (prefix, index + 1,
                                                              name.lower().replace(" ", "-").replace("/", "-")))
        taken.append(screenshot(xid, file))
    bring_to_front(pages[0])
    return taken


def run(program_path, shots, preload=None):
    os.makedirs(shots, exist_ok=True)
    for old in glob.glob(os.path.join(shots, "*.png")):
        os.remove(old)
    root = tempfile.mkdtemp(prefix="tarnwell-acceptance-")

    # ---- first start: empty store
    log("first start")
    program = Program(program_path, root, "first", preload)
    first_run = poll("the first-run dialog", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Check options"))
    apply = poll("its Apply button", lambda: find(first_run, role_name(pyatspi.ROLE_PUSH_BUTTON, "Apply")))
    program.press(apply)
    poll("the first-run dialog to close",
         lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Check options") is None)
    window = main_window(program)
    check_window(window)
    main_xid = poll("the main window on the screen", lambda: x_window(program.pid, MAIN_TITLE))
    screenshot(main_xid, os.path.join(shots, "first-main-window.png"))

    log("settings")
    choose_from_menu(program, window, "Options", ["Down"])
    dialog = settings_dialog(program)
    dialog_xid = poll("the settings dialog on the screen", lambda: x_window(program.pid, "Settings"))
    settings_pages(program, dialog, dialog_xid, shots, "first")

    combo = attenuator_combo(dialog)
    if combo.name.strip() != "0 dB":
        raise Failure("output attenuator at the start: " + repr(combo.name))
    # Its list opened by its own action, the choice made with the keys.
    focus(dialog_xid)
    combo.queryAction().doAction(0)
    poll("the attenuator's list", lambda: combo.getState().contains(pyatspi.STATE_EXPANDED))
    keys("Down", "Return")
    poll("-3 dB chosen", lambda: combo.name == "-3 dB")

    button = font_button(dialog)
    before = button.description
    program.press(button)
    fonts = poll("the font dialog", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Select Font"))
    size = poll("the size field", lambda: [n for n in find_all(fonts, lambda n: n.getRole() == pyatspi.ROLE_TEXT)
                                           if n.queryText().characterCount <= 3][-1])
    size.queryEditableText().setTextContents("14")
    poll("the size typed", lambda: size.queryText().getText(0, -1) == "14")
    ok = poll("the font dialog's OK", lambda: find(fonts, role_name(pyatspi.ROLE_PUSH_BUTTON, "OK")))
    program.press(ok)
    poll("the font dialog to close", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Select Font") is None)
    chosen = poll("the new buttons font", lambda: button.description if button.description != before else None)
    if font_size(button) != "14":
        raise Failure("buttons font: " + chosen)
    program.press(poll("the settings' OK", lambda: find(dialog, role_name(pyatspi.ROLE_PUSH_BUTTON, "OK"))))
    poll("the settings dialog to close", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Settings") is None)

    log("about box")
    choose_from_menu(program, window, "Info", ["Up"])
    about = poll("the About box", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "About"))
    about_xid = poll("the About box on the screen", lambda: x_window(program.pid, "About"))
    screenshot(about_xid, os.path.join(shots, "first-about-box.png"))
    program.press(poll("its Close button", lambda: find(about, role_name(pyatspi.ROLE_PUSH_BUTTON, "Close"))))
    poll("the About box to close", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "About") is None)

    log("close")
    screenshot(main_xid, os.path.join(shots, "first-main-window-after-settings.png"))
    code = close_and_wait(program, MAIN_TITLE)
    program.finish_actions()
    out = program.output_text()
    if code != 0:
        raise Failure("exit code %d; output:\n%s" % (code, out))
    if "QThread: Destroyed while thread" in out or "QThread::wait" in out:
        raise Failure("a thread was left running:\n" + out)
    logs = glob.glob(os.path.join(root, "data", "**", "LogFile.html"), recursive=True)
    if not logs:
        raise Failure("no log file under " + root)
    with open(logs[0], encoding="utf-8", errors="replace") as f:
        if "End application" not in f.read():
            raise Failure("no \"End application\" in " + logs[0])

    # ---- second start: the store from the first
    log("second start")
    program = Program(program_path, root, "second", preload)
    window = main_window(program)
    # The log view fills after the first show, which is where the first-run
    # question would have come.
    check_window(window)
    if top_window(program.app, pyatspi.ROLE_DIALOG, "Check options") is not None:
        raise Failure("the first-run dialog came again")
    main_xid = poll("the main window on the screen", lambda: x_window(program.pid, MAIN_TITLE))
    screenshot(main_xid, os.path.join(shots, "second-main-window.png"))
    choose_from_menu(program, window, "Options", ["Down"])
    dialog = settings_dialog(program)
    combo = attenuator_combo(dialog)
    if combo.name != "-3 dB":
        raise Failure("output attenuator after the restart: " + repr(combo.name))
    button = font_button(dialog)
    if font_size(button) != "14":
        raise Failure("buttons font after the restart: " + button.description)
    program.press(poll("the settings' Cancel", lambda: find(dialog, role_name(pyatspi.ROLE_PUSH_BUTTON, "Cancel"))))
    poll("the settings dialog to close", lambda: top_window(program.app, pyatspi.ROLE_DIALOG, "Settings") is None)
    code = close_and_wait(program, MAIN_TITLE)
    program.finish_actions()
    if code != 0:
        raise Failure("second run: exit code %d; output:\n%s" % (code, program.output_text()))

    # ---- third and fourth start: news from an update server on loopback
    news_runs(program_path, root, preload, shots)
    log("passed; screenshots in " + shots)
    # Kept when the run fails: the program's output and log file tell why.
    shutil.rmtree(root, ignore_errors=True)


# ---- news from an update server on loopback -----------------------------------

NEWS_DATES = ["2026-03-01 1200", "2026-03-02 1200"]
NEWS = "".join("<news><date>%s</date><newstext>Tip %d of the week</newstext></news>\n" % (d, i + 1)
               for i, d in enumerate(NEWS_DATES))


class NewsServer(http.server.ThreadingHTTPServer):
    """The update server's news text on 127.0.0.1; counts the requests."""

    def __init__(self):
        self.news_requests = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = NEWS.encode() if self.path == "/mscn/prices/infodata.txt" else b"not here"
                if self.path == "/mscn/prices/infodata.txt":
                    server.news_requests += 1
                self.send_response(200 if body != b"not here" else 404)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()


def store_path(root):
    return os.path.join(root, "config", "brisken", "Tarnwell.conf")


def set_store_keys(root, keys):
    """Sets keys of "Main Settings" in the native store file between runs."""
    with open(store_path(root), encoding="utf-8") as f:
        lines = f.read().splitlines()
    out, in_main = [], False
    for line in lines:
        if line.startswith("["):
            in_main = line == "[Main%20Settings]"
            out.append(line)
            if in_main:
                out.extend("%s=%s" % item for item in keys.items())
            continue
        if in_main and line.split("=", 1)[0] in keys:
            continue
        out.append(line)
    with open(store_path(root), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def stored_read_list(root):
    with open(store_path(root), encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("ReadDataList="):
                return [item.strip() for item in line.split("=", 1)[1].split(",") if item.strip()]
    return []


def news_start(program_path, root, preload, shots, run_name):
    """One start with the news server set: the news on the "Your Info"
    page, opened once, then closed."""
    program = Program(program_path, root, run_name, preload)
    window = main_window(program)
    main_xid = poll("the main window on the screen", lambda: x_window(program.pid, MAIN_TITLE))
    tab = poll("the Your Info tab", lambda: find(window, role_name(pyatspi.ROLE_PAGE_TAB, "Your Info")))

    def news_text():
        for node in find_all(window, lambda n: n.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)):
            try:
                text = node.queryText()
            except NotImplementedError:
                continue
            content = text.getText(0, text.characterCount)
            if "Tip 1 of the week" in content:
                return content
        return None
    time.sleep(1)
    screenshot(main_xid, os.path.join(shots, run_name + "-before-your-info.png"))
    bring_to_front(tab)
    content = poll("the news on the Your Info page", news_text)
    if "Tip 2 of the week" not in content or "01.03.2026" not in content:
        raise Failure("news page: " + repr(content))
    screenshot(main_xid, os.path.join(shots, run_name + "-your-info.png"))
    code = close_and_wait(program, MAIN_TITLE)
    program.finish_actions()
    if code != 0:
        raise Failure(run_name + ": exit code %d; output:\n%s" % (code, program.output_text()))


def news_runs(program_path, root, preload, shots):
    server = NewsServer()
    try:
        set_store_keys(root, {"UpdateServer": "http://127.0.0.1:%d" % server.server_address[1],
                              "CheckInfo": "1", "CheckUpdPeriod": "3"})
        for run_name in ("news-first", "news-second"):
            log(run_name)
            news_start(program_path, root, preload, shots, run_name)
            # Each date once, however often the page was opened and the
            # program started.
            if stored_read_list(root) != NEWS_DATES:
                raise Failure(run_name + ": stored ReadDataList " + repr(stored_read_list(root)))
        if server.news_requests != 2:
            raise Failure("news requests: %d" % server.news_requests)
    finally:
        server.shutdown()
        server.server_close()


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: acceptance.py <program> <screenshot folder> [<window events library>]", file=sys.stderr)
        return 2
    try:
        run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]),
            os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None)
    except Failure as failure:
        print("FAILED: " + str(failure), file=sys.stderr)
        return 1
    finally:
        for process in STARTED:
            if process.poll() is None:
                process.kill()
                process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
