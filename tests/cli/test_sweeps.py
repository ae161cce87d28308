"""End-to-end tests of contamination-run's sweeps (--runs): the same bytes for any number of jobs,
each run as a single run makes it, row ranges, a sweep split with GNU parallel, malformed input,
sessions, signals and failed writes.

usage: test_sweeps.py [--prefix COMMAND] PATH_TO_CONTAMINATION_RUN [unittest options]
"""

import concurrent.futures
import csv
import io
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from test_contamination_run import run_tests

PROGRAM = None
TIMEOUT = 120
PREFIX = "contamination-run: "
BUDGET = "3000"
CSV_HEADER = "run,phase,step,load"
SUMMARY_HEADER = "run,phase,points,first_step,first_load,last_step,last_load"
ROW = re.compile(r"^(\d+),(soluble|suspended|total),(\d+),(-?[0-9.e+-]+)$")


def run_program(*args, input=None):
    return subprocess.run([PROGRAM, *args], input=input, capture_output=True, timeout=TIMEOUT)


def sweep_csv(rows):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(["N", "C", "D", "ph", "t"])
    writer.writerows(rows)
    return out.getvalue().encode()


def mixed_rows(count, seed):
    """Rows that end normally, fail at t = 0, have texts that do not convert, reach the point
    budget, or are written in hex or with leading blanks."""
    rng = random.Random(seed)

    def plain():
        return [str(rng.randint(1, 1000)), str(rng.randint(1, 200)), str(rng.randint(2, 200)),
                str(rng.randint(1, 9)), str(rng.randint(1, 20))]

    def t_zero():
        row = plain()
        row[4] = "0"
        return row

    def bad_text():
        row = plain()
        row[rng.randrange(5)] = rng.choice(["abc", "", "1,5", '9"0', "12 ", "\u0663", "1e3",
                                            "--5", "$", "0x", "2147483648"])
        return row

    def budget():
        row = plain()
        if rng.random() < 0.5:
            row[4] = str(-rng.randint(1, 20))  # the total phase never ends
        else:
            # More soluble points than the budget.
            row[0], row[2], row[4] = "2000000000", str(rng.randint(3100, 5000)), "1"
        return row

    def hex_text():
        row = plain()
        k = rng.randrange(5)
        row[k] = rng.choice(["$", "0x", "0X", "x", "X"]) + format(int(row[k]), "X")
        return row

    def blanks():
        row = plain()
        for k in rng.sample(range(5), 2):
            row[k] = " " * rng.randint(1, 3) + row[k]
        return row

    kinds = [plain, t_zero, bad_text, budget, hex_text, blanks]
    return [rng.choice(kinds)() for _ in range(count)]


def runs_of(stdout):
    """The output's rows by run number, without the run column, in the order written."""
    runs = {}
    for line in stdout.decode().splitlines()[1:]:
        number, rest = line.split(",", 1)
        runs.setdefault(int(number), []).append(rest)
    return runs


class SweepTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = mixed_rows(500, seed=21)
        cls.input = sweep_csv(cls.rows)
        cls.directory = tempfile.mkdtemp()
        cls.path = os.path.join(cls.directory, "sweep.csv")
        with open(cls.path, "wb") as f:
            f.write(cls.input)
        cls.full = run_program("--runs", cls.path, "--max-points", BUDGET, "--jobs", "8")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.directory)

    def test_the_mix_has_every_kind_of_ending(self):
        err = self.full.stderr.decode()
        self.assertEqual(self.full.returncode, 1)
        for message in ("is not a valid integer value", "Invalid floating point operation",
                        "the total phase reached the point budget of 3000 points",
                        "the soluble phase reached the point budget of 3000 points"):
            self.assertTrue(message in err, message)
        self.assertGreater(len(runs_of(self.full.stdout)), 300)

    def test_any_number_of_jobs_gives_the_same_bytes(self):
        for extra in ((), ("--summary",)):
            results = [run_program("--runs", "-", "--max-points", BUDGET, "--jobs", jobs, *extra,
                                   input=self.input)
                       for jobs in ("1", "8", "3")]
            for result in results[1:]:
                with self.subTest(extra=extra):
                    self.assertEqual(result.returncode, results[0].returncode)
                    self.assertEqual(result.stdout, results[0].stdout)
                    self.assertEqual(result.stderr, results[0].stderr)
        self.assertEqual(results[0].stdout.splitlines()[0].decode(), SUMMARY_HEADER)

    def test_each_run_equals_a_single_run_of_its_texts(self):
        self.assertEqual(self.full.stdout.splitlines()[0].decode(), CSV_HEADER)
        sweep_runs = runs_of(self.full.stdout)
        messages = {}
        for line in self.full.stderr.decode().splitlines():
            match = re.match(r"^contamination-run: run (\d+): (.*)$", line)
            self.assertTrue(match, line)
            messages[int(match.group(1))] = match.group(2)

        def single(texts):
            return run_program("--max-points", BUDGET, "--", *texts)

        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            singles = list(pool.map(single, self.rows))
        numbers = []
        for number, (texts, result) in enumerate(zip(self.rows, singles), start=1):
            lines = result.stdout.decode().splitlines()
            self.assertEqual(lines[0], "phase,step,load")
            self.assertEqual(sweep_runs.get(number, []), lines[1:], texts)
            err = result.stderr.decode()
            if number in messages:
                self.assertEqual((result.returncode, err), (1, PREFIX + messages[number] + "\n"))
            else:
                self.assertEqual((result.returncode, err), (0, ""))
            numbers += [number] * (len(lines) - 1)
        # In input order, and nothing besides the runs.
        written = [int(line.split(b",", 1)[0]) for line in self.full.stdout.splitlines()[1:]]
        self.assertEqual(written, numbers)

    def test_rows_select_runs_keeping_their_numbers(self):
        lines = self.full.stdout.decode().splitlines()
        err = self.full.stderr.decode().splitlines()
        for rows, first, last in (("1:1", 1, 1), ("17:230", 17, 230), ("480:", 480, 500),
                                  (":5", 1, 5), ("499:600", 499, 500), ("42", 42, 42),
                                  ("501:900", 501, 900)):
            with self.subTest(rows=rows):
                result = run_program("--runs", self.path, "--max-points", BUDGET, "--rows", rows)
                expected = [line for line in lines[1:]
                            if first <= int(line.split(",", 1)[0]) <= last]
                self.assertEqual(result.stdout.decode().splitlines(), [CSV_HEADER] + expected)
                expected_err = [line for line in err
                                if first <= int(line.split(" ")[2].rstrip(":")) <= last]
                self.assertEqual(result.stderr.decode().splitlines(), expected_err)
                self.assertEqual(result.returncode, 1 if expected_err else 0)

    def test_first_run_numbers_the_rows_and_no_header_leaves_out_the_header(self):
        result = run_program("--runs", self.path, "--max-points", BUDGET, "--rows", "1:10",
                             "--no-header", "--first-run", "1")
        first_ten = run_program("--runs", self.path, "--max-points", BUDGET, "--rows", "1:10")
        self.assertEqual(result.stdout, first_ten.stdout.split(b"\n", 1)[1])
        moved = run_program("--runs", self.path, "--max-points", BUDGET, "--first-run", "1001",
                            "--rows", "1001:1010")
        self.assertEqual(moved.stdout.decode().splitlines()[1:],
                         [str(int(line.split(",", 1)[0]) + 1000) + "," + line.split(",", 1)[1]
                          for line in first_ten.stdout.decode().splitlines()[1:]])

    def test_a_sweep_split_with_gnu_parallel_joins_to_the_same_output(self):
        # The README's recipe, on this machine alone (-S :).
        script = ("parallel --pipe --header : -N 100 -k -S : "
                  '"$0" --runs - --no-header --max-points ' + BUDGET +
                  " --first-run '{= $_ = ($job->seq() - 1) * 100 + 1 =}' < \"$1\"")
        joined = subprocess.run(["sh", "-c", script, PROGRAM, self.path], capture_output=True,
                                timeout=TIMEOUT, env=dict(os.environ, HOME=self.directory))
        single = run_program("--runs", self.path, "--max-points", BUDGET, "--no-header")
        self.assertEqual(joined.stdout, single.stdout)
        self.assertEqual(joined.stderr, single.stderr)
        self.assertNotEqual(joined.returncode, 0)  # parallel counts the pieces with failed runs


