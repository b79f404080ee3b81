#!/usr/bin/env bash
# One shard of a sweep of the bot, as one task of a Slurm array job: task K of N plays
# `fondant-bot ARGS --shard K/N` and leaves its lines in OUT/shard-K.jsonl (written aside and
# moved into place, so a file there is always a whole shard).
# Usage (dist/slurm/submit does this): sbatch --array=1-N sweep.sbatch BOT OUT N [ARGS...]
#SBATCH --job-name=fondant-sweep
#SBATCH --cpus-per-task=1
set -euo pipefail
bot=$1
out=$2
count=$3
shift 3
k=${SLURM_ARRAY_TASK_ID:?not a task of an array job}
# The task's own cores; ARGS may still say --jobs.
"$bot" --jobs "${SLURM_CPUS_PER_TASK:-1}" "$@" --shard "$k/$count" >"$out/shard-$k.jsonl.part"
mv "$out/shard-$k.jsonl.part" "$out/shard-$k.jsonl"
