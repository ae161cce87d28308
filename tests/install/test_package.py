"""The Debian package as `make package` builds it: its control fields, its files, lintian's verdict,
and the programs unpacked from it.

usage: test_package.py BUILD_DIR [unittest options]
"""

import glob
import os
import subprocess
import sys
import tempfile
import unittest

from test_installed_tree import APP_ID, EXPECTED_FILES

BUILD_DIR = None
TIMEOUT = 300


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


def project_version():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no project version in the CMake cache")


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        result = run("cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                     "-B", cls.tmp.name)
        if result.returncode != 0:
            raise AssertionError("cpack failed:\n" + result.stdout + result.stderr)
        cls.version = project_version()
        cls.architecture = run("dpkg", "--print-architecture").stdout.strip()
        cls.deb = os.path.join(cls.tmp.name,
                               f"contamination_{cls.version}_{cls.architecture}.deb")
        if not os.path.exists(cls.deb):
            raise AssertionError(f"no {cls.deb}; cpack made {glob.glob(cls.tmp.name + '/*')}")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).stdout.strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "contamination")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.architecture)
        self.assertEqual(self.field("Section"), "science")
        self.assertEqual(self.field("Priority"), "optional")
        # Computed from the shared libraries the programs link.
        depends = self.field("Depends")
        for library in ("libc6", "libqt6widgets6", "libqcustomplot2.1-qt6"):
            self.assertIn(library + " (>=", depends)

    def test_lists_the_installed_files(self):
        listing = run("dpkg-deb", "--contents", self.deb)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        files = {line.split()[-1].removeprefix("./usr/") for line in listing.stdout.splitlines()
                 if not line.startswith("d")}
        self.assertEqual(files, EXPECTED_FILES)
        for line in listing.stdout.splitlines():
            self.assertIn(" root/root ", line)

    def test_lintian_finds_no_error(self):
        result = run("lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotRegex(result.stdout, r"(?m)^E: ")

    def test_unpacked_programs_run(self):
        with tempfile.TemporaryDirectory() as root:
            unpacked = run("dpkg", "-x", self.deb, root)
            self.assertEqual(unpacked.returncode, 0, unpacked.stderr)
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            for program in ("contamination", "contamination-run"):
                with self.subTest(program):
                    result = run(os.path.join(root, "usr/bin", program), "--version", env=env)
                    self.assertEqual((result.returncode, result.stderr), (0, ""))
                    self.assertEqual(result.stdout.splitlines()[0], f"{program} {self.version}")
            run_result = run(os.path.join(root, "usr/bin/contamination-run"), "--summary",
                             "300", "100", "90", "5", "10")
            self.assertEqual(run_result.returncode, 0, run_result.stderr)
            self.assertIn("soluble,89,1,", run_result.stdout)
            with open(os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")) as f:
                self.assertIn("Exec=contamination %f\n", f.read())


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    unittest.main()
