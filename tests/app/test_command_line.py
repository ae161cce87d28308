"""The window program's command line, none of which needs a display: --help, --version, wrong
arguments, a missing display, a failed write, and Qt's own options passed through to Qt.

usage: test_command_line.py PATH_TO_CONTAMINATION [unittest options]
"""

import os
import subprocess
import sys
import unittest

PROGRAM = None
TIMEOUT = 30
HINT = "Try 'contamination --help' for more information."
NO_DISPLAY = ("contamination: no display found; set DISPLAY or WAYLAND_DISPLAY to the graphical "
              "session the window should open in.\n")


def without_display(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def run_program(*args, env=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM, *args], stdout=stdout, stderr=subprocess.PIPE, text=True,
                          env=env if env is not None else without_display(), timeout=TIMEOUT)


class CommandLine(unittest.TestCase):
    def test_help_and_version_need_no_display(self):
        for args, start in ((("--help",), "usage: contamination"), (("-h",), "usage: contamination"),
                            (("--version",), "contamination "), (("-v",), "contamination "),
                            # Qt's options may come along without opening anything.
                            (("-style", "fusion", "--version"), "contamination ")):
            with self.subTest(args=args):
                result = run_program(*args)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith(start), result.stdout)
        self.assertRegex(run_program("--version").stdout,
                         r"^contamination \d+\.\d+\.\d+\narithmetic: (x87|soft) extended\n$")

    def test_wrong_arguments_print_one_line_and_exit_2(self):
        for args, why in ((("--bogus",), "Unknown option 'bogus'."),
                          (("-x",), "Unknown option 'x'."),
                          (("a.ctm", "300"),
                           "The program opens one session file, but got 'a.ctm' and '300'."),
                          (("-style",), "Missing value after '-style'."),
                          (("--help", "a", "b"),
                           "The program opens one session file, but got 'a' and 'b'.")):
            with self.subTest(args=args):
                result = run_program(*args)
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertEqual(result.stderr, f"contamination: {why} {HINT}\n")

    def test_no_display_is_one_sentence_and_exit_1(self):
        for args, env in (((), without_display()),
                          ((), without_display(DISPLAY="", WAYLAND_DISPLAY="")),
                          (("-platform", "xcb"), without_display()),
                          ((), without_display(QT_QPA_PLATFORM="wayland;xcb"))):
            with self.subTest(args=args, env={k: env.get(k) for k in ("DISPLAY", "QT_QPA_PLATFORM")}):
                result = run_program(*args, env=env)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (1, "", NO_DISPLAY))

    def test_unreachable_display_is_one_sentence_and_exit_1(self):
        # A DISPLAY naming no running server: Qt's platform plugin cannot start.
        number = next(n for n in range(4711, 4811)
                      if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                      and not os.path.exists(f"/tmp/.X{n}-lock"))
        result = run_program(env=without_display(DISPLAY=f":{number}"))
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr,
                         f"contamination: cannot connect to the display ':{number}'; set DISPLAY "
                         "or WAYLAND_DISPLAY to a running graphical session.\n")

    def test_failed_write_is_reported(self):
        for option in ("--help", "--version"):
            with self.subTest(option), open("/dev/full", "w") as full:
                result = run_program(option, stdout=full)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 "contamination: cannot write the output: No space left on device\n")

    def test_qt_options_reach_qt(self):
        # The window opens off screen with Qt's options and keeps running until stopped.
        for args, env in ((("-platform", "offscreen", "-style", "fusion", "-reverse"),
                           without_display()),
                          (("--style=fusion", "-qwindowtitle", "x"),
                           without_display(QT_QPA_PLATFORM="offscreen"))):
            with self.subTest(args=args):
                with subprocess.Popen([PROGRAM, *args], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True) as proc:
                    try:
                        _, err = proc.communicate(timeout=2)
                        self.fail(f"ended with status {proc.returncode}: {err}")
                    except subprocess.TimeoutExpired:
                        proc.terminate()
                        proc.communicate(timeout=TIMEOUT)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
