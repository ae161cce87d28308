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
SESSION_TYPE = "application/x-contamination-session"

# Every file the install must put into the prefix, and no other.
EXPECTED_FILES = {
    "bin/contamination",
    "bin/contamination-run",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/mime/packages/{APP_ID}.xml",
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
                         ("contamination", "contamination %f", APP_ID, "contamination"))
        self.assertEqual(keys["MimeType"], f"{SESSION_TYPE};")
        # Found by Russian words too, and named and described in Russian to a Russian desktop.
        for key in ("Name[ru]", "GenericName[ru]", "Comment[ru]", "Keywords", "Keywords[ru]"):
            self.assertTrue(keys.get(key), key)
        self.assertTrue(all(re.search("[а-яё]", keys[key]) for key in
                            ("GenericName[ru]", "Comment[ru]", "Keywords[ru]")))

    def test_session_type_is_known_and_opens_with_the_program(self):
        package = self.path(f"share/mime/packages/{APP_ID}.xml")
        result = run("xmllint", "--noout", package)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with tempfile.TemporaryDirectory() as data:
            # The installed share folder as a desktop's data folder, with the caches that
            # shared-mime-info's and desktop-file-utils' triggers make on an installed system.
            share = os.path.join(data, "share")
            subprocess.run(["cp", "-r", self.path("share"), share], check=True)
            result = run("update-mime-database", "-V", os.path.join(share, "mime"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn("warning", result.stderr.lower())
            result = run("update-desktop-database", os.path.join(share, "applications"))
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
            env.update(XDG_DATA_DIRS=share, XDG_DATA_HOME=os.path.join(data, "home"),
                       XDG_CONFIG_HOME=os.path.join(data, "config"), XDG_CONFIG_DIRS=data)
            session = os.path.join(data, "runs.ctm")
            without_suffix = os.path.join(data, "runs")
            for path in (session, without_suffix):
                with open(path, "w") as f:
                    f.write('{"format":"contamination-session","version":1,"program":"0.1.0",'
                            '"arithmetic":"x87 extended","runs":[\n]}\n')
            for path in (session, without_suffix):  # by its name, and by its content
                with self.subTest(path=path):
                    result = run("xdg-mime", "query", "filetype", path, env=env)
                    self.assertEqual((result.returncode, result.stdout.strip()),
                                     (0, SESSION_TYPE), result.stderr)
            result = run("xdg-mime", "query", "default", SESSION_TYPE, env=env)
            self.assertEqual((result.returncode, result.stdout.strip()), (0, f"{APP_ID}.desktop"),
                             result.stderr)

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