class MalformedInput(unittest.TestCase):
    CASES = [
        ("empty", b"", "the input is empty; a sweep starts with the header N,C,D,ph,t"),
        ("only blank lines", b"\n\n", "the input is empty; a sweep starts with the header "
                                      "N,C,D,ph,t"),
        ("no header", b"300,100,90,5,10\n", "line 1: the header must be N,C,D,ph,t"),
        ("another header", b"n,c,d,ph,t\n", "line 1: the header must be N,C,D,ph,t"),
        ("a short row", b"N,C,D,ph,t\n1,2,3,4,5\n1,2,3,4\n", "line 3: expected 5 fields, got 4"),
        ("a long row", b"N,C,D,ph,t\r\n1,2,3,4,5,6\r\n", "line 2: expected 5 fields, got 6"),
        ("an empty line inside", b"N,C,D,ph,t\n1,2,3,4,5\n\n1,2,3,4,5\n",
         "line 3: an empty line; each line after the header is one run"),
        ("an unclosed quote", b'N,C,D,ph,t\n1,2,3,4,5\n1,"2,3,4,5\n1,2,3,4,5\n',
         "line 3: a quoted field is not closed"),
        ("text after a closing quote", b'N,C,D,ph,t\n1,"2"x,3,4,5\n',
         "line 2: a character after the closing quote of a field"),
        ("a quote inside a field", b'N,C,D,ph,t\n1,2,3"4,4,5\n',
         "line 2: a quote inside a field that does not start with one; quote the whole field "
         "and double the quotes inside it"),
        ("a line counted after a quoted line break", b'N,C,D,ph,t\n"1\n2",2,3,4,5\n1,2\n',
         "line 4: expected 5 fields, got 2"),
    ]

    def test_malformed_input_names_the_line_and_runs_nothing(self):
        for name, text, why in self.CASES:
            with self.subTest(name):
                result = run_program("--runs", "-", input=text)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr.decode(), PREFIX + "standard input: " + why + "\n")

    def test_quoted_texts_blank_lines_at_the_end_and_a_byte_order_mark_are_fine(self):
        text = b'\xef\xbb\xbf"N",C,D,ph,t\r\n"300","1""00",90,5,"1\n0"\r\n\r\n\n'
        result = run_program("--runs", "-", "--summary", input=text)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(),
                         [PREFIX + "run 1: '1\"00' is not a valid integer value"])
        self.assertEqual(run_program("--runs", "-", input=b"N,C,D,ph,t\n").stdout,
                         (CSV_HEADER + "\n").encode())

    def test_an_input_that_cannot_be_read(self):
        with tempfile.TemporaryDirectory() as directory:
            for path, why in ((os.path.join(directory, "missing.csv"),
                               "No such file or directory"), (directory, "Is a directory")):
                with self.subTest(path=path):
                    result = run_program("--runs", path)
                    self.assertEqual((result.returncode, result.stdout), (2, b""))
                    self.assertEqual(result.stderr.decode(),
                                     PREFIX + "cannot read '" + path + "': " + why + "\n")

    def test_usage_errors_of_sweeps(self):
        for args, why in ((("--runs", "-", "1", "2", "3", "4", "5"),
                           "--runs takes the runs from its input: expected no numbers, got 5"),
                          (("--jobs", "2", "1", "2", "3", "4", "5"),
                           "--jobs works only in a sweep, with --runs"),
                          (("--runs", "-", "--jobs", "0"),
                           "option '--jobs': '0' is not a number of jobs from 1 to 1024"),
                          (("--runs", "-", "--rows", "5:3"),
                           "option '--rows': '5:3' is not a range of rows FIRST:LAST from 1, "
                           "FIRST at most LAST"),
                          (("--runs",), "option '--runs' needs a value"),
                          (("--max-points=0", "1", "2", "3", "4", "5"),
                           "option '--max-points': '0' is not a number of points from 1 to "
                           "2147483647"),
                          (("--summary=yes",), "option '--summary' takes no value")):
            with self.subTest(args=args):
                result = run_program(*args, input=b"N,C,D,ph,t\n")
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertEqual(result.stderr.decode().splitlines(),
                                 [PREFIX + why,
                                  "Try 'contamination-run --help' for more information."])

    def test_v_is_the_version_and_help_states_the_memory_bound(self):
        self.assertEqual(run_program("-v").stdout, run_program("--version").stdout)
        self.assertIn(b"64 MiB + 2 x jobs x the largest run's output", run_program("-h").stdout)


