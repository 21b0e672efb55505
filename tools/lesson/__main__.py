"""python3 tools/lesson update|check|trace|plant [OPTIONS]: see lesson/cli.py."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from lesson.cli import run  # noqa: E402  (the package, from the directory above this one)

run()
