#!/usr/bin/env python3
"""random_manifests.py COUNT FOLDER SEED_MANIFEST...: writes COUNT manifests
(0.json, 1.json, ...) to FOLDER, each a seed changed at random, the same
ones for the same arguments: keys dropped, renamed or added, values of the
wrong type or range, strings with escapes and other characters, components
copied, comments, other spacing, and bytes cut, inserted or changed. Most
are refused, at every check; some are written. For comparing one ferrox
with another, manifest by manifest."""
import json
import random
import sys

KEYS = ["scr", "version", "components", "implementation-class", "service", "interfaces",
        "references", "name", "interface", "policy", "cardinality", "target", "scope",
        "inject-references", "activate", "deactivate", "factory", "immediate"]
STRINGS = ["", "demo::Greeter", "a::b::C", "::x", "x::", "a b", "1abc", "static", "dynamic",
           "singleton", "bundle", "prototype", "0..1", "1..1", "0..n", "1..n", "2..n",
           "\u00e9\u4e2d\U0001f600", "q\u0000\"\\\n", "(component.id=1)", "x" * 300]
SCALARS = [None, True, False, 0, 1, 2, -1, 1.5, 1e300, 2 ** 31, 2 ** 63, -2 ** 63, "1"]


def random_value(rng, depth=0):
    kind = rng.randrange(5 if depth < 2 else 3)
    if kind == 0:
        return rng.choice(SCALARS)
    if kind in (1, 2):
        return rng.choice(STRINGS)
    if kind == 3:
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(3))]
    return {rng.choice(KEYS): random_value(rng, depth + 1) for _ in range(rng.randrange(3))}


def containers(value, found):
    if isinstance(value, (dict, list)):
        found.append(value)
        for child in (value.values() if isinstance(value, dict) else value):
            containers(child, found)
    return found


def change_tree(rng, tree):
    for _ in range(rng.randrange(1, 4)):
        target = rng.choice(containers(tree, []) or [tree])
        if isinstance(target, dict):
            action = rng.randrange(4)
            if target and action == 0:
                del target[rng.choice(list(target))]
            elif target and action == 1:
                key = rng.choice(list(target))
                target[key] = random_value(rng)
            elif target and action == 2:
                key = rng.choice(list(target))
                target[key.upper() if rng.randrange(2) else key + " "] = target.pop(key)
            else:
                target[rng.choice(KEYS + ["other", "x-extra"])] = random_value(rng)
        elif isinstance(target, list):
            action = rng.randrange(3)
            if target and action == 0:
                target.append(json.loads(json.dumps(rng.choice(target))))
            elif target and action == 1:
                del target[rng.randrange(len(target))]
            else:
                target.insert(rng.randrange(len(target) + 1), random_value(rng))
    return tree


def spell(rng, tree):
    text = json.dumps(tree, ensure_ascii=rng.randrange(2) == 0,
                      indent=rng.choice([None, 0, 1, 2, "\t"]),
                      separators=rng.choice([(",", ":"), (", ", ": "), (" ,", " : ")]))
    if rng.randrange(6) == 0:
        at = rng.choice([i for i, c in enumerate(text) if c in ",{["] or [0])
        text = text[:at + 1] + rng.choice([" // note\n", "/* note */", "\n"]) + text[at + 1:]
    return text.encode("utf-8", "surrogatepass")


def change_bytes(rng, data):
    for _ in range(rng.randrange(1, 3)):
        action = rng.randrange(4)
        at = rng.randrange(len(data) + 1)
        if action == 0:
            data = data[:at]
        elif action == 1:
            data = data[:at] + bytes([rng.randrange(256)]) + data[at:]
        elif action == 2 and at < len(data):
            data = data[:at] + bytes([rng.randrange(256)]) + data[at + 1:]
        else:
            data = data[:at] + rng.choice([b"\xef\xbb\xbf", b",", b"}", b"]", b"\"", b"\\u0000",
                                           b"\xc3", b"\x00"]) + data[at:]
    return data


def main():
    count, folder, seeds = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    texts = [open(path, "rb").read() for path in sorted(seeds)]
    for index in range(count):
        rng = random.Random(index)
        data = rng.choice(texts)
        try:
            tree = json.loads(data.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            tree = None
        if tree is not None and rng.randrange(4) != 0:
            data = spell(rng, change_tree(rng, tree))
        if tree is None or rng.randrange(4) == 0:
            data = change_bytes(rng, data)
        with open("%s/%d.json" % (folder, index), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
