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

# Each step's wall time (by the clock: a step may use bash's SECONDS for its own), printed as it
# ends, and as a table of every step when the run ends
# (step_table, which .ci/run calls on exit, failed or not).
step_names=()
step_seconds=()
step_started=
run_started=$(date +%s)
step_done() {
    if [ -n "$step_started" ]; then
        step_seconds+=($(($(date +%s) - step_started)))
        printf -- '-- step %s took %s\n' "${step_names[-1]%%.*}" "$(minutes "${step_seconds[-1]}")"
    fi
    step_started=
}
step() {
    step_done
    printf '\n== %s\n' "$*"
    step_names+=("$*")
    step_started=$(date +%s)
}
minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
step_table() {
    local status=$? number name
    step_done
    printf '\n== steps and their wall times (%s cores)\n' "$(nproc)"
    for number in "${!step_names[@]}"; do
        name=${step_names[number]}
        if ((number < ${#step_seconds[@]})); then
            printf '%7s  %s\n' "$(minutes "${step_seconds[number]}")" "${name:0:90}"
        fi
    done
    printf '%7s  the whole run%s\n' "$(minutes $(($(date +%s) - run_started)))" \
        "$( ((status == 0)) || echo ", which failed in its last step")"
}

# Fails unless CMake's cache in a build tree holds the variable at the value.
cache_says() {
    local tree=$1 variable=$2 value=$3
    if ! grep -qx "$variable:BOOL=$value" "$tree/CMakeCache.txt"; then
        echo "$tree was configured without $variable=$value" >&2
        exit 1
    fi
}

# The tree's tests are the ones its list names (.ci/expected_tests/NAME.txt), by name and whole:
# none more, and none fewer but those that its configure declares not applicable, each with its
# reason, by its exact name. Any further arguments go to ctest (-C Debug). A list is made anew
# with: ctest --test-dir TREE -N | sed -n 's/^ *Test *#[0-9]*: //p' | LC_ALL=C sort
tests_as_listed() {
    local tree=$1 expected=.ci/expected_tests/$2.txt test wrong=0
    shift 2
    if [ ! -f "$expected" ]; then
        echo "there is no list of the tests of $tree: $expected" >&2
        exit 1
    fi
    ctest --test-dir "$tree" "$@" -N >"$tree/tests_listed.log"
    sed -n 's/^ *Test *#[0-9]*: //p' "$tree/tests_listed.log" | LC_ALL=C sort >"$tree/tests_listed.txt"
    while read -r test; do
        echo "$tree has the test $test, which $expected does not list" >&2
        wrong=1
    done < <(LC_ALL=C comm -13 "$expected" "$tree/tests_listed.txt")
    while read -r test; do
        if ! awk -v name="$test: " 'index($0, name) == 1 { found = 1 } END { exit !found }' \
            "$tree/tests_not_applicable.txt"; then
            echo "$tree lacks the test $test, which $expected lists, and does not say why" >&2
            wrong=1
        fi
    done < <(LC_ALL=C comm -23 "$expected" "$tree/tests_listed.txt")
    if ((wrong)); then
        exit 1
    fi
}

# After a configuration's tests: its switches were in force (warnings as errors, the
# maintainers' checks, the documents' checks in the dev tree only), its tests were the listed
# ones, and the tests that do not apply to it, as its configure declared them.
after_tests() {
    local tree=$1 documents=OFF
    shift
    cache_says "$tree" PERSON_WARNINGS_AS_ERRORS ON
    cache_says "$tree" PERSON_DEVELOPER_MODE ON
    if [ "$(basename "$tree")" = build-dev ]; then
        documents=ON
    fi
    cache_says "$tree" PERSON_DOCUMENT_CHECKS "$documents"
    tests_as_listed "$tree" "$(basename "$tree")" "$@"
    echo "-- tests that do not apply to $tree:"
    sed 's/^/   /' "$tree/tests_not_applicable.txt"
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
