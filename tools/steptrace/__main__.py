"""python3 tools/steptrace PROGRAM.c [-o PAGE.html] [--json TRACE.json] ...: see --help."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from steptrace.cli import main  # noqa: E402  (the package, from the directory above this one)

sys.exit(main())
