#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when a layer includes a header of a layer above it, or Qt where no Qt may be.

The include roots of the build already refuse such includes; this check names the offending
line, also for headers no build compiles alone, and keeps the table below in one place.
"""
import pathlib
import re
import sys

# Each layer and the layers it may include, from the bottom up.
ALLOWED = {
    'base': set(),
    'codecs': {'base'},
    'translations': {'base'},
    'desktop': {'translations', 'base'},
    'controls': {'desktop', 'translations', 'base'},
    'dialogs': {'controls', 'desktop', 'translations', 'base'},
    'app': {'dialogs', 'controls', 'desktop', 'codecs', 'translations', 'base'},
    'tools': {'codecs', 'translations', 'base'},
}
WITHOUT_QT = {'base', 'codecs', 'tools'}

PROJECT_INCLUDE = re.compile(r'#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'#\s*include\s+<(Q[^>]*)>')


def problems(root):
    for layer, allowed in ALLOWED.items():
        for path in sorted((root / layer).rglob('*')):
            if path.suffix not in ('.h', '.cpp'):
                continue
            for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
                where = f'{path.relative_to(root)}:{number}'
                if match := PROJECT_INCLUDE.search(line):
                    header = match.group(1)
                    target = header.split('/')[0]
                    if '..' in header.split('/'):
                        yield f'{where}: relative include "{header}"'
                    elif '/' in header and target != layer and target not in allowed:
                        yield f'{where}: {layer} may not include "{header}"'
                if layer in WITHOUT_QT and (match := SYSTEM_INCLUDE.search(line)):
                    yield f'{where}: {layer} has no Qt, but includes <{match.group(1)}>'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
    found = list(problems(root))
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
