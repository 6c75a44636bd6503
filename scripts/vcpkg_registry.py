#!/usr/bin/env python3
"""vcpkg_registry.py REGISTRY PORT...: adds each port folder's version to a
vcpkg git registry (made when REGISTRY does not exist), as vcpkg's
x-add-version writes it: ports/<name>/, versions/<x>-/<name>.json (newest
first, with the port's git tree) and versions/baseline.json, in one commit.
A version the registry holds already with the same files is left as it is;
with other files, it is refused. Prints the registry's commit, the baseline
a vcpkg-configuration.json names."""
import json
import os
import shutil
import subprocess
import sys

VERSION_KEYS = ("version", "version-semver", "version-date", "version-string")


def git(registry, *args):
    return subprocess.run(["git", "-C", registry, *args], check=True, capture_output=True,
                          text=True).stdout.strip()


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        json.dump(value, out, indent=2)
        out.write("\n")


def add(registry, port):
    with open(os.path.join(port, "vcpkg.json"), encoding="utf-8") as manifest:
        meta = json.load(manifest)
    name = meta["name"]
    key = next(k for k in VERSION_KEYS if k in meta)
    entry = {key: meta[key], "port-version": meta.get("port-version", 0)}
    target = os.path.join(registry, "ports", name)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(port, target)
    git(registry, "add", "--all", "ports/" + name)
    tree = git(registry, "write-tree", "--prefix=ports/%s/" % name)
    versions_path = os.path.join(registry, "versions", name[0] + "-", name + ".json")
    versions = {"versions": []}
    if os.path.exists(versions_path):
        with open(versions_path, encoding="utf-8") as held:
            versions = json.load(held)
    for known in versions["versions"]:
        if all(known.get(k) == v for k, v in entry.items()):
            if known["git-tree"] != tree:
                git(registry, "reset", "-q", "--", "ports/" + name)
                git(registry, "checkout", "--", "ports/" + name)
                git(registry, "clean", "-qfd", "--", "ports/" + name)
                sys.exit("%s %s#%d is in %s already, with other files: raise its version or "
                         "port-version" % (name, meta[key], entry["port-version"], registry))
            return False
    versions["versions"].insert(0, {"git-tree": tree, **entry})
    write_json(versions_path, versions)
    baseline_path = os.path.join(registry, "versions", "baseline.json")
    baseline = {"default": {}}
    if os.path.exists(baseline_path):
        with open(baseline_path, encoding="utf-8") as held:
            baseline = json.load(held)
    baseline["default"][name] = {"baseline": meta[key], "port-version": entry["port-version"]}
    baseline["default"] = dict(sorted(baseline["default"].items()))
    write_json(baseline_path, baseline)
    git(registry, "add", "--all", "versions")
    return True


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    registry = os.path.abspath(sys.argv[1])
    if not os.path.isdir(os.path.join(registry, ".git")):
        os.makedirs(registry, exist_ok=True)
        subprocess.run(["git", "init", "-q", "-b", "main", registry], check=True)
    added = [os.path.basename(os.path.normpath(p)) for p in sys.argv[2:] if add(registry, p)]
    if added:
        identity = []
        for setting, fallback in (("user.name", "ferrox release"),
                                  ("user.email", "release@ferrox.invalid")):
            if subprocess.run(["git", "-C", registry, "config", setting],
                              capture_output=True).returncode != 0:
                identity += ["-c", "%s=%s" % (setting, fallback)]
        git(registry, *identity, "commit", "-q", "-m", "Add " + ", ".join(added))
    print(git(registry, "rev-parse", "HEAD"))


if __name__ == "__main__":
    main()
