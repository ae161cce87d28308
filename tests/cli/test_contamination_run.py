"""End-to-end tests of contamination-run: its CSV checked to the bit against an exact reference of
the recurrence, the summary, the errors and the command line.

usage: test_contamination_run.py [--prefix COMMAND] PATH_TO_CONTAMINATION_RUN [unittest options]

--prefix runs the program through COMMAND (split at blanks), such as an emulator for a program
built for another machine.
"""

import itertools
import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from decimal import Decimal

import reference_run

PROGRAM = None
STARTUP = ("300", "100", "90", "5", "10")
CSV_HEADER = "phase,step,load"
SUMMARY_HEADER = "phase,points,first_step,first_load,last_step,last_load"
TIMEOUT = 30
PREFIX = "contamination-run: "
HINT = "Try 'contamination-run --help' for more information."


def run_program(*args):
    return subprocess.run([PROGRAM, *args], capture_output=True, text=True, timeout=TIMEOUT)


def first_lines(args, count):
    """The first count lines of a run that may never end, which is then stopped."""
    with subprocess.Popen([PROGRAM, *args], stdout=subprocess.PIPE, text=True) as proc:
        lines = [line.rstrip("\n") for line in itertools.islice(proc.stdout, count)]
        proc.kill()
    return lines


def shortest_text(value):
    """The text std::to_chars gives a double: the fewest characters that read back to it, fixed
    notation on a tie, and of equally short texts the nearest to the value."""
    if value == 0:
        return "-0" if str(value).startswith("-") else "0"
    sign = "-" if value < 0 else ""
    # repr gives the shortest round-trip digits; only the notation is chosen here.
    _, digit_tuple, exponent = Decimal(repr(abs(value))).normalize().as_tuple()
    digits = "".join(map(str, digit_tuple))
    point = len(digits) + exponent  # position of the decimal point within the digits
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + \
        f"e{'+' if point - 1 >= 0 else '-'}{abs(point - 1):02d}"
    if exponent >= 0:
        # An integer: written out exactly, which is as short as padding the digits with zeros.
        fixed = str(int(abs(value)))
    elif point > 0:
        fixed = digits[:point] + "." + digits[point:]
    else:
        fixed = "0." + "0" * -point + digits
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def csv_rows(lines):
    return [tuple(line.split(",")) for line in lines]


class ReferenceComparison(unittest.TestCase):
    """The program's points against the exact reference, compared as the texts the program must
    write for the reference's doubles."""

    # (N, C, D, ph, t) as the program gets them, the same as plain integers, and a row bound for
    # runs whose last phase does not end.
    CASES = [
        ("start-up texts", STARTUP, None, None),
        ("hex and blanks", (" 300", "$64", "0X5A", "+5", "0xa"), (300, 100, 90, 5, 10), None),
        ("load runs out", ("1000", "7", "25", "3", "37"), None, None),
        ("long total phase", ("5", "3", "4", "2", "7"), None, None),
        ("range edges", ("2147483647", "-2147483648", "12", "3", "2147483647"), None, None),
        ("t zero fails", ("300", "100", "90", "5", "0"), None, None),
        ("negative load", ("-7", "100", "90", "5", "10"), None, None),
        ("ph one", ("77", "5", "30", "1", "13"), None, None),
        ("negative t", ("300", "100", "90", "5", "-10"), None, 1500),
        ("negative C and t", ("123", "-50", "40", "4", "-3"), None, 1500),
        ("loads in both notations", ("3000", "100", "50", "5", "-2000000000"), None, 300),
    ]

    def compare(self, texts, numbers, bound):
        expected = []
        fault = None
        try:
            for point in itertools.islice(reference_run.run(*(numbers or texts)), bound):
                expected.append(point)
        except reference_run.Fault as e:
            fault = str(e)

        if bound is None:
            result = run_program("--", *texts)
            lines = result.stdout.splitlines()
        else:
            lines = first_lines(["--", *texts], bound + 1)
        self.assertEqual(lines[0], CSV_HEADER)
        rows = csv_rows(lines[1:])
        self.assertEqual(len(rows), len(expected))
        for row, (phase, step, load) in zip(rows, expected):
            self.assertEqual(row, (phase, str(step), shortest_text(float(load))))
        if bound is None:
            if fault is None:
                self.assertEqual((result.returncode, result.stderr), (0, ""))
            else:
                self.assertEqual((result.returncode, result.stderr), (1, PREFIX + fault + "\n"))

    def test_cases(self):
        for name, texts, numbers, bound in self.CASES:
            with self.subTest(name):
                self.compare(texts, numbers, bound)


