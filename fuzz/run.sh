#!/bin/sh
# Runs the fuzz targets built in BUILD_DIR.
#   run.sh search SECONDS BUILD_DIR  each target side by side for SECONDS,
#                                    from the committed seeds and what earlier
#                                    searches kept in BUILD_DIR/corpus
#   run.sh replay BUILD_DIR          every committed seed once, no search
# Prints per target its executions and crashes; fails when any target crashed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
case "$mode" in
    search) seconds=$2; build=$3 ;;
    replay) build=$2 ;;
    *) echo "usage: $0 search SECONDS BUILD_DIR | replay BUILD_DIR" >&2; exit 2 ;;
esac
build=$(cd "$build" && pwd)
targets=$(cd "$here/corpus" && ls)
failed=0

if [ "$mode" = replay ]; then
    for target in $targets; do
        if "$build/fuzz_$target" "$here/corpus/$target"/* > "$build/replay-$target.log" 2>&1; then
            echo "fuzz_$target: $(ls "$here/corpus/$target" | wc -l) seeds replayed, 0 crashes"
        else
            echo "fuzz_$target: CRASH replaying the seeds, see $build/replay-$target.log"
            failed=1
        fi
    done
    exit $failed
fi

for target in $targets; do
    mkdir -p "$build/corpus/$target" "$build/crashes/$target"
    # Artifacts (crash-*, timeout-*, oom-*) land in the working folder.
    (cd "$build/crashes/$target" &&
        "$build/fuzz_$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
            "$build/corpus/$target" "$here/corpus/$target" > "$build/search-$target.log" 2>&1) &
done
wait || true
for target in $targets; do
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/search-$target.log")
    crashes=$(ls "$build/crashes/$target" | wc -l)
    echo "fuzz_$target: ${executions:-?} executions in ${seconds} s, $crashes crashes"
    if [ "$crashes" -gt 0 ] || [ -z "$executions" ]; then
        echo "  see $build/search-$target.log and $build/crashes/$target/"
        failed=1
    fi
done
exit $failed
