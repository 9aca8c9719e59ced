#!/usr/bin/python3
"""Reads a Qt ini file independently of Qt and prints {"Group/Key": value}
as JSON. Values are decoded from Qt's ini escaping: an optional pair of
surrounding double quotes, backslash escapes and \\xHHHH code points."""
import configparser
import json
import sys

SIMPLE = {'a': '\a', 'b': '\b', 'f': '\f', 'n': '\n', 'r': '\r', 't': '\t',
          'v': '\v', '"': '"', '\\': '\\', "'": "'", '?': '?', ';': ';', ',': ','}
HEX = '0123456789abcdefABCDEF'


def decode(raw):
    text = raw.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        text = text[1:-1]
    out = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != '\\':
            out.append(ch)
            i += 1
            continue
        nxt = text[i + 1] if i + 1 < len(text) else ''
        if nxt == 'x':
            j = i + 2
            while j < len(text) and text[j] in HEX:
                j += 1
            out.append(chr(int(text[i + 2:j], 16)))
            i = j
        elif nxt in SIMPLE:
            out.append(SIMPLE[nxt])
            i += 2
        elif nxt == '0':
            out.append('\0')
            i += 2
        else:
            out.append(nxt)
            i += 2
    return ''.join(out)


def main():
    parser = configparser.ConfigParser(interpolation=None, strict=False,
                                       delimiters=('=',), comment_prefixes=(';',))
    parser.optionxform = str
    with open(sys.argv[1], encoding='utf-8') as f:
        parser.read_file(f)
    values = {}
    for section in parser.sections():
        for key, raw in parser.items(section):
            values[section + '/' + key] = decode(raw)
    json.dump(values, sys.stdout, ensure_ascii=False)


main()
