# The sanitizer stages' common part, sourced by scripts/test.d/20-sanitizers and
# 25-platform-sanitizers, so that every sanitized run has the same options, suppressions and
# report check. Sets the options of every sanitizer runtime for this shell and what it starts (a
# process reads only its own runtime's): reports of every process go into one folder, whose
# files fail the run that wrote them.
#
#   sanitized <name> <command...>: runs the command; fails when it fails or anything reported.
sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
sanitizer_logs=$(mktemp -d)
trap 'rm -rf "$sanitizer_logs"' EXIT

# With GCC's combined ASan and UBSan runtime, UBSAN_OPTIONS' log_path wins, so both name one.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:log_path=$sanitizer_logs/asan"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$sanitizer_logs/asan"
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:log_path=$sanitizer_logs/tsan:suppressions=$sanitizers/tsan.supp"

sanitized() {
    local name=$1 status=0
    shift
    "$@" || status=$?
    if compgen -G "$sanitizer_logs/*" >/dev/null; then
        echo "$name reported:" >&2
        cat "$sanitizer_logs"/* >&2
        rm -f "$sanitizer_logs"/*
        status=1
    fi
    return "$status"
}