class Sessions(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp()
        self.session = os.path.join(self.directory, "sweep.ctm")

    def tearDown(self):
        shutil.rmtree(self.directory)

    def test_a_session_replays_the_sweep_that_wrote_it(self):
        rows = mixed_rows(60, seed=5)
        sweep = run_program("--runs", "-", "--max-points", BUDGET, "--session", self.session,
                            input=sweep_csv(rows))
        with open(self.session, encoding="utf-8") as f:
            document = json.load(f)
        self.assertEqual((document["format"], document["version"]), ("contamination-session", 1))
        self.assertEqual([run["run"] for run in document["runs"]], list(range(1, 61)))
        self.assertEqual([[run[name] for name in ("N", "C", "D", "ph", "t")]
                          for run in document["runs"]], rows)
        outcomes = {run["outcome"] for run in document["runs"]}
        self.assertEqual(outcomes, {"ended", "error", "budget"})
        for number, run in enumerate(document["runs"], start=1):
            points = sum(run["points"].values())
            self.assertEqual(points, len(runs_of(sweep.stdout).get(number, [])))
        # The session's runs replay to the same output, budget-stopped runs included, also
        # where this sweep sets no budget of its own.
        replay = run_program("--runs", self.session, "--max-points", "2147483647")
        self.assertEqual((replay.returncode, replay.stdout, replay.stderr),
                         (sweep.returncode, sweep.stdout, sweep.stderr))

    def test_a_session_of_more_runs_than_it_holds_is_refused_before_any_run(self):
        result = run_program("--runs", "-", "--session", self.session,
                             input=sweep_csv([["1", "2", "3", "4", "5"]] * 1001))
        self.assertEqual((result.returncode, result.stdout), (2, b""))
        self.assertEqual(result.stderr.decode().splitlines()[0],
                         PREFIX + "--session: a session file holds at most 1000 runs, and this "
                                  "sweep has 1001")
        self.assertFalse(os.path.exists(self.session))

    def test_a_session_that_cannot_be_written_is_told_before_any_run(self):
        path = os.path.join(self.directory, "missing", "sweep.ctm")
        result = run_program("--runs", "-", "--session", path,
                             input=sweep_csv([["300", "100", "90", "5", "10"]]))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.decode(), PREFIX + "cannot write the session '" + path +
                         "': No such file or directory\n")

    def test_a_session_is_written_whole_or_not_at_all(self):
        with open(self.session, "w") as f:
            f.write("earlier")
        result = run_program("--runs", "-", "--session", self.session,
                             input=b"N,C,D,ph,t\n\xff,1,2,3,4\n")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"is not UTF-8 text", result.stderr)
        with open(self.session) as f:
            self.assertEqual(f.read(), "earlier")
        self.assertEqual(os.listdir(self.directory), ["sweep.ctm"])


