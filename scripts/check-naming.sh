#!/usr/bin/env bash
# Checks every name in the tree against the naming rule (.clang-tidy, readability-identifier-naming;
# CONTRIBUTING.md says it in words). Prints each name that breaks it once, with its place, and
# exits 1 when there is any. A field registered in Describe under its own name is named by the
# scene and content files and keeps that name (CONTRIBUTING.md): it is not reported.
#
#   bash scripts/check-naming.sh                 the whole tree (src, app, tools, tests, bench, fuzz)
#   bash scripts/check-naming.sh src/board app/  only the sources under these paths (and the
#                                                headers they include)
#   NAMING_JOBS=8 bash scripts/check-naming.sh   eight clang-tidy processes at a time (default 4)
#
# The compilation database is a clang build tree of its own, build/naming (configured once, with
# the tests, benchmarks and fuzzers, so every source is in it; nothing is built there).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

jobs=${NAMING_JOBS:-4}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "check-naming.sh: NAMING_JOBS must be a whole number above 0, found '$jobs'" >&2
  exit 2
fi

# clang-tidy, clang (for the database) and python3-yaml (to read its findings), installed the
# way deps.sh installs the rest.
native=$(dpkg --print-architecture)
missing=()
for package in clang-14 clang-tidy-14 clang-tools-14 python3-yaml; do
  if ! dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null |
    grep -qE "^install ok installed ($native|all)\$"; then
    missing+=("$package")
  fi
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
  fi
  echo "check-naming.sh: installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

database=build/naming
if [[ ! -f $database/compile_commands.json ]]; then
  cmake -S . -B "$database" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 \
    -DMB_BUILD_TESTS=ON -DMB_BUILD_BENCH=ON -DMB_BUILD_FUZZERS=ON >/dev/null
fi

# run-clang-tidy takes regular expressions over the sources' full paths.
here=$(pwd)
filters=()
for path in "$@"; do
  if [[ ! -e $path ]]; then
    echo "check-naming.sh: '$path' does not exist" >&2
    exit 2
  fi
  filters+=("^$(realpath "$path")(/|\$)")
done
[[ ${#filters[@]} -gt 0 ]] || filters=("^$here/(src|app|tools|tests|bench|fuzz)/")

output=$(mktemp)
fixes=$(mktemp)
trap 'rm -f "$output" "$fixes"' EXIT
status=0
run-clang-tidy-14 -p "$database" -quiet -j "$jobs" -export-fixes "$fixes" "${filters[@]}" >"$output" 2>&1 || status=$?
if [[ $status -ne 0 ]] || grep -qE "^[^ ]+:[0-9]+:[0-9]+: error: " "$output"; then
  grep -E ": error: " "$output" | sort -u | head -20 >&2 || true
  echo "check-naming.sh: clang-tidy could not read every source" >&2
  exit 2
fi

# A header's name is reported by every source that includes it, and a game header under the
# include root it is reached through: each once, at its place in the tree.
python3 - "$here" "$fixes" <<'PY'
import os, re, sys
import yaml

here, fixes = sys.argv[1], sys.argv[2]
with open(fixes) as f:
    doc = yaml.load(f, Loader=getattr(yaml, "CSafeLoader", yaml.SafeLoader)) or {}
texts = {}


def text(path):
    if path not in texts:
        with open(path, "rb") as f:
            texts[path] = f.read()
    return texts[path]


def designer_named(replacements, old):
    for r in replacements:
        path = os.path.realpath(r["FilePath"])
        before = text(path)[max(0, r["Offset"] - 300):r["Offset"]]
        if re.search(rb'\bField\(\s*"' + re.escape(old.encode()) + rb'"\s*,\s*&[\w:<>, ]+::$', before):
            return True
    return False


# One source may see the Describe that registers a field and another only its header: a field
# registered under its own name is kept for all of them.
diagnostics = []
kept = set()
for d in doc.get("Diagnostics") or []:
    message = d["DiagnosticMessage"]
    path = os.path.realpath(message["FilePath"]) if message.get("FilePath") else ""
    if d.get("DiagnosticName") != "readability-identifier-naming" or not path.startswith(here + "/"):
        continue
    old = re.search(r"'([^']+)'", message["Message"]).group(1)
    diagnostics.append((message, path, old))
    if designer_named(message.get("Replacements") or [], old):
        kept.add((path, message["FileOffset"]))

found = set()
for message, path, old in diagnostics:
    if (path, message["FileOffset"]) in kept:
        continue
    data = text(path)
    line = data.count(b"\n", 0, message["FileOffset"]) + 1
    column = message["FileOffset"] - (data.rfind(b"\n", 0, message["FileOffset"]) + 1) + 1
    found.add("%s:%d:%d: %s" % (os.path.relpath(path, here), line, column, message["Message"]))
for line in sorted(found):
    print(line)
if found:
    print("check-naming.sh: %d names break the naming rule (CONTRIBUTING.md)" % len(found), file=sys.stderr)
    sys.exit(1)
print("check-naming.sh: every name follows the naming rule")
PY
