#!/usr/bin/env python3
"""executed.py <execution log> [hits | runners]: what a Bazel build ran,
from its JSON execution log: one progress message a line, sorted; with
"hits", the number of actions and how many came from the remote cache;
with "runners", the number of actions and how many ran remotely, then each
action's runner and progress message, sorted; with "environment MNEMONIC",
the environment variables each action of that mnemonic was given."""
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
elif sys.argv[2:3] == ["environment"]:
    for spawn in spawns:
        if spawn["mnemonic"] == sys.argv[3]:
            print(" ".join(sorted(v["name"] for v in spawn.get("environmentVariables", []))) or "none")
elif sys.argv[2:] == ["runners"]:
    print(len(spawns), sum(1 for spawn in spawns if spawn.get("runner") == "remote"))
    for runner, message in sorted((spawn.get("runner", "?"), spawn.get("progressMessage", spawn["mnemonic"]))
                                  for spawn in spawns):
        print(runner, message)
else:
    for message in sorted(spawn.get("progressMessage", spawn["mnemonic"]) for spawn in spawns):
        print(message)