class CommandLine(unittest.TestCase):
    def test_csv_lists_each_phase_in_step_order(self):
        result = run_program(*STARTUP)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.splitlines()
        self.assertEqual(lines[0], CSV_HEADER)
        rows = csv_rows(lines[1:])
        phases = [phase for phase, _ in itertools.groupby(row[0] for row in rows)]
        self.assertEqual(phases, ["soluble", "suspended", "total"])
        for phase, count in (("soluble", 89), ("suspended", 49), ("total", 80)):
            steps = [int(row[1]) for row in rows if row[0] == phase]
            self.assertEqual(steps, list(range(1, count + 1)))
        self.assertIn(("suspended", "1", "99.5198"), rows)
        self.assertIn(("total", "1", "299.541"), rows)

    def test_summary_matches_the_full_output(self):
        for texts in (STARTUP, ("300", "100", "1", "5", "10"), ("300", "100", "90", "5", "0")):
            with self.subTest(texts=texts):
                full = run_program(*texts)
                summary = run_program("--summary", *texts)
                self.assertEqual(summary.returncode, full.returncode)
                self.assertEqual(summary.stderr, full.stderr)
                rows = csv_rows(full.stdout.splitlines()[1:])
                expected = [SUMMARY_HEADER]
                for phase in ("soluble", "suspended", "total"):
                    mine = [row for row in rows if row[0] == phase]
                    ends = (mine[0][1:] + mine[-1][1:]) if mine else ("",) * 4
                    expected.append(",".join((phase, str(len(mine))) + ends))
                self.assertEqual(summary.stdout.splitlines(), expected)

    def test_failed_run_prints_the_points_before_the_error(self):
        result = run_program("300", "100", "90", "5", "0")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, PREFIX + "Invalid floating point operation\n")
        rows = csv_rows(result.stdout.splitlines()[1:])
        self.assertEqual([row[0] for row in rows], ["soluble"] * 89 + ["suspended"] * 49)
        self.assertEqual({row[2] for row in rows}, {"200", "100"})

    def test_bad_text_prints_no_point(self):
        result = run_program("300", "100", "abc", "5", "10")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, CSV_HEADER + "\n")
        self.assertEqual(result.stderr, PREFIX + "'abc' is not a valid integer value\n")

    def test_usage_errors(self):
        # One line saying what is wrong and a hint, not the whole usage.
        for args, why in (((), "expected 5 numbers, got 0"),
                          (STARTUP[:4], "expected 5 numbers, got 4"),
                          (STARTUP + ("1",), "expected 5 numbers, got 6"),
                          (("--bogus",) + STARTUP, "unknown option '--bogus'"),
                          (("--5",) + STARTUP[1:], "unknown option '--5'")):
            with self.subTest(args=args):
                result = run_program(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(), [PREFIX + why, HINT])

    def test_double_dash_ends_the_options(self):
        # After "--" a text that looks like an option is a field text like any other.
        result = run_program("--", "--5", *STARTUP[1:])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, PREFIX + "'--5' is not a valid integer value\n")
        self.assertEqual(run_program("--", "--summary", *STARTUP).returncode, 2)

    def test_version(self):
        result = run_program("--version")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertRegex(result.stdout,
                         r"^contamination-run \d+\.\d+\.\d+\narithmetic: (x87|soft) extended\n$")

    def test_help(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                result = run_program(option)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(result.stdout.startswith("usage: contamination-run"))

    def test_endless_run_into_head_ends_quietly(self):
        # Also with SIGPIPE ignored, as some launchers leave it: then only the write error can
        # tell the program that nobody reads any more.
        for sigpipe in (signal.SIG_DFL, signal.SIG_IGN):
            with self.subTest(sigpipe=sigpipe):
                # In its own process group, so that a pipeline which does not end can be
                # stopped as a whole.
                with subprocess.Popen(
                        ["sh", "-c", '"$0" -- 300 100 90 5 -10 | head -n 5', PROGRAM],
                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                        start_new_session=True,
                        preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe)) as shell:
                    try:
                        out, err = shell.communicate(timeout=TIMEOUT)
                    except subprocess.TimeoutExpired:
                        os.killpg(shell.pid, signal.SIGKILL)
                        self.fail("the run went on after head had ended")
                self.assertEqual((shell.returncode, err), (0, ""))
                lines = out.splitlines()
                self.assertEqual(lines[0], CSV_HEADER)
                self.assertEqual([row[:2] for row in csv_rows(lines[1:])],
                                 [("soluble", str(k)) for k in range(1, 5)])



ENDLESS = ("--", "300", "100", "90", "5", "-10")  # the total phase of this run never ends


