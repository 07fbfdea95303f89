#!/usr/bin/env bash
# The whole check, as CI runs it (.ci/run). Exits non-zero on any failure.
#
#   1. format       every tracked .h/.cpp file against .clang-format
#   2. build-test/  the test suite under AddressSanitizer and
#                   UndefinedBehaviorSanitizer (gcc, Debug), run with CTest
#   3. build-tsan/  the threaded tests under ThreadSanitizer
#   4. build-fuzz/  every libFuzzer target (clang), each run on its seeds for
#                   VANDREL_FUZZ_SECONDS (30) seconds, as many at once as
#                   the memory holds (VANDREL_FUZZ_JOBS)
#   5. build-bench/ the benchmarks and the test programs (Release, the tests
#                   at -O2), built but not run: the optimiser's warnings
#
# Every build treats compiler warnings as errors (VANDREL_WERROR).
#
# The builds run one after another at full width (VANDREL_JOBS, default all
# cores, through ccache); the tests and fuzz runs of each build run in the
# background while the next one builds. Their logs are in build-logs/.
#
# Threaded tests: a test that starts threads has "Thread" or "Concurrent" in
# its suite or test name (TEST(GFooTest, ClonesDropOnOtherThreads), or a
# suite GFooThreadTest); the gtest filter below picks them, and only the test
# programs that hold such a test are built for ThreadSanitizer.
#
# Fuzz targets: every fuzz/<Name>.cpp is a libFuzzer
# target <Name> (declared in fuzz/CMakeLists.txt) whose seeds are the files of
# fuzz/corpus/<Name>/; new inputs go to a scratch corpus in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${VANDREL_JOBS:-$(nproc)}
fuzz_seconds=${VANDREL_FUZZ_SECONDS:-30}
# The targets run beside the benchmark build and the tests, several to a
# core, so one input may take three times as long as alone; a longer run of
# one target uses -timeout=10.
fuzz_timeout=${VANDREL_FUZZ_TIMEOUT:-30}
# How many targets run at once: each may grow to its 2 GiB limit, so the
# machine's available memory decides, with 2.5 GiB a target (beside the tests
# and the benchmark build), and never more than the cores.
fuzz_memory_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
fuzz_jobs=${VANDREL_FUZZ_JOBS:-$(( fuzz_memory_kib / (2560 * 1024) ))}
[ "$fuzz_jobs" -gt "$jobs" ] && fuzz_jobs=$jobs
[ "$fuzz_jobs" -lt 1 ] && fuzz_jobs=1
threaded_filter='*Thread*:*Concurrent*'
logs=build-logs
export CCACHE_BASEDIR="$PWD"
# Four builds of the whole tree stay in the cache side by side.
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
# The sanitizer and fuzz builds: line tables are enough for every report and
# halve the compile time of full debug information; the test sources, at -O0,
# compile three times faster than at -O1 and run a tenth slower. The debug
# information names its folders from this one (./build-test), as reports and
# debuggers started here read them; with that, ccache leaves the folder out
# of what it hashes, and clones at other paths share its results.
debug_flags="-O1 -g1 -fdebug-prefix-map=$PWD=."
test_flags="-O0"
mkdir -p "$logs"

pids=()
names=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# The GoogleTest cases that failed, and the case that was running when a
# program ended without its summary (a sanitizer's abort), from a log of
# GoogleTest output.
failed_cases() {
    awk '/^\[ RUN      \]/ { running = $4 }
        /^\[       OK \]|^\[  FAILED  \]/ { running = "" }
        /^\[  FAILED  \] [^ ]+\./ { name = $4; sub(/,$/, "", name); failed[name] = 1 }
        /^[0-9]+\/[0-9]+ Test +#/ { if (running != "") failed[running " (did not finish)"] = 1; running = "" }
        END { if (running != "") failed[running " (did not finish)"] = 1; for (name in failed) print "  " name }' "$1" | sort
}

# background <name> <command...>: runs the command with its output in the log.
background() {
    local name=$1
    shift
    "$@" >"$logs/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
}

stage() { echo "== $(date -u +%T) $*"; }

# The test programs (CMake targets) whose sources hold a threaded test. A
# program's folder is at most two deep (tests/core/runtime); the sub-folders
# below it belong to its program.
threaded_programs() {
    grep -rlE --include='*.cpp' \
        '^TEST(_F|_P)?\( *[A-Za-z0-9_]*(Thread|Concurrent)|^TEST(_F|_P)?\( *[A-Za-z0-9_]+, *[A-Za-z0-9_]*(Thread|Concurrent)' \
        tests | xargs -r -n1 dirname | sed 's|^tests/||; s|^\([^/]*/[^/]*\)/.*|\1|' | sort -u |
        sed 's|^|test_|; s|/|_|g'
}

run_threaded() {
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
    for program in "$@"; do
        echo "-- $program"
        "build-tsan/tests/$program" --gtest_filter="$threaded_filter" --gtest_brief=1
    done
}

