#!/usr/bin/env python3
"""Every link of the README, CONTRIBUTING.md, docs/*.md and bench/README.md
to a file of the tree leads to one that is there, and a link to a section
(#name) to a heading of that file, as GitHub names headings. Pictures
(<img src>, ![...](...)) too. Prints each link that leads nowhere and exits 1.
Usage: doc_links.py [SOURCE_DIR]"""

import re
import sys
from pathlib import Path

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)|<img\s[^>]*\bsrc=\"([^\"]+)\"")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchor_of(heading):
    """GitHub's name of a heading: lower case, no punctuation but - and _,
    blanks as -."""
    text = re.sub(r"[`*_]", "", heading).strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    found, fenced = set(), False
    for line in path.read_text().splitlines():
        if line.startswith("```"):
            fenced = not fenced
        match = None if fenced else HEADING.match(line)
        if match:
            found.add(anchor_of(match.group(1)))
    return found


def main(argv):
    root = Path(argv[1] if len(argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
    pages = [root / "README.md", root / "CONTRIBUTING.md", root / "bench" / "README.md"]
    pages += sorted((root / "docs").glob("*.md"))
    faults, count = [], 0
    for page in pages:
        text = re.sub(r"```.*?```", "", page.read_text(), flags=re.S)
        for match in LINK.finditer(text):
            target = match.group(1) or match.group(2)
            if re.match(r"^[a-z]+:", target):
                continue
            count += 1
            file_part, _, section = target.partition("#")
            leads_to = (page.parent / file_part).resolve() if file_part else page
            name = page.relative_to(root)
            if not leads_to.exists():
                faults.append(f"{name}: {target} leads to no file")
            elif section and leads_to.suffix == ".md" and section not in anchors(leads_to):
                faults.append(f"{name}: {target}: {leads_to.name} has no heading #{section}")
    for fault in faults:
        print(fault)
    if faults:
        print("doc_links: the links above lead nowhere (mend the link, or the heading it names)")
        return 1
    print(f"doc_links: {count} links of {len(pages)} pages lead to what they name")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
