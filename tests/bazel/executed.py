#!/usr/bin/env python3
"""executed.py <execution log> [hits]: what a Bazel build ran, from its JSON
execution log: one progress message a line, sorted; with "hits", the
number of actions and how many came from the remote cache."""
import json
import sys

text = open(sys.argv[1]).read()
decoder = json.JSONDecoder()
spawns, at = [], 0
while True:
    while at < len(text) and text[at].isspace():
        at += 1
    if at == len(text):
        break
    spawn, at = decoder.raw_decode(text, at)
    spawns.append(spawn)
if sys.argv[2:] == ["hits"]:
    print(len(spawns), sum(1 for spawn in spawns if spawn.get("remoteCacheHit")))
else:
    for message in sorted(spawn.get("progressMessage", spawn["mnemonic"]) for spawn in spawns):
        print(message)