ENDLESS = ["300", "100", "90", "5", "-10"]


class Interruptions(unittest.TestCase):
    """A sweep stopped by a signal, a full disk or a reader that has gone: whole rows, in order."""

    def check_whole_rows(self, out):
        self.assertTrue(out.endswith(b"\n"))
        lines = out.decode().splitlines()
        self.assertEqual(lines[0], CSV_HEADER)
        previous = None
        for line in lines[1:]:
            match = ROW.match(line)
            self.assertTrue(match, line)
            key = (int(match.group(1)), match.group(2))
            step = int(match.group(3))
            self.assertEqual(step, previous[1] + 1 if previous and previous[0] == key else 1)
            previous = (key, step)
        return lines

    def test_signals_stop_after_whole_rows_and_the_session_replays_them(self):
        rows = [["300", "100", "90", "5", "10"]] * 20 + [ENDLESS] * 30
        with tempfile.TemporaryDirectory() as directory:
            session = os.path.join(directory, "stopped.ctm")
            for sig, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
                with self.subTest(sig=sig), tempfile.TemporaryFile() as out:
                    with subprocess.Popen([PROGRAM, "--runs", "-", "--jobs", "4", "--session",
                                           session], stdin=subprocess.PIPE, stdout=out,
                                          stderr=subprocess.PIPE) as proc:
                        proc.stdin.write(sweep_csv(rows))
                        proc.stdin.close()
                        deadline = time.monotonic() + TIMEOUT
                        while (os.fstat(out.fileno()).st_size < 4 << 20
                               and time.monotonic() < deadline):
                            time.sleep(0.01)
                        proc.send_signal(sig)
                        err = proc.stderr.read()
                        proc.wait(timeout=TIMEOUT)
                    self.assertEqual((proc.returncode, err), (status, b""))
                    out.seek(0)
                    written = out.read()
                    lines = self.check_whole_rows(written)
                    self.assertEqual(int(lines[-1].split(",")[0]), 21)
                    with open(session, encoding="utf-8") as f:
                        runs = json.load(f)["runs"]
                    self.assertEqual(len(runs), 21)
                    self.assertEqual(runs[-1]["outcome"], "cancelled")
                    replay = run_program("--runs", session)
                    self.assertEqual((replay.returncode, replay.stdout, replay.stderr),
                                     (0, written, b""))

    def test_a_full_disk_is_reported(self):
        rows = [["300", "100", "90", "5", "10"]] * 400
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM, "--runs", "-", "--jobs", "4"], input=sweep_csv(rows),
                                    stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         PREFIX + "cannot write the output: No space left on device\n")

    def test_a_reader_that_goes_away_ends_the_sweep_quietly(self):
        rows = [["300", "100", "90", "5", "10"]] * 3000 + [ENDLESS]
        for sigpipe in (signal.SIG_DFL, signal.SIG_IGN):
            with self.subTest(sigpipe=sigpipe):
                with subprocess.Popen(
                        ["sh", "-c", '"$0" --runs - --jobs 4 | head -n 5', PROGRAM],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                        start_new_session=True,
                        preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe)) as shell:
                    try:
                        out, err = shell.communicate(sweep_csv(rows), timeout=TIMEOUT)
                    except subprocess.TimeoutExpired:
                        os.killpg(shell.pid, signal.SIGKILL)
                        self.fail("the sweep went on after head had ended")
                self.assertEqual((shell.returncode, err), (0, b""))
                self.assertEqual([line.split(",")[:3] for line in out.decode().splitlines()[1:]],
                                 [["1", "soluble", str(k)] for k in range(1, 5)])


if __name__ == "__main__":
    run_tests(sys.modules[__name__])
