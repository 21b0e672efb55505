"""The lesson's tools, importable by name in the tests of this folder (pytest reads this file
first): tools/ of the copy the tests run in on the path, and no __pycache__ written there."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "tools"))
