#!/usr/bin/env bash
# Two checks, each in a fresh Debian 12 made by debootstrap, with a normal user:
#   deb        the .deb built in BUILD installs with apt, holds stripped programs, and tradex,
#              the program it makes and roteiral run from a folder of the user's;
#   first-run  with only git, make and sudo added, a user with sudo rights clones this
#              repository's HEAD and runs `make run` with an empty answer: it reaches tradex's
#              title, and the packages it installed, their size and the time are printed; then
#              `make package` builds the .deb there.
# Usage: fresh-debian.sh [BUILD] [CHECK...]   (both checks by default)
# Needs root and the Debian mirror, and takes minutes, so it is `make package-test`, not part
# of `make test`. KEEP=1 keeps the systems in PACKAGE_TEST_DIR (a new folder by default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build-run}" && pwd)
shift $(( $# > 0 ? 1 : 0 ))
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(deb first-run)
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
work=${PACKAGE_TEST_DIR:-$(mktemp -d /var/tmp/roteiral-deb-XXXXXX)}
mkdir -p "$work"
cleanup() {
  for r in "$work"/*/; do umount "$r/dev/pts" "$r/proc" 2>/dev/null || true; done
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# One debootstrap for both checks; each works in a copy of it.
fresh_system() {  # NAME
  if [ ! -d "$work/base" ]; then
    debootstrap --variant=minbase bookworm "$work/base.new" "$mirror" >"$work/debootstrap.log" 2>&1 ||
      { tail -20 "$work/debootstrap.log"; exit 1; }
    mv "$work/base.new" "$work/base"
  fi
  rm -rf "${work:?}/$1"
  cp -a "$work/base" "$work/$1"
  cp /etc/resolv.conf "$work/$1/etc/resolv.conf"
  mount -t proc proc "$work/$1/proc"
  mkdir -p "$work/$1/dev/pts"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$work/$1/dev/pts"
}

# No symbol table and no debug sections in any ELF file under a folder.
check_stripped() {  # DIR
  local f bad=0
  while IFS= read -r -d '' f; do
    [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    if readelf -S --wide "$f" | grep -qE ' \.(symtab|debug_[a-z]+) '; then echo "not stripped: ${f#"$1"}"; bad=1; fi
  done < <(find "$1" -type f -print0)
  return $bad
}

check_deb() {
  (cd "$build" && cpack -G DEB >/dev/null)
  local deb
  deb=$(ls -t "$build"/roteiral_*.deb | head -1)
  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
  dpkg-deb -f "$deb" Depends
  rm -rf "$work/unpacked" && dpkg-deb -x "$deb" "$work/unpacked"
  check_stripped "$work/unpacked"
  fresh_system deb
  cp "$deb" "$work/deb/tmp/"
  chroot "$work/deb" /bin/bash -euc "
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/tmp/apt.log 2>&1 || { tail -30 /tmp/apt.log; exit 1; }
    useradd -m leitora
    su leitora -c '
      set -e
      cd ~ && mkdir -p meus && cd meus
      printf \"escreve \\\"Olá, ação!\\\"\\r\\n\" >ola.cmd
      printf \"ola.cmd\\n\\n\" | ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN=\$HOME/t.screen tradex >/dev/null
      grep -qxF \"Arquivos compilados: 1.\" \$HOME/t.screen
      ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN=\$HOME/e.screen ./ola.exe </dev/null >/dev/null
      grep -qxF \"Olá, ação!\" \$HOME/e.screen
      ROTEIRAL_CONSOLE=headless ROTEIRAL_AUDIO=null ROTEIRAL_SCREEN=\$HOME/r.screen roteiral ola.cmd </dev/null >/dev/null
      grep -qxF \"Olá, ação!\" \$HOME/r.screen
      [ -f \$HOME/.config/roteiral/ZUNAPE.INI ]
    '
  "
  echo "deb: installed and ran in a fresh Debian 12"
}

check_first_run() {
  local sha
  sha=$(git -C "$src" rev-parse HEAD)
  [ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] ||
    echo "note: uncommitted changes are not part of this check (it clones HEAD, $sha)"
  fresh_system first
  git -C "$src" bundle create "$work/first/tmp/roteiral.bundle" HEAD 2>/dev/null
  chroot "$work/first" /bin/bash -euc "
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends git make sudo ca-certificates >/tmp/apt.log 2>&1 || { tail -30 /tmp/apt.log; exit 1; }
    echo \"127.0.1.1 \$(uname -n)\" >>/etc/hosts
    useradd -m -s /bin/bash leitora
    echo 'leitora ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/leitora
    chmod 0440 /etc/sudoers.d/leitora
  "
  chroot "$work/first" su - leitora -c "git -c advice.detachedHead=false clone -q /tmp/roteiral.bundle roteiral && git -C roteiral checkout -q $sha"
  count() { chroot "$work/first" dpkg-query -W -f='${Status}\n' | grep -c ' installed$'; }
  kib() { chroot "$work/first" dpkg-query -W -f='${Status} ${Installed-Size}\n' | awk '/ installed /{s+=$NF} END{print s}'; }
  local packages0 kib0 mb0 load0 load1 start end
  packages0=$(count) kib0=$(kib) mb0=$(du -sm "$work/first/var/cache/apt/archives" | cut -f1)
  load0=$(cut -d' ' -f1-3 /proc/loadavg)
  start=$(date +%s)
  # A user in a terminal would answer the question with Enter; the pipe makes it headless.
  chroot "$work/first" su - leitora -c "cd roteiral && TIMEFORMAT='make run: %R s, %U s user, %S s system (with apt)' && time (printf '\n' | make run >/tmp/run.out 2>/tmp/run.err)" ||
    { tail -30 "$work/first/tmp/run.err"; exit 1; }
  end=$(date +%s) load1=$(cut -d' ' -f1-3 /proc/loadavg)
  grep -qF 'Conversor de scripts em cmd para arquivos .exe' "$work/first/tmp/run.out" ||
    { echo "no title from make run:"; tail -20 "$work/first/tmp/run.out" "$work/first/tmp/run.err"; exit 1; }
  echo "first-run: make run reached the title in $((end - start)) s (load average $load0 before, $load1 after)"
  echo "first-run: it installed $(( $(count) - packages0 )) packages, $(( ($(kib) - kib0) / 1024 )) MB installed, $(( $(du -sm "$work/first/var/cache/apt/archives" | cut -f1) - mb0 )) MB downloaded"
  chroot "$work/first" su - leitora -c "cd roteiral && make package >/tmp/package.out 2>&1" ||
    { tail -30 "$work/first/tmp/package.out"; exit 1; }
  ls "$work/first/home/leitora/roteiral/build-run/"roteiral_*.deb >/dev/null
  echo "first-run: make package built $(basename "$work/first/home/leitora/roteiral/build-run/"roteiral_*.deb)"
}

for c in "${checks[@]}"; do
  case $c in
    deb) check_deb ;;
    first-run) check_first_run ;;
    *) echo "unknown check: $c (deb, first-run)"; exit 2 ;;
  esac
done
