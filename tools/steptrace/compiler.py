"""Builds a program's sources for tracing: -g -O0 with the machine's C or C++ compiler, or the
one CC or CXX names."""

import os
import shlex
import subprocess

C_SOURCES = (".c",)
CXX_SOURCES = (".cpp", ".cc", ".cxx", ".c++", ".C")
HEADERS = (".h", ".hpp", ".hh", ".hxx")


class BuildError(Exception):
    """The sources do not build: the compiler's own message has been shown."""


def is_source(path):
    return path.endswith(C_SOURCES + CXX_SOURCES)


def compiler_for(sources, environment):
    """The compiler's command: CXX (or c++) if any source is C++, else CC (or cc)."""
    if any(path.endswith(CXX_SOURCES) for path in sources):
        return shlex.split(environment.get("CXX") or "c++")
    return shlex.split(environment.get("CC") or "cc")


def build(sources, executable, environment=None):
    """Compiles and links the sources into executable. The compiler's messages go to our
    standard error as the compiler wrote them."""
    environment = dict(os.environ if environment is None else environment)
    command = compiler_for(sources, environment) + ["-g", "-O0", "-o", executable] + list(sources)
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, check=False)
    except FileNotFoundError as error:
        raise BuildError(f"the compiler {command[0]} is not installed ({error.strerror}): install "
                         "one (gcc or g++ on Debian), or name yours in CC or CXX") from error
    if done.returncode != 0:
        raise BuildError(f"{' '.join(sources)} does not compile: the compiler's message is above "
                         f"({shlex.join(command)}). Mend the line it names, then run steptrace "
                         "again")
