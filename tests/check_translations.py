#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when the translation files are not finished or not up to date with the sources.

Runs lupdate over a copy of them (scripts/update-translations), so that a text new in the
sources shows as unfinished and one gone from them as vanished, and then names every entry that
is not a finished translation, or whose translation loses one of the source's %1, %2...
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r'%\d')


def problems(ts_file):
    for context in ET.parse(ts_file).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            source = message.findtext('source')
            translation = message.find('translation')
            where = f'{ts_file.name}: {name}: {source!r}'
            kind = translation.get('type')
            if kind:
                yield f'{where}: {kind}'
            elif not translation.text:
                yield f'{where}: empty'
            elif sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(translation.text)):
                yield f'{where}: placeholders differ in {translation.text!r}'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
    with tempfile.TemporaryDirectory() as folder:
        copies = pathlib.Path(folder)
        for ts_file in (root / 'translations').glob('*.ts'):
            shutil.copy(ts_file, copies)
        subprocess.run([str(root / 'scripts' / 'update-translations'), str(copies)], check=True)
        found = [problem for ts_file in sorted(copies.glob('*.ts')) for problem in problems(ts_file)]
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
