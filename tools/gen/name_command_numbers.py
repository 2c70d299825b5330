#!/usr/bin/env python3
"""Rewrites command ids written as numbers to their names from src/services/CommandIds.h.

Code written against the older tree (a branch started before the command ids had their names) still
compares ids with numbers, has case labels like `case 12120:` and includes "commands/CommandIds.h".
This script brings such files to the names the source rules test asks for:

  - a number in code that speaks of commands (the same reading as tests/source/SourceRulesTest.cpp:
    case labels of a switch over an id, lines that name an id or a command, lists begun on such a
    line) becomes the command's name, and the file gets #include "services/CommandIds.h";
  - a number used in arithmetic or as a range bound (`id - 3000`, `id >= 9080`) is only listed: it
    may be an offset or the end of a range rather than one command, so a person decides;
  - the names and headers that were renamed are rewritten: cmSave -> cmSaveDocument and the other
    names of the old header, the case and start modes, message kinds, command families and menu
    clicks that became scoped enums (mkError -> TMessageKind::Error), the clip commands' own ids,
    the old header and the executor's workers header.
Run scripts/format.sh afterwards: it sorts the includes and wraps the longer lines.

Usage (from the repository's root):
  python3 tools/gen/name_command_numbers.py FILE...      rewrite the files in place, list what is left
  python3 tools/gen/name_command_numbers.py --check FILE...   only list, change nothing
With no FILE it reads every source file below src/. Exit status 1 when something is left to decide.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
IDS = os.path.join(ROOT, 'src', 'services', 'CommandIds.h')

# Names of the old hand-written header that the generated one spells otherwise, and the enumerators
# that became scoped enums. Whole words only.
RENAMES = {
    'cmNewDocument': 'cmCreateNewDocument',
    'cmCloseDocument': 'cmCloseActiveDocument',
    'cmDeleteDocument': 'cmCloseAndDeleteActiveDocument',
    'cmSave': 'cmSaveDocument',
    'cmSaveAll': 'cmSaveAllDocuments',
    'cmToolEasyHand': 'cmEasyHand',
    'cmOvertype': 'cmToggleInsertOverwriteMode',
    'cmZoomList': 'cmOpenZoomListBox',
    'cmAddRemoveSpaceBefore': 'cmAddRemoveSpacingBeforeParagraph',
    'cmAddRemoveSpaceAfter': 'cmAddRemoveSpacingAfterParagraph',
    'cmAddRemoveSpaceBoth': 'cmAddRemoveSpacingBeforeAfterParagraph',
    'cmStyleList': 'cmOpenStyleListBox',
    'cmFontList': 'cmOpenFontListBox',
    'cmFontSizeList': 'cmOpenFontSizeListBox',
    'cmHeaderRows': 'cmRepeatAsHeaderRow',
    'cmWindowOther': 'cmActivateDocument',
    'cmSideBySide': 'cmViewSideBySide',
    # The modes of ConvertText (TConvertMode) and of the command line (TCmdMode).
    'TConvertMode': 'TCaseMode',
    'cmKeyboardLayout': 'TCaseMode::KeyboardLayout',
    'cmUpperCase': 'TCaseMode::Upper',
    'cmLowerCase': 'TCaseMode::Lower',
    'cmInvertCase': 'TCaseMode::Invert',
    'cmSentenceCase': 'TCaseMode::Sentence',
    'cmHeadingCase': 'TCaseMode::Heading',
    'TCmdMode': 'TStartMode',
    'cmNoFiles': 'TStartMode::NoFiles',
    'cmOpen': 'TStartMode::Open',
    'cmPrintAndQuit': 'TStartMode::PrintAndQuit',
    # The message kinds became a scoped enum (mk is the mark kinds' prefix).
    'TMsgKind': 'TMessageKind',
    'mkWarning': 'TMessageKind::Warning',
    'mkError': 'TMessageKind::Error',
    'mkInformation': 'TMessageKind::Information',
    'mkConfirm': 'TMessageKind::Confirm',
    'mkSilent': 'TMessageKind::Silent',
    # The command families and menu clicks became scoped enums (cfObject is left alone: the DOC
    # reader's character fields have one too; write TCommandFamily::Object by hand).
    'cfNone': 'TCommandFamily::None',
    'cfFile': 'TCommandFamily::File',
    'cfEdit': 'TCommandFamily::Edit',
    'cfView': 'TCommandFamily::View',
    'cfParagraph': 'TCommandFamily::Paragraph',
    'cfFont': 'TCommandFamily::Font',
    'cfWindow': 'TCommandFamily::Window',
    'cfHelp': 'TCommandFamily::Help',
    'cfWithArg': 'TCommandFamily::WithArg',
    'mcCommand': 'TMenuClick::Command',
    'mcRecentFile': 'TMenuClick::RecentFile',
    'mcFavorite': 'TMenuClick::Favorite',
    # The clipboard's command ids are the generated names.
    'ccClearClipHistory': 'cmClearClipHistory',
    'ccCopy': 'cmCopy',
    'ccCut': 'cmCut',
    'ccAppendToClipBank': 'cmAppendToClipBank',
    'ccCutToClipBank': 'cmCutToClipBank',
    'ccEmptyClipBank': 'cmEmptyClipBank',
    'ccPasteFromClipBank': 'cmPasteFromClipBank',
    'ccSaveSelectionAs': 'cmSaveSelectionAs',
}

# A name of the old header that the generated one gives to another command: renamed only in files that
# still include the old header, listed in the others that do not include the new one.
OLD_HEADER_ONLY = {'cmCellAlignment': ('cmCellAlignmentSubmenu', 16119, 16170)}

INCLUDE_RENAMES = {
    '"commands/CommandIds.h"': '"services/CommandIds.h"',
    '"editing/executor/CommandWorkers.h"': '"editing/CommandWorkers.h"',
}

COMMAND_WORDS = {'id', 'Id', 'ID', 'cmd', 'Cmd', 'command', 'Command'}


def command_names():
    names = {}
    with open(IDS, encoding='utf-8') as f:
        for line in f:
            m = re.match(r'    (cm\w+) = (\d+),', line)
            if m:
                names[int(m.group(2))] = m.group(1)
    return names


def blank_comments_and_strings(text):
    """The text with comments, strings and character literals turned into spaces (lines kept)."""
    out = list(text)
    state = 'code'
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        nxt = text[i + 1] if i + 1 < n else ''
        if state == 'code':
            if c == '/' and nxt == '/':
                state = 'line'
            elif c == '/' and nxt == '*':
                state = 'block'
            elif c == '"':
                state = 'str'
            elif c == "'" and not (i > 0 and text[i - 1] in '0123456789abcdefABCDEF'):
                state = 'chr'
            i += 1
            continue
        if state == 'line':
            if c == '\n':
                state = 'code'
        elif state == 'block':
            if c == '*' and nxt == '/':
                out[i] = out[i + 1] = ' '
                i += 2
                state = 'code'
                continue
        else:
            if c == '\\':
                out[i] = ' '
                if nxt and nxt != '\n':
                    out[i + 1] = ' '
                i += 2
                continue
            if c == ('"' if state == 'str' else "'"):
                state = 'code'
                i += 1
                continue
        if c != '\n':
            out[i] = ' '
        i += 1
    return ''.join(out)


def is_command_word(word):
    if word in ('ExecuteCommand', 'TDocCommand'):
        return False
    return (word in COMMAND_WORDS or word.endswith('Cmd') or word.startswith('cmd')
            or word.startswith('command') or 'Command' in word or 'Cmd' in word)


def words(line):
    return [w for w in re.findall(r'[A-Za-z0-9_]+', line) if not w[0].isdigit()]


def numbers(line):
    """(start, end, value) of whole numbers of three to six digits standing alone."""
    found = []
    i = 0
    while i < len(line):
        if not line[i].isdigit():
            i += 1
            continue
        end = i
        while end < len(line) and (line[end].isalnum() or line[end] in ".'"):
            end += 1
        joined = i > 0 and (line[i - 1].isalnum() or line[i - 1] in '_.')
        token = line[i:end]
        if not joined and 3 <= len(token) <= 6 and token.isdigit():
            found.append((i, end, int(token)))
        i = end
    return found


def in_arithmetic(line, start, end):
    """Whether the number is an operand of arithmetic or of an order comparison."""
    before = line[:start].rstrip()
    after = line[end:].lstrip()
    ops = ('+', '-', '*', '/', '%', '<', '>')
    if before.endswith(ops) and not before.endswith(('->', '++', '--')):
        return True
    return after.startswith(ops) and not after.startswith(('->', '>>', '<<'))


def name_words(name):
    return set(w for w in re.findall(r'[A-Z][a-z]*|[a-z]+', name) if len(w) >= 4)


def constant_names_command(line, start, name):
    """Whether the number is the value of a constant named like the command (kInsertPicture = 3600)."""
    m = re.search(r'\b(k[A-Z]\w*)\s*[={]\s*$', line[:start])
    return bool(m) and bool(name_words(m.group(1)[1:]) & name_words(name[2:]))


# The engine layers below editing know nothing of commands: a list of numbers there is never a list of ids.
BELOW_COMMANDS = ('platform/', 'services/', 'containers/', 'document/')


def lists_of_ids(code_lines, names):
    """(line, start) of the numbers in innermost braced lists of three or more different command ids."""
    places = set()
    found, values, all_ids, is_open = [], set(), True, False
    for index, line in enumerate(code_lines):
        nums = numbers(line)
        k = 0
        for c in range(len(line) + 1):
            end = c == len(line)
            if not end and line[c] not in '{}':
                continue
            while k < len(nums) and (end or nums[k][0] < c):
                if is_open:
                    value = nums[k][2]
                    all_ids = all_ids and value in names and value not in values
                    values.add(value)
                    found.append((index, nums[k][0]))
                k += 1
            if end:
                break
            if line[c] == '}' and is_open and all_ids and len(values) >= 3:
                places.update(found)
            is_open = line[c] == '{'
            found, values, all_ids = [], set(), True
    return places


def command_numbers(text, path='', names=None):
    """(line index, start, end, value) of the numbers the source rules test reads as command ids."""
    names = names or {}
    code_lines = blank_comments_and_strings(text).split('\n')
    rel = os.path.relpath(os.path.abspath(path), os.path.join(ROOT, 'src')).replace(os.sep, '/')
    in_engine = rel.startswith(BELOW_COMMANDS) and '/ui/' not in rel
    listed = set() if in_engine else lists_of_ids(code_lines, names)
    found = []
    switch_over_id = False
    open_list = 0
    for index, line in enumerate(code_lines):
        ws = words(line)
        is_case = 'case' in ws
        if 'switch' in ws:
            subject = words(line[line.find('switch'):])
            switch_over_id = any(is_command_word(w) for w in subject[1:])
        speaks = not is_case and any(is_command_word(w) for w in ws)
        in_context = open_list > 0 or speaks or (is_case and switch_over_id)
        body = line.rstrip()
        if body.endswith('{'):
            body = body[:-1]
        opened = body.count('(') + body.count('{') - body.count(')') - body.count('}')
        if open_list > 0:
            open_list = max(0, open_list + opened)
        elif speaks and opened > 0:
            open_list = opened
        for start, end, value in numbers(line):
            if value in names and (in_context or (index, start) in listed
                                   or constant_names_command(line, start, names[value])):
                found.append((index, start, end, value))
    return found


def add_include(text, path):
    if re.search(r'^\s*#include\s+"services/CommandIds.h"', text, re.M):
        return text
    lines = text.split('\n')
    new = '#include "services/CommandIds.h"'
    quoted = [i for i, l in enumerate(lines) if re.match(r'#include\s+"', l)]
    # A .cpp file's own header stays first.
    stem = os.path.splitext(os.path.basename(path))[0]
    if quoted and path.endswith('.cpp') and re.search(r'[/"]' + re.escape(stem) + r'\.h"', lines[quoted[0]]):
        quoted = quoted[1:]
    if not quoted:
        # A block of its own, before the system headers or after #pragma once.
        system = next((i for i, l in enumerate(lines) if l.startswith('#include <')), None)
        if system is not None:
            lines[system:system] = [new, '']
        else:
            at = next((i + 1 for i, l in enumerate(lines) if l.startswith('#pragma once')), 0)
            lines[at:at] = ['', new]
        return '\n'.join(lines)
    else:
        at = next((i for i in quoted if lines[i] > new), quoted[-1] + 1)
    lines[at:at] = [new]
    return '\n'.join(lines)


def process(path, names, write):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    original = text
    left = []
    old_header = '#include "commands/CommandIds.h"' in text
    new_header = '#include "services/CommandIds.h"' in text
    for old, (new, was, now) in OLD_HEADER_ONLY.items():
        if old_header:
            text = re.sub(r'(?<![\w:])' + old + r'\b', new, text)
        elif not new_header and re.search(r'(?<![\w:])' + old + r'\b', text):
            left.append('%s: %s was %d in the old commands/CommandIds.h (now %s) and is %d now: '
                        'check which one is meant' % (path, old, was, new, now))
    for old, new in INCLUDE_RENAMES.items():
        text = text.replace('#include ' + old, '#include ' + new)
    for old, new in RENAMES.items():
        text = re.sub(r'(?<![\w:])' + old + r'\b', new, text)
    lines = text.split('\n')
    replaced = 0
    # Right to left within a line, so that earlier positions stay valid.
    for index, start, end, value in sorted(command_numbers(text, path, names), key=lambda t: (t[0], -t[1])):
        name = names.get(value)
        if not name:
            continue
        line = lines[index]
        where = '%s:%d' % (path, index + 1)
        if in_arithmetic(line, start, end):
            left.append('%s: %d is %s, but it is an operand of arithmetic or a range bound: '
                        'name it by hand if it is that command' % (where, value, name))
            continue
        lines[index] = line[:start] + name + line[end:]
        replaced += 1
    text = '\n'.join(lines)
    if text != original and re.search(r'(?<![\w:.])cm[A-Z]\w*', blank_comments_and_strings(text)):
        text = add_include(text, path)
    changed = text != original
    if changed and write:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
    return changed, replaced, left


def source_files():
    files = []
    for base, _, names in os.walk(os.path.join(ROOT, 'src')):
        for name in names:
            if name.endswith(('.h', '.cpp', '.inc')):
                files.append(os.path.join(base, name))
    return sorted(f for f in files if os.path.abspath(f) != IDS)


def main(argv):
    write = '--check' not in argv
    files = [a for a in argv if a != '--check'] or source_files()
    names = command_names()
    all_left = []
    for path in files:
        if os.path.abspath(path) == IDS:
            continue
        changed, replaced, left = process(path, names, write)
        if changed:
            print('%s: %s (%d numbers named)' % (path, 'rewritten' if write else 'would change', replaced))
        all_left += left
    for line in all_left:
        print(line)
    if all_left:
        print('%d numbers left to decide by hand' % len(all_left))
    return 1 if all_left or (not write and any(process(p, names, False)[0] for p in files)) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
