#!/bin/sh
# Checks the folder table of docs/ARCHITECTURE.md ("Folders and what each may include"): every
# quoted include of a folder's C and C++ files must start with one of the prefixes the folder
# is allowed. Angle-bracket includes (system and library headers) are not checked.
# Usage: check-includes.sh SOURCE_ROOT. Prints each offending line; exit status 1 if any.
set -eu
root=${1:?usage: check-includes.sh SOURCE_ROOT}
cd "$root"
failed=0

# folder, then the include prefixes it may use besides its own.
check() {
  folder=$1
  shift
  [ -d "$folder" ] || return 0
  pattern="^$folder/"
  for allowed in "$@"; do pattern="$pattern|^$allowed"; done
  offenders=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" \
      --include='*.h' --include='*.c' --include='*.cpp' --include='*.hpp' |
    awk -F'"' -v allowed="$pattern" '$2 !~ allowed' || true)
  if [ -n "$offenders" ]; then
    printf '%s\n' "$offenders"
    failed=1
  fi
}

check platform
check loader platform/ sharedthing/SharedBlockLayout.h
check player platform/
check emulator/chips
check emulator/drive emulator/chips/ platform/
check emulator/host emulator/chips/ platform/ sharedthing/SharedBlockLayout.h
check emulator/c64emu emulator/chips/ emulator/drive/ emulator/host/ platform/ loader/
check scene
check recorder platform/
check director platform/ loader/ player/ scene/ recorder/ emulator/c64emu/Lockstep.h application/
check application platform/
check main application/ director/ platform/
check tests/support platform/
for folder in bench/*; do check "$folder" platform/ sharedthing/ loader/ player/ emulator/ scene/ recorder/ director/ tests/support/; done

if [ "$failed" -ne 0 ]; then
  echo "includes above break the folder table in docs/ARCHITECTURE.md" >&2
fi
exit "$failed"
