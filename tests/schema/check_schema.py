#!/usr/bin/env python3
"""The manifest schema agrees with ferrox: every manifest ferrox accepts
validates, and every one it rejects for what it holds (not for its JSON
syntax) is rejected by the schema too."""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

import jsonschema

ferrox, schema_path, cases_path = sys.argv[1:4]
fixture_globs = sys.argv[4:]

COMMENT = re.compile(r'"(?:\\.|[^"\\])*"|//[^\n]*|/\*.*?\*/', re.S)


def strip_comments(text):
    return COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else ' ', text)


def no_duplicates(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError('duplicate key')
    return dict(pairs)


def load_first_value(text):
    """The document as ferrox reads it: comments allowed, the first value only."""
    decoder = json.JSONDecoder(object_pairs_hook=no_duplicates)
    value, _ = decoder.raw_decode(strip_comments(text).lstrip())
    return value


def run_ferrox(text, workdir):
    manifest = os.path.join(workdir, 'm.json')
    with open(manifest, 'wb') as f:
        f.write(text.encode('utf-8', errors='surrogateescape'))
    result = subprocess.run(
        [ferrox, '--manifest', manifest, '--out-file', os.path.join(workdir, 'gen.cpp'),
         '--include-headers', 'a.h'], capture_output=True, text=True)
    return result.returncode == 0, result.stderr


with open(schema_path, encoding='utf-8') as f:
    schema = json.load(f)
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)

manifests = []
with open(cases_path, encoding='utf-8') as f:
    for case in json.load(f):
        manifests.append((case['title'], json.dumps(case['manifest'])))
for pattern in fixture_globs:
    for path in sorted(glob.glob(pattern)):
        with open(path, encoding='utf-8', errors='surrogateescape') as f:
            manifests.append((os.path.relpath(path), f.read()))

failures = 0
checked = 0
with tempfile.TemporaryDirectory() as workdir:
    for title, text in manifests:
        accepted, message = run_ferrox(text, workdir)
        if message.startswith('* Line') or message.startswith('Exceeded stackLimit'):
            continue  # a JSON syntax matter, not the schema's
        try:
            document = load_first_value(text)
        except ValueError:
            continue
        valid = validator.is_valid(document)
        checked += 1
        if valid != accepted:
            failures += 1
            verdict = 'accepts' if accepted else 'rejects (%s)' % message.strip()
            print('MISMATCH %s: ferrox %s, schema %s' % (
                title, verdict, 'validates' if valid else 'rejects'))

print('%d passed, %d failed' % (checked - failures, failures))
sys.exit(1 if failures or checked == 0 else 0)
