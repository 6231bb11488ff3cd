#!/usr/bin/env bash
# Retakes the README's pictures: docs/sandbox.png, docs/combat.png, docs/gameover.png,
# docs/inventory.png.
# Run from the repository root after building; each picture plays the sandbox headless
# from an input script here, the others continuing a saved run (by the dummies, or with
# stacks in the inventory, which the inventory key opens).
set -euo pipefail
game=build/duskrun
save=build/tools/duskrun-save/duskrun-save
shots=docs/shots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export DUSKRUN_DATA_DIR="$data"

"$game" --headless --stage-path Stage/sandbox --hero 1 --control-type 0 \
  --input "$shots/sandbox-input.json" --screenshot docs/sandbox.png@80

for shot in combat:95 gameover:300 inventory:30; do
  name=${shot%%:*} frame=${shot##*:}
  "$save" encode "$shots/$name-save.json"
  "$game" --headless --continue --stage-path Stage/sandbox \
    --input "$shots/$name-input.json" --screenshot "docs/$name.png@$frame"
done
