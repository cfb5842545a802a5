#!/usr/bin/python3
"""For every cut of a page at a multiple of STEP bytes, what the reader must say.

Prints one line per cut: the cut length, the number of days read, and the failing
reader and day ("-" when the cut page still reads whole).  The reading order and
the patterns are those of tests/tools/reader_model.py, an implementation
independent of the program's matcher.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import reader_model  # noqa: E402


def main():
    page, step = sys.argv[1], int(sys.argv[2])
    with open(page, "rb") as f:
        data = f.read()
    for cut in range(0, len(data), step):
        try:
            month = reader_model.read_page(data[:cut])
            print(cut, len(month["days"]), "-", "-")
        except reader_model.ReadFailure as failure:
            days = len(getattr(failure, "month", {}).get("days", []))
            print(cut, days, failure.step, failure.day if failure.day is not None else "-")


if __name__ == "__main__":
    main()
