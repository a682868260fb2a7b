"""The module installs with cmake --install and imports from there with Debian's python3."""
import glob
import os
import subprocess
import sys

import pytest


def test_installed_module_imports(tmp_path):
    build = os.environ.get("SOLARIV_BUILD_DIR")
    if not build:
        pytest.skip("SOLARIV_BUILD_DIR is not set: run through CTest")
    subprocess.run(["cmake", "--install", build, "--component", "python", "--prefix", str(tmp_path)],
                   check=True, capture_output=True)
    [installed] = glob.glob(str(tmp_path / "lib/python3*/dist-packages/solariv*.so"))
    # From the installed folder only, as site-packages would have it, away from the build tree.
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    environment["PYTHONPATH"] = os.path.dirname(installed)
    done = subprocess.run(
        [sys.executable, "-c",
         "import solariv; print(solariv.__file__); print(float(solariv.exact(0.5, 0.01, 10, 50000, 1e-13, 1, 300)['Voc']))"],
        check=True, capture_output=True, text=True, cwd=tmp_path, env=environment)
    path, voc = done.stdout.split()
    assert path == installed
    assert float(voc) == 0.6549615616556946
