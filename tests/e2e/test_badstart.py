"""Bad start-up input: displays that cannot be opened, unknown or unusable platforms, and junk
arguments. The program must answer each with exit status 1 and one line on its standard error that
names the display or platform at fault: no abort, no core, no advice to reinstall. Needs no X
server: every case is one in which no window can open."""

import os
import re
import resource
import subprocess
import sys
import tempfile


def free_displays(count):
    """Display numbers with no X server behind them on this machine."""
    free = [f":{n}" for n in range(917, 1000)
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock")]
    if len(free) < count:
        raise RuntimeError("no free display number")
    return free[:count]


def main(binary, out):
    os.makedirs(out, exist_ok=True)
    binary = os.path.abspath(binary)
    none, other = free_displays(2)
    runtime = tempfile.mkdtemp(prefix="ivrandel-xdg-")
    os.chmod(runtime, 0o700)
    x_fail = "cannot open the X display"
    # name, environment (None unsets), arguments, what the one line must say
    cases = [
        ("DISPLAY unset", {"DISPLAY": None}, [], r"no display to open a window on \(DISPLAY is not set\)\."),
        ("DISPLAY empty", {"DISPLAY": ""}, [], r"no display to open a window on \(DISPLAY is empty\)\."),
        ("DISPLAY with no server", {"DISPLAY": none}, [], f'{x_fail} "{none}"'),
        ("DISPLAY malformed", {"DISPLAY": "garbage::x"}, [], f'{x_fail} "garbage::x"'),
        ("DISPLAY on a host that is no host", {"DISPLAY": "no.such.host.invalid:0"}, [],
         f'{x_fail} "no.such.host.invalid:0"'),
        ("QT_QPA_PLATFORM unknown", {"QT_QPA_PLATFORM": "nosuch"}, [], r'no such platform "nosuch" \(there are: .*xcb'),
        ("QT_QPA_PLATFORM wayland, no compositor",
         {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "ivrandel-none", "XDG_RUNTIME_DIR": runtime}, [],
         r'cannot connect to the Wayland display "ivrandel-none"'),
        ("Wayland session, no compositor, no X server",
         {"WAYLAND_DISPLAY": "ivrandel-none", "XDG_RUNTIME_DIR": runtime, "DISPLAY": none}, [],
         f'cannot connect to the Wayland display "ivrandel-none".*; {x_fail} "{none}"'),
        ("-platform unknown", {"DISPLAY": none}, ["-platform", "bogus"], r'no such platform "bogus"'),
        ("--platform bogus", {"DISPLAY": none}, ["--platform", "bogus"], r'no such platform "bogus"'),
        # The toolkit takes no "=" in its options: this is a junk argument.
        ("--platform=bogus", {"DISPLAY": none}, ["--platform=bogus"], f'{x_fail} "{none}"'),
        # Nor does the program: the platform of the session stands, Wayland then X11.
        ("-platform=xcb in a Wayland session",
         {"WAYLAND_DISPLAY": "ivrandel-none", "XDG_RUNTIME_DIR": runtime, "DISPLAY": none}, ["-platform=xcb"],
         f'cannot connect to the Wayland display "ivrandel-none".*; {x_fail} "{none}"'),
        ("-platform=xcb, DISPLAY unset", {"DISPLAY": None}, ["-platform=xcb"],
         r"no display to open a window on \(DISPLAY is not set\)\."),
        # A platform of the user's choice is tried with no display named, and says why it fails.
        ("-platform xcb, DISPLAY unset", {"DISPLAY": None}, ["-platform", "xcb"],
         r"no display to open a window on \(DISPLAY is not set\)\."),
        ("-platform wayland, no display named", {"DISPLAY": None, "XDG_RUNTIME_DIR": runtime}, ["-platform", "wayland"],
         r'cannot connect to the Wayland display "wayland-0"'),
        ("-platform xcb, no server", {"DISPLAY": none}, ["-platform", "xcb"], f'{x_fail} "{none}"'),
        ("-display with no server", {"DISPLAY": none}, ["-display", other], f'{x_fail} "{other}"'),
        ("-display malformed", {"DISPLAY": none}, ["-display", "::"], f'{x_fail} "::"'),
        ("junk arguments", {"DISPLAY": none}, ["--frobnicate", "x" * 5000, "-", "--", b"\xff\xfe".decode("latin-1")],
         f'{x_fail} "{none}"'),
        ("-platform without its value", {"DISPLAY": none}, ["-platform"], f'{x_fail} "{none}"'),
    ]
    failures = []
    with open(os.path.join(out, "table.txt"), "w") as table:
        for name, env_changes, args, expected in cases:
            env = dict(os.environ)
            for key in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
                env.pop(key, None)
            for key, value in env_changes.items():
                if value is None:
                    env.pop(key, None)
                else:
                    env[key] = value
            # An abort shows as a negative status (the signal); no core is left to litter the folder.
            run = subprocess.run([binary] + args, env=env, capture_output=True, timeout=60, cwd=out,
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
            lines = run.stderr.decode("utf-8", "replace").strip().splitlines()
            table.write(f"{name}: status {run.returncode}: {' | '.join(lines)}\n")
            print(f"{name:40} status {run.returncode:3}  {' | '.join(lines)[:160]}")
            problems = []
            if run.returncode != 1:
                problems.append(f"status {run.returncode}, expected 1")
            if len(lines) != 1:
                problems.append(f"{len(lines)} lines on the standard error, expected one")
            elif not lines[0].startswith("Ivrandel: ") or not re.search(expected, lines[0]):
                problems.append(f"the line does not say /{expected}/")
            if run.stdout:
                problems.append("output on the standard output")
            if problems:
                failures.append(f"{name}: {'; '.join(problems)}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
