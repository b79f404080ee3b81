#!/usr/bin/env bash
# The merge of a sweep's shards, run by Slurm once every task of the array job has ended well:
# OUT/sweep.jsonl gets the lines and OUT/table.md the difficulty table the whole sweep would
# have printed on one machine.
# Usage (dist/slurm/submit does this): sbatch --dependency=afterok:ARRAY merge.sbatch BOT OUT N
#SBATCH --job-name=fondant-sweep-merge
#SBATCH --cpus-per-task=1
set -euo pipefail
bot=$1
out=$2
count=$3
shards=()
for ((k = 1; k <= count; ++k)); do
    shards+=("$out/shard-$k.jsonl")
done
"$bot" merge --table "$out/table.md" "${shards[@]}" >"$out/sweep.jsonl.part"
mv "$out/sweep.jsonl.part" "$out/sweep.jsonl"
