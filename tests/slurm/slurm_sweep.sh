#!/usr/bin/env bash
# A sweep through a real Slurm: starts munge, slurmctld and slurmd for a one-node cluster of
# this machine (its own scratch directory, key, socket and ports, listening on loopback only),
# runs a 4-shard sweep through dist/slurm/submit and checks that the merged lines and table are
# byte for byte those of the same sweep on one machine. Every daemon it started is stopped and
# its directory removed, pass or fail. Usage: slurm_sweep.sh BOT
set -euo pipefail
bot=$1
here=$(cd "$(dirname "$0")" && pwd)
submit=$here/../../dist/slurm/submit
sweep=(--levels 1,5 --runs 4 --seed 3)

for program in munged slurmctld slurmd sbatch squeue sinfo scancel; do
    command -v "$program" >/dev/null || { echo "missing $program: ./run test installs slurm-wlm and munge"; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fondant-slurm-$$-XXXXXX")
pids=()
stop() {
    local status=$?
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        # Each daemon gets ten seconds to go, then it is killed.
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        for log in "$scratch"/*.log; do
            [ -f "$log" ] && { echo "== $log"; tail -n 20 "$log"; }
        done
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap stop EXIT
trap 'exit 1' INT TERM

# Two ports that nothing listens on now; a clash with a run starting at the same moment shows
# as a daemon that does not come up, and the start is tried again with other ports.
free_port() {
    local port
    while :; do
        port=$(shuf -i 20000-59999 -n 1)
        ss -Htan "( sport = :$port )" | grep -q . || { echo "$port"; return; }
    done
}

# Waits until the command succeeds, at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

mkdir -p "$scratch/munge" "$scratch/state" "$scratch/spool" "$scratch/out"
chmod 755 "$scratch/munge"  # munged wants its socket's directory open to all; the key stays 0400
dd if=/dev/urandom of="$scratch/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$scratch/munge/munge.key"
socket=$scratch/munge/munge.socket
munged --foreground --force --socket="$socket" --key-file="$scratch/munge/munge.key" \
    --pid-file="$scratch/munge/munged.pid" --log-file="$scratch/munged.log" \
    --seed-file="$scratch/munge/munged.seed" >/dev/null 2>&1 &
pids+=($!)
wait_for 10 test -S "$socket" || { echo "munged did not start"; exit 1; }

node=$(hostname -s)
cpus=$(nproc)
[ "$cpus" -gt 4 ] && cpus=4
export SLURM_CONF=$scratch/slurm.conf
started=
for attempt in 1 2 3; do
    ctld_port=$(free_port)
    slurmd_port=$(free_port)
    cat >"$SLURM_CONF" <<CONF
ClusterName=fondant-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=sched_min_interval=100000
ReturnToService=2
SlurmdTimeout=30
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=sweep Nodes=$node Default=YES MaxTime=60 State=UP
CONF
    slurmctld -D -i -f "$SLURM_CONF" >/dev/null 2>&1 &  # it logs to its file
    ctld=$!
    slurmd -D -f "$SLURM_CONF" >/dev/null 2>&1 &
    slurmd=$!
    pids+=("$ctld" "$slurmd")
    if wait_for 30 bash -c '[ "$(sinfo -h -n "$0" -o %t)" = idle ]' "$node"; then
        started=yes
        break
    fi
    echo "attempt $attempt: the cluster did not come up; trying other ports"
    kill "$ctld" "$slurmd" 2>/dev/null || true
    wait "$ctld" "$slurmd" 2>/dev/null || true
done
[ -n "$started" ] || { echo "slurmctld and slurmd did not come up"; exit 1; }

# Loopback only: neither daemon may listen on any other address.
listening=$(ss -Hltn "( sport = :$ctld_port or sport = :$slurmd_port )" | awk '{print $4}')
echo "listening: $(echo $listening)"
if grep -v '^127\.0\.0\.1:' <<<"$listening" | grep -q .; then
    echo "a daemon listens beyond loopback"
    exit 1
fi

"$bot" "${sweep[@]}" --jobs 2 --table "$scratch/whole.md" >"$scratch/whole.jsonl"
"$submit" --bot "$bot" --shards 4 --out "$scratch/out" --timeout 300 -- "${sweep[@]}" >"$scratch/cluster.jsonl"
cmp "$scratch/whole.jsonl" "$scratch/out/sweep.jsonl"
cmp "$scratch/whole.jsonl" "$scratch/cluster.jsonl"
cmp "$scratch/whole.md" "$scratch/out/table.md"
for k in 1 2 3 4; do
    grep -q "\"shard\":\[$k,4," "$scratch/out/shard-$k.jsonl" || { echo "shard $k did not play its share"; exit 1; }
done
echo "4 shards through Slurm merged to the one-machine sweep, byte for byte"

# A sweep whose shards all fail ends at once with an error and no merged lines; the merge
# job is cancelled rather than left waiting.
if "$submit" --bot "$bot" --shards 2 --out "$scratch/bad" --timeout 120 -- --runs 0 \
    >"$scratch/bad.out" 2>"$scratch/bad.err"; then
    echo "a failed sweep was reported as merged"
    exit 1
fi
grep -q "shard 1/2 failed" "$scratch/bad.err" || { cat "$scratch/bad.err"; exit 1; }
[ ! -s "$scratch/bad.out" ] && [ ! -e "$scratch/bad/sweep.jsonl" ] || { echo "a failed sweep printed lines"; exit 1; }
[ -z "$(squeue -h -o %i)" ] || { echo "jobs left in the queue"; squeue; exit 1; }
echo "a failed sweep fails, and leaves no job behind"
