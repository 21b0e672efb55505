# The functions of .ci/run, which sources this file after `set -euo pipefail`. Each command in
# them stands alone: bash's set -e ignores a failure anywhere in an && list but its end, and in a
# function called from one, so no function here is called as part of one, and none chains.

# Every package is named: nothing may arrive only as another package's recommendation.
apt_index_fresh=false
install_missing() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if ! $apt_index_fresh; then
        apt-get update
        apt_index_fresh=true
    fi
    apt-get install -y --no-install-recommends "${missing[@]}"
}

step() { printf '\n== %s\n' "$*"; }

# Fails unless CMake's cache in a build tree holds the variable at the value.
cache_says() {
    local tree=$1 variable=$2 value=$3
    if ! grep -qx "$variable:BOOL=$value" "$tree/CMakeCache.txt"; then
        echo "$tree was configured without $variable=$value" >&2
        exit 1
    fi
}

# After a configuration's tests: its switches were in force (warnings as errors, the
# maintainers' checks), and the tests that do not apply to it, as its configure declared them.
after_tests() {
    cache_says "$1" PERSON_WARNINGS_AS_ERRORS ON
    cache_says "$1" PERSON_DEVELOPER_MODE ON
    echo "-- tests that do not apply to $1:"
    sed 's/^/   /' "$1/tests_not_applicable.txt"
}

run_preset() {
    cmake --preset "$1"
    cmake --build --preset "$1"
    ctest --preset "$1"
    after_tests "build-$1"
}

# A build in a fresh tree of its own, with the given configure options.
run_tree() {
    local tree=$1
    shift
    rm -rf "$tree"
    cmake -S . -B "$tree" "$@"
    cmake --build "$tree"
    ctest --test-dir "$tree" --output-on-failure --no-tests=error
    after_tests "$tree"
}

# Runs a command with a home of its own, which it (wine) must leave as empty as it found it.
expect_empty_home_after() {
    local home
    home=$(mktemp -d)
    HOME=$home "$@"
    if [ -n "$(ls -A "$home")" ]; then
        echo "wine wrote outside the build tree:" >&2
        find "$home" >&2
        exit 1
    fi
    rm -rf "$home"
}

# Whether a log says the text; CMake wraps its messages, so the lines are joined first.
log_says() { tr -s ' \n' '  ' <"$1" | grep -qF -- "$2"; }

# Fails, showing the log, unless it says the text.
expect_log_says() {
    if ! log_says "$1" "$2"; then
        cat "$1" >&2
        echo "the log above does not say: $2" >&2
        exit 1
    fi
}

# The tracked files, copied into a folder, with axe-core as step 4 installed it (for the page
# tests of the copy).
copy_tracked_files() {
    git -c safe.directory="$PWD" ls-files -z | xargs -0 cp --parents -t "$1"
    if [ -d tests/pages/node_modules ]; then
        cp -a tests/pages/node_modules "$1/tests/pages/"
    fi
}
