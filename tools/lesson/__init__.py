"""The lesson's own tools: they keep README.md, BUILDING.md, HACKING.md and TEACHING.md in step
with the program, and draw its worksheet and step-through pages. Each module has one job:

  sources      the files, facts and traces the blocks are made from; a block's errors
  reading      the documents as GitHub renders them
  blocks       the generated blocks: read from their markers, made, checked, written back
  makers       the blocks that quote sources and runs (excerpts, output, lines, pictures)
  facts        the record's facts and the blocks made from them
  transcripts  debugger transcripts, run for real at a terminal
  checks       checks of the documents beyond their blocks (paths, terms, tables)
  pictures     the README's memory pictures of a run
  traces       the trace fixture, made by steptrace, as the pictures and facts read it
  pages        the step-through pages in docs/, drawn by steptrace (python3 tools/lesson/pages.py)
  values       a teacher's own record values (python3 tools/lesson/values.py)
  worksheet    the printable worksheet (python3 tools/lesson/worksheet.py)
  cli          python3 tools/lesson update|check|trace|plant

The lesson imports steptrace; steptrace knows no lesson.
"""
