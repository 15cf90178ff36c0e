# Sourced by scripts/run-fuzzers and scripts/fuzz-grow: what a fuzz target
# starts from and the flags of its own. Needs $here (the repository) and
# $testdata (the shared test data, which may be absent).

# fuzz_read_options <target>: fills fuzz_flags with the target's libFuzzer
# flags (fuzz/seeds/<target>.options, one a line) and fuzz_max_len with its
# -max_len, 262144 where it has none (the longest outside sample taken).
fuzz_read_options() {
  local file="$here/fuzz/seeds/$1.options" flag
  fuzz_flags=()
  fuzz_max_len=262144
  [ -f "$file" ] || return 0
  while IFS= read -r flag; do
    case "$flag" in ''|'#'*) continue ;; -max_len=*) fuzz_max_len=${flag#-max_len=} ;; esac
    fuzz_flags+=("$flag")
  done < "$file"
}

# fuzz_copy_seeds <target> <folder>: the target's seeds into <folder>: the
# seed inputs kept beside the targets (fuzz/seeds/<target>/) and the outside
# samples named by its pattern list (fuzz/seeds/<target>.testdata, one glob a
# line, relative to the shared test data) no longer than its -max_len, as
# testdata-<n>. Call fuzz_read_options first.
fuzz_copy_seeds() {
  local name=$1 dest=$2 seeds="$here/fuzz/seeds/$1" pattern s n=0
  if [ -d "$seeds" ]; then cp "$seeds"/* "$dest"/; fi
  if [ -f "$seeds.testdata" ] && [ -d "$testdata" ]; then
    while IFS= read -r pattern; do
      [ -n "$pattern" ] || continue
      for s in "$testdata"/$pattern; do
        [ -f "$s" ] && [ "$(stat -c %s "$s")" -le "$fuzz_max_len" ] || continue
        n=$((n + 1)); cp "$s" "$dest/testdata-$n"
      done
    done < "$seeds.testdata"
  fi
}

# fuzz_copy_corpus <target> <folder>: the target's grown corpus
# (fuzz/corpus/<target>/, see scripts/fuzz-grow) into <folder>.
fuzz_copy_corpus() {
  local corpus="$here/fuzz/corpus/$1"
  if [ -d "$corpus" ]; then cp "$corpus"/* "$2"/ 2>/dev/null || true; fi
}
