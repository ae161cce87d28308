"""The installed tree, as `cmake --install` lays it out into a fresh prefix: both programs run from
there, and the desktop entry, the metainfo and the manual pages pass their validators.

usage: test_installed_tree.py BUILD_DIR [unittest options]
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR = None
APP_ID = "io.github.contamination.Contamination"
TIMEOUT = 120

# Every file the install must put into the prefix, and no other.
EXPECTED_FILES = {
    "bin/contamination",
    "bin/contamination-run",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    *(f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (16, 22, 24, 32, 48, 64, 128, 256)),
    "share/man/man1/contamination.1.gz",
    "share/man/man1/contamination-run.1.gz",
    "share/doc/contamination/copyright",
    "share/doc/contamination/changelog.gz",
}


def version_of_project():
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:"):
                return line.split("=", 1)[1].strip()
    raise AssertionError("no project version in the CMake cache")


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.prefix = cls.tmp.name
        result = run("cmake", "--install", BUILD_DIR, "--prefix", cls.prefix)
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def test_installs_exactly_the_expected_files(self):
        found = {os.path.relpath(os.path.join(root, name), self.prefix)
                 for root, _, names in os.walk(self.prefix) for name in names}
        self.assertEqual(found, EXPECTED_FILES)

    def test_programs_run_from_the_prefix(self):
        version = version_of_project()
        for program in ("contamination", "contamination-run"):
            with self.subTest(program):
                result = run(self.path("bin/" + program), "--version",
                             env={k: v for k, v in os.environ.items()
                                  if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(result.stdout.splitlines()[0], f"{program} {version}")

    def test_desktop_entry_is_valid_and_names_the_program(self):
        entry = self.path(f"share/applications/{APP_ID}.desktop")
        result = run("desktop-file-validate", entry)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        with open(entry) as f:
            keys = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual((keys["Name"], keys["Exec"], keys["Icon"], keys["StartupWMClass"]),
                         ("contamination", "contamination", APP_ID, "contamination"))
        # Found by Russian words too, and named and described in Russian to a Russian desktop.
        for key in ("Name[ru]", "GenericName[ru]", "Comment[ru]", "Keywords", "Keywords[ru]"):
            self.assertTrue(keys.get(key), key)
        self.assertTrue(all(re.search("[а-яё]", keys[key]) for key in
                            ("GenericName[ru]", "Comment[ru]", "Keywords[ru]")))

    def test_metainfo_is_valid_and_carries_the_version(self):
        metainfo = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        result = run("appstreamcli", "validate", "--no-net", "--explain", metainfo)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(metainfo) as f:
            text = f.read()
        self.assertIn(f'<release version="{version_of_project()}"', text)
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", text)
        self.assertIn(f"<id>{APP_ID}</id>", text)

    def test_manual_pages_render_without_warnings(self):
        for page, sections in (("contamination", ("THE FIVE FIELDS", "CONVERSION", "THE CHARTS",
                                                  "OPTIONS", "EXIT STATUS")),
                               ("contamination-run", ("OPTIONS", "OUTPUT", "SIGNALS",
                                                      "EXIT STATUS"))):
            with self.subTest(page):
                result = run("man", "--warnings", "-l", self.path(f"share/man/man1/{page}.1.gz"),
                             env=dict(os.environ, MANWIDTH="80"))
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                text = re.sub(".\b", "", result.stdout)  # the terminal's bold and underline
                for section in sections:
                    self.assertIn(section, text)
                # The footer names the package and its version, and the page.
                footer = text.rstrip().splitlines()[-1].split()
                self.assertEqual((footer[0], footer[1], footer[-1]),
                                 ("contamination", version_of_project(), f"{page}(1)"))


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    unittest.main()
