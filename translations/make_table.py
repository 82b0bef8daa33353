#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the finished translations of vistrel_en.ts and vistrel_ru.ts as a C++ table, for the
programs without Qt: usage: make_table.py EN_TS RU_TS OUTPUT."""
import sys
import xml.etree.ElementTree as ET


def translations(ts_file):
    found = {}
    for context in ET.parse(ts_file).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            translation = message.find('translation')
            if translation.get('type') or not translation.text:
                continue
            found[(name, message.findtext('source'))] = translation.text
    return found


def literal(text):
    if text is None:
        return 'nullptr'
    escapes = {'\\': '\\\\', '"': '\\"', '\n': '\\n', '\t': '\\t'}
    body = ''.join(escapes.get(c, c if ord(c) >= 0x20 else f'\\{ord(c):03o}') for c in text)
    return f'"{body}"'


def main():
    english, russian = translations(sys.argv[1]), translations(sys.argv[2])
    lines = ['// Made by translations/make_table.py from the translation files; not to be edited.',
             '#include "translations/text_table.h"', '', 'namespace vistrel {', '',
             'const TTableEntry TextTable[] = {']
    for context, source in sorted(set(english) | set(russian)):
        fields = (context, source, english.get((context, source)), russian.get((context, source)))
        lines.append('    {' + ', '.join(literal(field) for field in fields) + '},')
    lines += ['};', '', 'const std::span<const TTableEntry> TextTableEntries(TextTable);', '',
              '}  // namespace vistrel', '']
    with open(sys.argv[3], 'w', encoding='utf-8') as output:
        output.write('\n'.join(lines))


if __name__ == '__main__':
    main()
