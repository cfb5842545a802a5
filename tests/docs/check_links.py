#!/usr/bin/python3
"""Checks the links of Markdown pages: every relative link names a file that
exists beside the page, and every #anchor a heading of the page it points into.
Addresses with a scheme (https:, mailto:) are not followed: the check never
leaves this machine.

usage: check_links.py PAGE_OR_FOLDER...    (a folder: every *.md below it)
Exit status 0 when every link holds, 1 otherwise (each broken link on a line).
"""
import pathlib
import re
import sys
import urllib.parse

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`+[^`]*`+")
# [text](target) and ![alt](target), the target up to a blank or the closing
# parenthesis; an optional "title" after a blank is ignored.
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text, keep_code=False):
    """(number, line) of the lines outside fenced code, code spans blanked
    unless kept."""
    fenced = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line if keep_code else CODE_SPAN.sub("", line)


def anchors(page):
    """The anchors a renderer like GitHub's gives the page's headings."""
    seen = {}
    result = set()
    for _, line in prose_lines(page.read_text(encoding="utf-8"), keep_code=True):
        m = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not m:
            continue
        slug = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    return result


def check(page):
    problems = []
    for number, line in prose_lines(page.read_text(encoding="utf-8")):
        for target in LINK.findall(line):
            if not target or SCHEME.match(target):
                continue
            path, _, fragment = urllib.parse.unquote(target).partition("#")
            linked = (page.parent / path).resolve() if path else page
            if not linked.exists():
                problems.append(f"{page}:{number}: {target}: no such file {linked}")
            elif fragment and linked.suffix == ".md" and fragment not in anchors(linked):
                problems.append(f"{page}:{number}: {target}: no heading #{fragment} in {linked.name}")
    return problems


def main(arguments):
    if not arguments:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pages = []
    for name in arguments:
        p = pathlib.Path(name)
        pages += sorted(p.rglob("*.md")) if p.is_dir() else [p]
    problems = [problem for page in pages for problem in check(page)]
    for problem in problems:
        print(problem)
    print(f"{len(pages)} pages, {len(problems)} broken links")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
