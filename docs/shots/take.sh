#!/usr/bin/env bash
# Retakes the README's pictures: docs/title.png, docs/home.png, docs/summary.png,
# docs/sandbox.png, docs/combat.png, docs/gameover.png, docs/inventory.png,
# docs/enemies.png. Run from the repository root after building; the stage pictures play
# the sandbox (stage 0 for the last) headless from an input script here, continuing a
# saved run placed where it is needed (the summary's by the sandbox's winning zone at its
# far end; the inventory's with stacks in its slots, which the inventory key opens; the
# enemies' at stage 0's arena).
set -euo pipefail
game=build/duskrun
save=build/tools/duskrun-save/duskrun-save
shots=docs/shots
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export DUSKRUN_DATA_DIR="$data"

"$game" --headless --screenshot docs/title.png@200

"$save" encode "$shots/home-save.json"
"$game" --headless --scene Home --screenshot docs/home.png@120

"$save" encode "$shots/summary-save.json"
"$game" --headless --continue --stage-path Stage/sandbox \
  --input "$shots/summary-input.json" --screenshot docs/summary.png@1600

rm -rf "${data:?}"/*
"$game" --headless --stage-path Stage/sandbox --hero 1 --control-type 0 \
  --input "$shots/sandbox-input.json" --screenshot docs/sandbox.png@80

for shot in combat:95 gameover:300 inventory:30; do
  name=${shot%%:*} frame=${shot##*:}
  "$save" encode "$shots/$name-save.json"
  "$game" --headless --continue --stage-path Stage/sandbox \
    --input "$shots/$name-input.json" --screenshot "docs/$name.png@$frame"
done

"$save" encode "$shots/enemies-save.json"
"$game" --headless --continue --stage 0 --input "$shots/enemies-input.json" --screenshot docs/enemies.png@905
