"""steptrace: turns a small C or C++ program into an offline step-through page of its real run,
made under gdb with the program's real addresses and bytes.

  trace(...)  runs a program under gdb and returns its trace (trace.py)
  page(trace) draws the self-contained step-through page of a trace (page.py)
"""
