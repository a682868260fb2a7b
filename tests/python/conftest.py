"""What the module's tests share: the built commands, bit-exact comparison, Hypothesis' profile."""
import json
import os
import struct
import subprocess
import sys

import hypothesis
import pytest

sys.path.insert(0, os.path.dirname(__file__))

# Deterministic and unhurried: the same examples every run, no deadline on a busy machine.
hypothesis.settings.register_profile(
    "solariv", derandomize=True, deadline=None, database=None, print_blob=True)
hypothesis.settings.load_profile("solariv")


def command(name):
    """The path of a built command, from the test's environment (CTest sets it)."""
    path = os.environ.get(name)
    if not path:
        pytest.skip(f"{name} is not set: run through CTest")
    return path


def run_json(program, *arguments):
    """The command's JSON output and exit status; "-0" and the like read as floats."""
    done = subprocess.run([program, "--json", *arguments], capture_output=True, check=False)
    return json.loads(done.stdout, parse_int=float), done.returncode


def same_bits(a, b):
    """Whether two JSON-like values are equal, floats to the bit (0.0 is not -0.0)."""
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same_bits(a[k], b[k]) for k in a)
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_bits(x, y) for x, y in zip(a, b))
    if isinstance(a, float) or isinstance(b, float):
        return struct.pack("<d", float(a)) == struct.pack("<d", float(b))
    return a == b
