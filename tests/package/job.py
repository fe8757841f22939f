#!/usr/bin/python3
"""A whole job with a packaged program, driven from outside through its window.

Starts lot5-sim --run lot5 (the simulator finds the program's port folder by the program's own
rule), finds the window over AT-SPI, types and clicks with real X input (xdotool): a tank
table of two points under registration number A123BC (typed on a Latin layout: the question
whether to make its letters Cyrillic is answered No), finished, so the table file and the
protocol are written. Prints the simulator's port link. Needs an X display and a session bus
with the accessibility bus (run.sh provides them).

    job.py SIM PROGRAM
"""
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

REGISTRATION = "A123BC"


def fail(text):
    print("job.py: " + text, file=sys.stderr)
    sys.exit(1)


def wait_for(what, cond, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = cond()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def walk(node):
    if node is None:
        return
    yield node
    for i in range(node.get_child_count()):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue
        yield from walk(child)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def find(app, role, name, prefix=False):
    for node in walk(app):
        try:
            if node.get_role() != role or not showing(node):
                continue
            n = node.get_name() or ""
            if n == name or (prefix and n.startswith(name)):
                return node
        except gi.repository.GLib.Error:
            continue
    return None


def click(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    x, y = e.x + e.width // 2, e.y + e.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def main():
    sim_path, program = sys.argv[1], sys.argv[2]
    sim = subprocess.Popen([sim_path, "--still", "--volume", "0", "--run", program],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                           start_new_session=True)
    try:
        link = sim.stdout.readline() and sim.stdout.readline().strip()
        if not link.startswith("port "):
            fail("the simulator made no port link: " + link)
        print(link, flush=True)

        desktop = Atspi.get_desktop(0)

        def application():
            for i in range(desktop.get_child_count()):
                a = desktop.get_child_at_index(i)
                if a is not None and a.get_name() == "lot5":
                    return a
            return None

        app = wait_for("the window", application, 30)
        tab = wait_for("the tab Тарировка", lambda: find(app, Atspi.Role.PAGE_TAB, "Тарировка"))
        # The stream is up once the frequency of the empty tank is on show.
        wait_for("readings from the simulator",
                 lambda: find(app, Atspi.Role.LABEL, "28000") or
                 find(app, Atspi.Role.STATIC, "28000"))
        click(tab)
        edit = wait_for("the registration number box",
                        lambda: find(app, Atspi.Role.TEXT, "Гос. номер", prefix=True))
        click(edit)
        subprocess.run(["xdotool", "type", "--delay", "30", REGISTRATION], check=True)

        def button(name):
            return find(app, Atspi.Role.PUSH_BUTTON, name)

        def answer(names):
            for name in names:
                b = button(name)
                if b is not None:
                    return b
            return None

        click(wait_for("Начать тарировку", lambda: button("Начать тарировку")))
        # Latin letters that look Cyrillic are questioned; the number stays as typed.
        click(wait_for("the question on Latin letters", lambda: answer(("No", "Нет"))))
        wait_for("the calibration to start", lambda: button("Закончить тарировку"))
        accept = wait_for("Принять", lambda: button("Принять"))
        click(accept)
        wait_for("the first point", lambda: find(app, Atspi.Role.TABLE_CELL, "28000"))
        sim.stdin.write("volume 10\n")
        sim.stdin.flush()
        wait_for("the reading of 10 l",
                 lambda: find(app, Atspi.Role.LABEL, "27600") or
                 find(app, Atspi.Role.STATIC, "27600"))
        click(accept)
        wait_for("the second point", lambda: find(app, Atspi.Role.TABLE_CELL, "27600"))
        click(button("Закончить тарировку"))

        click(wait_for("the question Тарировка завершена?", lambda: answer(("Yes", "Да"))))
        wait_for("the table written into the sensor", lambda: button("Начать тарировку"), 30)
    finally:
        os.killpg(sim.pid, signal.SIGTERM)
        sim.wait(10)


if __name__ == "__main__":
    main()
