#!/usr/bin/env bash
# Runs the benchmarks side by side and prints the ratios they are judged by. Builds first.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QUORVANE_BUILD_DIR:-$ROOT/build}
export QUORVANE_BUILD_DIR=$BUILD
"$ROOT/scripts/build.sh" >/dev/null

WORK=$(mktemp -d /tmp/quorvane-bench.XXXXXX)
chmod 755 "$WORK"
cleanup() {
    "$ROOT/scripts/test-cups.sh" stop "$WORK/cups"
    "$ROOT/scripts/test-postgres.sh" stop "$WORK/pg"
    rm -rf "$WORK"
}
trap cleanup EXIT
SOCKET=$("$ROOT/scripts/test-postgres.sh" start "$WORK/pg")
psql -h "$SOCKET" -d postgres -qc "CREATE DATABASE quorvane_bench" >/dev/null
export QUORVANE_BENCH_PG="host=$SOCKET dbname=quorvane_bench"
# A private CUPS scheduler (as the tests use) with a raw queue that discards what it is sent:
# the print run's submissions are measured, not a printer's filters.
CUPS_SERVER=$("$ROOT/scripts/test-cups.sh" start "$WORK/cups")
export CUPS_SERVER QUORVANE_BENCH_CUPS_QUEUE=qv-discard
# lpadmin warns that raw queues are deprecated.
PATH=$PATH:/usr/sbin lpadmin -p qv-discard -E -v file:///dev/null -m raw 2>/dev/null

echo "== machine"
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(free -h | awk '/Mem:/{print $2}') memory"

echo "== one LookupText against a bare SELECT 1 (same driver, same connection)"
"$BUILD/bench/bench_lookup" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$WORK/lookup.json" 2>/dev/null
python3 - "$WORK/lookup.json" <<'PY'
import json, sys
rows = {b["run_name"]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
for backend in ("sqlite", "postgres"):
    lookup, bare = rows.get(f"{backend}/LookupText"), rows.get(f"{backend}/bare_SELECT_1")
    same = rows.get(f"{backend}/bare_lookup")
    if lookup and bare and same:
        print(f"{backend:9s} LookupText {lookup/1000:7.2f} µs | bare SELECT 1 {bare/1000:7.2f} µs, ratio {lookup/bare:.2f}"
              f" | same statement bare {same/1000:7.2f} µs, ratio {lookup/same:.2f}")
PY

echo "== opening the issuer screen on 10,000 issuers, against the bare queries it stands on"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_issuer_open"

echo "== process start to login screen shown, against an empty Qt Widgets window"
export XDG_CONFIG_HOME=$WORK/config XDG_CONFIG_DIRS=$WORK/xdg XDG_DATA_HOME=$WORK/data
export XDG_RUNTIME_DIR=$WORK/runtime QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The program starts on the embedded database; without one it stops at a message.
mkdir -p "$XDG_DATA_HOME/Zanthel/Quorvane"
"$BUILD/tools/quorvane-db" init --sqlite "$XDG_DATA_HOME/Zanthel/Quorvane/quorvane.db" >/dev/null
python3 - "$BUILD/bench/bench_start_login" "$BUILD/bench/bench_start_empty" <<'PY'
import statistics, subprocess, sys, time
def run(cmd):
    start = time.perf_counter()
    # A start-up that stops at a dialog never ends by itself: a timeout fails the run instead.
    subprocess.run([cmd], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    return time.perf_counter() - start
login, empty = [], []
for _ in range(3):
    run(sys.argv[1]); run(sys.argv[2])
for _ in range(20):   # interleaved so that both see the same machine
    login.append(run(sys.argv[1])); empty.append(run(sys.argv[2]))
l, e = statistics.median(login), statistics.median(empty)
print(f"login screen {l*1000:7.1f} ms   empty window {e*1000:7.1f} ms   ratio {l/e:.2f}  (medians of 20, {sys.argv[0] and 'offscreen'})")
PY

echo "== report grid of 100,000 rows: a caption click's sort against a bare std::sort of the same texts"
"$BUILD/bench/bench_grid_sort"

echo "== report grid memory: 1,000,000 voucher rows held as typed columns against a text per cell"
"$BUILD/bench/bench_grid_memory"

echo "== voucher documents: a print template against libzip alone, a voucher's PDF page against an empty one"
"$BUILD/bench/bench_voucher_documents" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$WORK/voucher.json" 2>/dev/null
python3 - "$WORK/voucher.json" <<'PY'
import json, sys
rows = {b["run_name"]: (b["real_time"], b["cpu_time"]) for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
def line(label, name, base_label, base):
    (real, cpu), (base_real, base_cpu) = rows[name], rows[base]
    print(f"{label:22s} {real/1e6:6.2f} ms (cpu {cpu/1e6:5.2f}) | {base_label:22s} {base_real/1e6:6.2f} ms"
          f" (cpu {base_cpu/1e6:5.2f}) | ratio {real/base_real:.2f} (cpu {cpu/base_cpu:.2f})")
line("template generated", "template/generate", "libzip, same entries", "template/libzip_same_entries")
line("voucher to PDF page", "voucher/render_pdf", "empty PDF page", "voucher/empty_pdf_page")
real, cpu = rows["voucher/read_template"]
print(f"{'template read':22s} {real/1e6:6.2f} ms (cpu {cpu/1e6:5.2f})  (once per print run)")
print("medians of 5")
PY

echo "== print run: cost per voucher of 1,000 vouchers, whole runs and their pieces"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_print_run"

echo "== spreadsheet export of 100,000 rows, against libxlsxwriter alone writing the same cells"
"$BUILD/bench/bench_excel_export"

echo "== voucher report over 1,000,000 printed vouchers: query, first screen, caption clicks, memory"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_ticket_report" sqlite
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_ticket_report" postgres