fuzz_targets() { for f in fuzz/*.cpp; do basename "$f" .cpp; done; }

# Runs one target on its seeds; its log and its outcome (ok, or its exit
# status) go to the logs.
run_once() {
    local target=$1 status=0
    rm -rf "build-fuzz/scratch/$target"
    mkdir -p "build-fuzz/scratch/$target"
    # fontconfig's blocks of the configuration the installed-font index
    # keeps are no leak (tests/lsan.supp).
    LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
        "build-fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout="$fuzz_timeout" \
        -print_final_stats=1 "build-fuzz/scratch/$target" "fuzz/corpus/$target" \
        >"$logs/fuzz-$target.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then echo ok; else echo "$status"; fi >"$logs/fuzz-$target.outcome"
}

# A fault the target found is reported in its log by libFuzzer or a
# sanitizer; a target ended by a signal without such a report was stopped
# from outside (the kernel's out-of-memory killer on a crowded machine) and
# runs once more, with the first log kept beside the second.
run_fuzzer() {
    local target=$1 outcome
    rm -f "$logs/fuzz-$target.stopped.log"
    run_once "$target"
    outcome=$(cat "$logs/fuzz-$target.outcome")
    if [ "$outcome" != ok ] && [ "$outcome" -gt 128 ] &&
        ! grep -qE '^==[0-9]+==|^SUMMARY: |libFuzzer: |^MS: ' "$logs/fuzz-$target.log"; then
        mv "$logs/fuzz-$target.log" "$logs/fuzz-$target.stopped.log"
        run_once "$target"
        echo "stopped from outside by signal $((outcome - 128)), run again" >>"$logs/fuzz-$target.log"
    fi
}

# Runs the targets, fuzz_jobs at a time; fails when one finds a fault or has
# no seeds. The failures come last, each with the end of its log.
run_fuzzers() {
    local target failed=0 running=0
    local -a started=() faulty=()
    for target in "$@"; do
        if [ ! -d "fuzz/corpus/$target" ]; then
            echo "$target: no seed folder fuzz/corpus/$target"
            failed=1
            continue
        fi
        rm -f "$logs/fuzz-$target.outcome"
        run_fuzzer "$target" &
        started+=("$target")
        running=$((running + 1))
        if [ "$running" -ge "$fuzz_jobs" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait || true
    for target in "${started[@]}"; do
        if [ "$(cat "$logs/fuzz-$target.outcome" 2>/dev/null)" = ok ]; then
            echo "$target: $(grep -h 'stat::number_of_executed_units' "$logs/fuzz-$target.log" | awk '{print $2}') runs, no fault$(
                [ -f "$logs/fuzz-$target.stopped.log" ] && echo " (run again: the first run was stopped from outside)")"
        else
            faulty+=("$target")
        fi
    done
    for target in "${faulty[@]}"; do
        echo "$target: FAILED (exit $(cat "$logs/fuzz-$target.outcome" 2>/dev/null))"
        grep -hE '^==[0-9]+==ERROR|^SUMMARY: |libFuzzer: |Test unit written' "$logs/fuzz-$target.log" | head -n 8
        tail -n 30 "$logs/fuzz-$target.log"
        failed=1
    done
    return "$failed"
}

stage "format"
git ls-files -z '*.h' '*.cpp' | xargs -0 -r -n 25 -P "$jobs" clang-format --dry-run -Werror

stage "build-test: AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANDREL_SANITIZE=ON -DVANDREL_TESTS=ON -DVANDREL_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" -DVANDREL_TEST_CXX_FLAGS="$test_flags" >/dev/null
cmake --build build-test -j "$jobs"
# CTest runs each test program whole (a few in shards; tests/CMakeLists.txt),
# so a failing program's output is long: its middle goes, the cases that
# failed stay in the summary at its end. The time bound only catches a hang:
# no loaded machine takes 45 minutes for a program.
background tests ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 2700 \
    --test-output-size-failed 1000000 --test-output-truncation middle

stage "build-tsan: ThreadSanitizer"
mapfile -t programs < <(threaded_programs)
tsan="-fsanitize=thread"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANDREL_TESTS=ON -DVANDREL_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" -DVANDREL_TEST_CXX_FLAGS="$test_flags" \
    -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" -DCMAKE_EXE_LINKER_FLAGS="$tsan" \
    -DCMAKE_SHARED_LINKER_FLAGS="$tsan" >/dev/null
cmake --build build-tsan -j "$jobs" --target "${programs[@]}"
background threaded run_threaded "${programs[@]}"

stage "build-fuzz: libFuzzer targets"
mapfile -t targets < <(fuzz_targets)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVANDREL_FUZZ=ON -DVANDREL_TESTS=OFF -DVANDREL_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$debug_flags" -DCMAKE_C_FLAGS="$debug_flags" >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
background fuzz run_fuzzers "${targets[@]}"

# The test sources are built once more at -O2, whose inlining brings out
# warnings that -O0 never gives, beside the library at its release level;
# without the precompiled header (when each program built its own, 90 MB
# each at -O2, that made the build 20 s longer and 2.5 GB smaller).
stage "build-bench: benchmarks and the tests at -O2 (Release)"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANDREL_BENCH=ON -DVANDREL_TESTS=ON \
    -DVANDREL_WERROR=ON -DVANDREL_TEST_CXX_FLAGS="-O2" -DVANDREL_TEST_PCH=OFF >/dev/null
cmake --build build-bench -j "$jobs"

stage "waiting for the runs"
failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "ok: ${names[$i]}"
        tail -n 4 "$logs/${names[$i]}.log"
    else
        echo "FAILED: ${names[$i]} (the whole log is $logs/${names[$i]}.log)"
        tail -n 80 "$logs/${names[$i]}.log"
        if [ "${names[$i]}" != fuzz ]; then
            echo "failed cases:"
            failed_cases "$logs/${names[$i]}.log"
        fi
        failed=1
    fi
done
pids=()
stage "done"
exit "$failed"
