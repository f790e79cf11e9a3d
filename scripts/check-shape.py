#!/usr/bin/env python3
"""Keeps the shape of the source tree: the floors include only downward, no module includes another
module, no function body runs over 120 lines and no file over 800 lines (tests excepted), and no
DbError is caught and dropped. Prints every breach and exits 1 when there is one.

scripts/shape-known.txt lists long functions still waiting to be split ("path function" a line);
they are reported as known and do not fail the check. Remove a line when its function is split."""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
MODULES = {'ledger', 'receivables', 'reference', 'assets', 'stats', 'tools'}
FLOORS = ['base', 'data', 'controls', 'output', 'lifecycle']  # lowest first; modules above them, app on top
MAX_FUNCTION = 120
MAX_FILE = 800
SOURCE_EXT = ('.h', '.cpp', '.c', '.hpp')
CHECKED_TREES = ('src', 'bench')  # tests/ is held to the include rules of src only

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
EMPTY_CATCH = re.compile(r'catch\s*\(\s*const\s+DbError\s*&\s*\w*\s*\)\s*\{\s*\}')


def sources(tree):
    for root, dirs, files in os.walk(os.path.join(ROOT, tree)):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
        for name in sorted(files):
            if name.endswith(SOURCE_EXT):
                yield os.path.join(root, name)


def top_folder(path):
    """'ledger' for src/ledger/ui/X.cpp; None outside src."""
    rel = os.path.relpath(path, ROOT).split(os.sep)
    return rel[1] if len(rel) > 2 and rel[0] == 'src' else None


def header_index():
    index = {}
    for path in sources('src'):
        if path.endswith(('.h', '.hpp')):
            index.setdefault(os.path.basename(path), set()).add(top_folder(path))
    return index


def floor_rank(folder):
    if folder in FLOORS:
        return FLOORS.index(folder)
    if folder in MODULES:
        return len(FLOORS)
    return None  # app, cli, service, updater: programs on top


def include_breaches(path, text, index):
    here = top_folder(path)
    if here is None:
        return []
    breaches = []
    for m in INCLUDE.finditer(text):
        owners = index.get(os.path.basename(m.group(1)))
        if not owners or here in owners:
            continue
        line = text.count('\n', 0, m.start()) + 1
        for there in sorted(owners):
            if here in MODULES and there in MODULES:
                why = 'module %s includes module %s' % (here, there)
            elif floor_rank(here) is not None and floor_rank(there) is None:
                why = '%s includes %s (a program above it)' % (here, there)
            elif floor_rank(here) is not None and floor_rank(there) is not None \
                    and floor_rank(there) > floor_rank(here):
                why = '%s includes %s (a floor above it)' % (here, there)
            else:
                continue
            breaches.append('%s:%d: %s: "%s"' % (rel(path), line, why, m.group(1)))
    return breaches


def blank_comments_and_strings(text):
    """Same text with comments, string and character literals blanked, newlines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i)); i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append(re.sub(r'[^\n]', ' ', text[i:j])); i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(' ' * (j - i)); i = j
        elif c == '#' and (i == 0 or text[i - 1] == '\n'):  # preprocessor line, with continuations
            j = i
            while True:
                k = text.find('\n', j)
                if k < 0:
                    k = n; break
                if text[k - 1] != '\\':
                    break
                j = k + 1
            out.append(re.sub(r'[^\n]', ' ', text[i:k])); i = k
        else:
            out.append(c); i += 1
    return ''.join(out)


TYPE_HEAD = re.compile(r'\b(class|struct|union|enum|namespace)\b')


def long_functions(path, text):
    """Function bodies (a brace block opened outside any other function body, after a parameter list)
    longer than MAX_FUNCTION lines, counted between the braces."""
    code = blank_comments_and_strings(text)
    breaches = []
    stack = []  # entries: (is a function body, where it opens, the text before it)
    head_start = 0
    for i, c in enumerate(code):
        if c == '{':
            head = code[head_start:i]
            inside_function = any(entry[0] for entry in stack)
            # A macro line without a semicolon before "namespace {" is no function either.
            is_function = (not inside_function and ')' in head and not TYPE_HEAD.search(head.split('(')[0])
                           and not TYPE_HEAD.search(head.rsplit(')', 1)[1]) and not re.search(r'=\s*$', head))
            stack.append((is_function, i, head))
            head_start = i + 1
        elif c == '}':
            if stack:
                is_function, start, head = stack.pop()
                if is_function:
                    first = code.count('\n', 0, start) + 1
                    last = code.count('\n', 0, i) + 1
                    body = last - first - 1
                    if body > MAX_FUNCTION:
                        name = re.search(r'([~\w:]+)\s*\(', head)
                        breaches.append('%s:%d: function %s is %d lines (at most %d)'
                                        % (rel(path), first, name.group(1) if name else '?', body, MAX_FUNCTION))
            head_start = i + 1
        elif c == ';':
            head_start = i + 1
    return breaches


def is_known(breach, known):
    m = re.match(r'([^:]+):\d+: function (\S+) is', breach)
    return bool(m) and (m.group(1), m.group(2)) in known


def rel(path):
    return os.path.relpath(path, ROOT)


def known_long_functions():
    path = os.path.join(ROOT, 'scripts', 'shape-known.txt')
    known = set()
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0].split()
                if len(line) == 2:
                    known.add((line[0], line[1]))
    return known


def main():
    index = header_index()
    known = known_long_functions()
    breaches = []
    for tree in CHECKED_TREES + ('tests',):
        for path in sources(tree):
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            breaches += include_breaches(path, text, index)
            for m in EMPTY_CATCH.finditer(blank_comments_and_strings(text)):
                breaches.append('%s:%d: DbError caught and dropped'
                                % (rel(path), text.count('\n', 0, m.start()) + 1))
            if tree == 'tests':
                continue
            lines = text.count('\n')
            if lines > MAX_FILE:
                breaches.append('%s: %d lines (at most %d)' % (rel(path), lines, MAX_FILE))
            breaches += long_functions(path, text)
    waiting = [b for b in breaches if is_known(b, known)]
    breaches = [b for b in breaches if not is_known(b, known)]
    for b in waiting:
        print('known, to be split: ' + b)
    for b in breaches:
        print(b)
    if breaches:
        print('check-shape: %d breach(es)' % len(breaches), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
