#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when the installed descriptions of the program are wrong or out of date.

The menu entry and the software centres' metainfo pass their validators, and the metainfo
launches that menu entry; the metainfo's newest release and the Debian changelog carry the
project's version; the manual pages format without a warning and name every option that the
programs' --help shows. The licence is the same everywhere it is named: LICENSE, debian/copyright,
the metainfo and the SPDX line at the head of every source file.

Usage: check_data_files.py SOURCE_DIR VERSION MAN_DIR PROGRAM...
"""
import os
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

DESKTOP_ENTRY = 'data/vistrel.desktop'
METAINFO = 'data/org.example.vistrel.metainfo.xml'
# An option line of --help: "  -h, --help ..." or "  --bits N ...".
HELP_OPTION = re.compile(r'^ {2}(?:(-\w), )?(--[a-z][a-z-]*)', re.MULTILINE)
LICENCE_FIRST_LINE = 'MIT License'
LICENCE_SPDX = 'MIT'
LICENCE_DEBIAN = 'Expat'  # the same licence under Debian's name
SPDX_LINE = f'SPDX-License-Identifier: {LICENCE_SPDX}'
# Where the sources are, and what of them is not ours (sample files, fuzz findings).
SOURCE_FOLDERS = ['app', 'base', 'codecs', 'controls', 'desktop', 'dialogs', 'tools', 'translations', 'tests',
                  'bench', 'fuzz', 'scripts', 'data', 'docs', '.ci']
NOT_SOURCES = ['tests/corpus', 'fuzz/regressions']
# The upstream part of the newest entry, as in "vistrel (0.1.0) unstable; urgency=medium".
CHANGELOG_VERSION = re.compile(r'^vistrel \(([^-)]+)(?:-[^)]+)?\)')


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def desktop_entry_problems(source):
    result = run(['desktop-file-validate', str(source / DESKTOP_ENTRY)])
    # Hints are advice only; errors and warnings are faults.
    faults = [line for line in result.stdout.splitlines() if 'error:' in line or 'warning:' in line]
    if result.returncode != 0 or faults:
        yield f'desktop-file-validate: {result.stdout}{result.stderr}'


def metainfo_problems(source, version):
    result = run(['appstreamcli', 'validate', '--no-net', '--pedantic', str(source / METAINFO)])
    if result.returncode != 0:
        yield f'appstreamcli validate: {result.stdout}{result.stderr}'
    component = ElementTree.parse(source / METAINFO).getroot()
    launchable = component.findtext('launchable')
    if launchable != pathlib.Path(DESKTOP_ENTRY).name:
        yield f'the metainfo launches {launchable}, not {DESKTOP_ENTRY}'
    newest = component.find('releases/release')
    if newest is None or newest.get('version') != version:
        yield f'the metainfo\'s newest release is not {version}'


def changelog_problems(source, version):
    first_line = (source / 'debian/changelog').read_text(encoding='utf-8').partition('\n')[0]
    match = CHANGELOG_VERSION.match(first_line)
    if not match or match.group(1) != version:
        yield f'debian/changelog starts with "{first_line}", not version {version}'


def is_source(source, path):
    relative = path.relative_to(source).as_posix()
    if not path.is_file() or '__pycache__' in relative or any(relative.startswith(f + '/') for f in NOT_SOURCES):
        return False
    if path.suffix in ('.cpp', '.h', '.py', '.sh') or path.name == 'CMakeLists.txt':
        return True
    return path.suffix == '' and path.read_bytes().startswith(b'#!')


def source_files(source):
    yield source / 'CMakeLists.txt'
    for folder in SOURCE_FOLDERS:
        yield from (path for path in sorted((source / folder).rglob('*')) if is_source(source, path))


def licence_problems(source):
    licence = source / 'LICENSE'
    if not licence.is_file() or licence.read_text(encoding='utf-8').partition('\n')[0] != LICENCE_FIRST_LINE:
        yield f'LICENSE does not hold the {LICENCE_SPDX} licence'
    copyright_file = (source / 'debian/copyright').read_text(encoding='utf-8')
    if f'Files: *\nCopyright: ' not in copyright_file or \
            not re.search(rf'^Files: \*\n(?:\S.*\n)*?License: {LICENCE_DEBIAN}$', copyright_file, re.MULTILINE):
        yield f'debian/copyright does not give the {LICENCE_DEBIAN} licence to every file'
    if not re.search(rf'^License: {LICENCE_DEBIAN}\n ', copyright_file, re.MULTILINE):
        yield f'debian/copyright does not spell out the {LICENCE_DEBIAN} licence'
    project_licence = ElementTree.parse(source / METAINFO).getroot().findtext('project_license')
    if project_licence != LICENCE_SPDX:
        yield f'the metainfo\'s project_license is {project_licence}, not {LICENCE_SPDX}'
    for path in source_files(source):
        if SPDX_LINE not in ''.join(path.read_text(encoding='utf-8').splitlines(keepends=True)[:2]):
            yield f'{path.relative_to(source)} does not begin with "{SPDX_LINE}"'


def man_page_problems(man_dir, program):
    page = man_dir / f'{pathlib.Path(program).name}.1'
    # As lintian formats a page: any warning of groff or man is a fault.
    result = run(['man', '--warnings', '-E', 'UTF-8', '-l', '-Tutf8', '-Z', str(page)],
                 env={**os.environ, 'LC_ALL': 'C.UTF-8', 'MANROFFSEQ': '', 'MANWIDTH': '80'})
    if result.returncode != 0 or result.stderr:
        yield f'{page.name} does not format cleanly: {result.stderr}'
    roff = page.read_text(encoding='utf-8')
    help_text = run([program, '--help'], env={**os.environ, 'LC_ALL': 'C'}).stdout
    options = [name for pair in HELP_OPTION.findall(help_text) for name in pair if name]
    if not options:
        yield f'{program} --help shows no options'
    for option in options:
        if option.replace('-', r'\-') not in roff:
            yield f'{page.name} does not mention {option}'


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    source, version, man_dir = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    found = [*desktop_entry_problems(source), *metainfo_problems(source, version),
             *changelog_problems(source, version), *licence_problems(source)]
    for program in sys.argv[4:]:
        found += man_page_problems(man_dir, program)
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)


if __name__ == '__main__':
    main()