class OutputFailures(unittest.TestCase):
    """Every write that fails is reported on stderr with exit status 1, whatever was written."""

    @staticmethod
    def run_with_stdout(how, args):
        if how == "closed":
            return subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', PROGRAM, *args],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                  timeout=TIMEOUT)
        target = {"full device": ("/dev/full", "wb"), "read-only": (os.devnull, "rb")}[how]
        with open(*target) as stdout:
            return subprocess.run([PROGRAM, *args], stdout=stdout, stderr=subprocess.PIPE,
                                  text=True, timeout=TIMEOUT)

    def test_failed_writes(self):
        for how in ("full device", "closed", "read-only"):
            for args in (STARTUP, ENDLESS, ("--summary",) + STARTUP, ("--help",), ("--version",)):
                with self.subTest(stdout=how, args=args):
                    result = self.run_with_stdout(how, args)
                    self.assertEqual(result.returncode, 1)
                    lines = result.stderr.splitlines()
                    self.assertEqual(len(lines), 1, result.stderr)
                    self.assertTrue(lines[0].startswith(PREFIX + "cannot write the output: "),
                                    lines[0])

    def test_failed_write_after_a_failed_run_reports_both(self):
        result = self.run_with_stdout("full device", ("300", "100", "90", "5", "0"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(),
                         [PREFIX + "cannot write the output: No space left on device",
                          PREFIX + "Invalid floating point operation"])


class Signals(unittest.TestCase):
    """SIGINT and SIGTERM stop a run after a whole row, flush it and exit with 128 + signal."""

    ROW = re.compile(r"(soluble|suspended|total),(\d+),(-?[0-9.e+-]+|0)")

    def stop_run(self, args, sig, started):
        with tempfile.TemporaryFile() as out:
            with subprocess.Popen([PROGRAM, *args], stdout=out, stderr=subprocess.PIPE) as proc:
                started(out)
                proc.send_signal(sig)
                _, err = proc.communicate(timeout=TIMEOUT)
            out.seek(0)
            return proc.returncode, out.read().decode(), err.decode()

    @staticmethod
    def wait_for_output(out):
        deadline = time.monotonic() + TIMEOUT
        while os.fstat(out.fileno()).st_size == 0 and time.monotonic() < deadline:
            time.sleep(0.01)

    def test_csv_ends_with_a_whole_row(self):
        for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
            with self.subTest(sig=sig):
                code, out, err = self.stop_run(ENDLESS, sig, self.wait_for_output)
                self.assertEqual((code, err), (status, ""))
                self.assertTrue(out.endswith("\n"))
                lines = out.splitlines()
                self.assertEqual(lines[0], CSV_HEADER)
                self.assertGreater(len(lines), 1000)
                for line in lines[1:]:
                    self.assertRegex(line, self.ROW)
                # Consecutive steps, and the last row as a run that is not stopped writes it.
                for _, rows in itertools.groupby(csv_rows(lines[1:]), key=lambda row: row[0]):
                    steps = [int(row[1]) for row in rows]
                    self.assertEqual(steps, list(range(1, len(steps) + 1)))
                self.assertEqual(first_lines(ENDLESS, len(lines))[-1], lines[-1])

    def test_summary_of_a_stopped_run(self):
        code, out, err = self.stop_run(("--summary",) + ENDLESS, signal.SIGTERM,
                                       lambda out: time.sleep(1))
        self.assertEqual((code, err), (143, ""))
        lines = out.splitlines()
        self.assertEqual(lines[0], SUMMARY_HEADER)
        self.assertEqual([line.split(",")[0] for line in lines[1:]],
                         ["soluble", "suspended", "total"])
        self.assertGreater(int(lines[1].split(",")[1]), 0)

def through(prefix, program, directory):
    """A script that runs program through the prefix command in the script's own process, so that
    every test, signals included, treats it as the program itself."""
    script = os.path.join(directory, "contamination-run")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nexec " + " ".join(map(shlex.quote, [*shlex.split(prefix), program]))
                + ' "$@"\n')
    os.chmod(script, 0o755)
    return script


def run_tests(module):
    """Runs the module's tests on the program the command line names, through --prefix if given,
    with its PROGRAM set to it."""
    prefix = None
    if sys.argv[1] == "--prefix":
        prefix = sys.argv.pop(2)
        sys.argv.pop(1)
    module.PROGRAM = os.path.abspath(sys.argv.pop(1))
    with tempfile.TemporaryDirectory() as scripts:
        if prefix:
            module.PROGRAM = through(prefix, module.PROGRAM, scripts)
        unittest.main(module=module)


if __name__ == "__main__":
    run_tests(sys.modules[__name__])
