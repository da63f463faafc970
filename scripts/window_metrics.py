#!/usr/bin/env python3
"""Measures how much of the station's behaviour the main window still carries.

Usage: scripts/window_metrics.py [-v] [REVISION]   (default HEAD; run inside the repository)
-v also lists the forwarders.

Reads the files of the revision from git, so any two revisions are measured the
same way. Needs universal-ctags for the class's declarations.
"""
import re
import subprocess
import sys
import tempfile

revisions = [arg for arg in sys.argv[1:] if not arg.startswith('-')]
rev = revisions[0] if revisions else 'HEAD'


def git(*args):
    return subprocess.run(['git', *args], capture_output=True, text=True, check=True).stdout


def show(path):
    return git('show', f'{rev}:{path}')


def grep_lines(pattern, *paths):
    """The lines of the revision matching an extended regular expression."""
    found = subprocess.run(['git', 'grep', '-nE', pattern, rev, '--', *paths],
                           capture_output=True, text=True).stdout
    return found.splitlines()


files = git('ls-tree', '-r', '--name-only', rev).split()
header = show('app/UI_Constructor.h')
window_sources = [f for f in files if re.fullmatch(r'app/UI_Constructor\w*\.cpp', f)]

# Declarations of the class: ctags lists every prototype (slots and signals
# among them), the functions defined in the class body and the data members.
with tempfile.NamedTemporaryFile('w', suffix='.h') as copy:
    copy.write(header)
    copy.flush()
    tags = subprocess.run(['ctags', '--language-force=C++', '--kinds-C++=+pf-d', '-x',
                           '--_xformat=%K|%s|%N', copy.name],
                          capture_output=True, text=True, check=True).stdout.splitlines()
kinds = {}
for tag in tags:
    kind, scope, _ = tag.split('|')
    if scope == 'UI_Constructor':
        kinds[kind] = kinds.get(kind, 0) + 1
signals = kinds.get('signal', 0)
methods = kinds.get('prototype', 0) - signals + kinds.get('function', 0)

# One-line forwarders: a definition of UI_Constructor::f whose body is a single
# statement that is a call, its result returned or not.
forwarders = []
definition = re.compile(r'^[^ /#].*\bUI_Constructor::(~?\w+)\(')
for path in window_sources:
    lines = show(path).splitlines()
    i = 0
    while i < len(lines):
        match = definition.match(lines[i])
        if not match:
            i += 1
            continue
        start = i
        while start < len(lines) and lines[start] != '{':
            start += 1
        end = start + 1
        while end < len(lines) and lines[end] != '}':
            end += 1
        body = ' '.join(line.strip() for line in lines[start + 1:end])
        if body.count(';') == 1 and '{' not in body and re.fullmatch(
                r'(return )?[\w:]+((\.|->)\w+)*\(.*\);', body):
            forwarders.append(f'{path}: {match.group(1)}')
        i = end + 1

# The form connects on_<object>_<signal> slots by name: their names are fixed,
# so such a slot stays even when its body is one call.
form_slots = [f for f in forwarders if re.search(r': on_\w+_\w+$', f)]

# Widget state read to decide behaviour. UI_ConstructorSettings.cpp only saves
# and restores the window's own settings, so its reads are binding code.
checked = {}
for path in files:
    if path.startswith('app/') and path.endswith(('.cpp', '.h')):
        count = len(re.findall(r'ui->\w+->isChecked\(\)', show(path)))
        if count:
            checked[path] = count
binding = checked.get('app/UI_ConstructorSettings.cpp', 0)


def reach(path):
    return len(grep_lines(r'window_\.', path)) if path in files else 0


rows = [
    ('header lines', len(header.splitlines())),
    ('project includes in the header', len(re.findall(r'^#include "', header, re.M))),
    ('methods (slots, constructor included)', methods),
    ('signals', signals),
    ('data members', kinds.get('member', 0)),
    ('UI_Constructor*.cpp files', len(window_sources)),
    ('one-line forwarders', len(forwarders)),
    ('  of them slots the form connects by name', len(form_slots)),
    ('friend classes', len(re.findall(r'^\s*friend class', header, re.M))),
    ('  lines reaching in: WindowApiStation.cpp', reach('app/WindowApiStation.cpp')),
    ('  lines reaching in: WindowCommandHost.cpp', reach('app/WindowCommandHost.cpp')),
    ('ui->X->isChecked() reads in app/', sum(checked.values())),
    ('  of them outside binding code', sum(checked.values()) - binding),
    ('rule: audio offset written (statements)',
     len(grep_lines(r'm_audioOffset\s*=[^=]|(\+\+|--)m_audioOffset|m_audioOffset(\+\+|--)',
                    'app/*.cpp', 'engine/*.cpp'))),
    ('rule: NORVIK shares the UDP endpoint',
     len(grep_lines(r'norvik_server_port\(\) == |norvikPort == apiPort'))),
    ('rule: NORVIK status sent',
     len(grep_lines(r'[-]>sendStatusUpdate\(', 'app', 'engine', 'network'))),
    ('rule: per-band level memory, files with logic',
     len({l.split(':')[1] for l in grep_lines(
         r'm_pwrBand(Tx|Tune)Memory\[|pwrBand(Tx|Tune)Memory\(\)', 'app', 'engine')})),
    ('rule: my_callsign().trimmed()', len(grep_lines(r'my_callsign\(\)\.trimmed\(\)'))),
]
print(f'{"revision":48} {git("rev-parse", "--short", rev).strip()}')
for name, value in rows:
    print(f'{name:48} {value}')
if '-v' in sys.argv:
    print('\n'.join(forwarders))
