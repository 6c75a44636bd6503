#!/usr/bin/env python3
"""Writes a deterministic manifest of N components to standard output: most
provide a service of two interfaces and hold three references, static and
dynamic; some references carry a target."""
import json
import sys

count = int(sys.argv[1])
components = []
for i in range(count):
    component = {"implementation-class": "bench::module%d::Component%d" % (i % 97, i)}
    if i % 10 != 9:
        component["service"] = {"scope": ("singleton", "bundle", "prototype")[i % 3],
                                "interfaces": ["bench::IService%d" % (i % 13), "bench::IControl"]}
        references = []
        for r in range(3):
            reference = {"name": "ref%d" % r, "interface": "bench::IDep%d" % ((i + r) % 17),
                         "policy": "dynamic" if r == 2 else "static",
                         "cardinality": ("1..1", "0..1", "0..n")[r]}
            if (i + r) % 5 == 0:
                reference["target"] = "(component.id=%d)" % (i + r)
            references.append(reference)
        component["references"] = references
    if i % 7 == 3:
        component["inject-references"] = False
    components.append(component)
json.dump({"scr": {"version": 1, "components": components}}, sys.stdout, indent=2)
sys.stdout.write("\n")
