#!/usr/bin/env bash
# The bash completion of planx, run by bash as the shell runs it: once with
# the words alone (COMP_WORDS, COMP_CWORD), once from the line as readline
# gives it (COMP_LINE, COMP_POINT), which splits words at '=' and ':'.
set -uo pipefail
export LC_ALL=C

fail() { echo "completion_test: $*" >&2; exit 1; }
[ $# -eq 1 ] || fail "usage: $0 COMPLETION_FILE"
completion=$(realpath "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/planx-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

cd "$work" || fail "no folder"
mkdir -p plans/old 'my plans'
touch DEMO.PRT house.prt Mixed.Prt notes.txt plans/JOB.PRT plans/ROAD.prt 'my plans/A.PRT'

source "$completion" || fail "bash cannot read $completion"
[[ $(complete -p planx) == "complete -F _planx planx" ]] || fail "complete -p planx: $(complete -p planx)"

failures=0
expect() {  # WHAT EXPECTED (the candidates, sorted, between brackets)
  local got=''
  ((${#COMPREPLY[@]} == 0)) || got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | sed 's/.*/[&]/' | tr -d '\n')
  if [[ $got != "$2" ]]; then
    echo "completion_test: $1: expected $2, got $got" >&2
    failures=$((failures + 1))
  fi
}
words() {  # EXPECTED WORD...: the last word is the one completed
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  unset COMP_LINE COMP_POINT
  COMPREPLY=()
  _planx
  expect "words '$*'" "$expected"
}
line() {  # EXPECTED LINE: the line up to the cursor
  local IFS=$' \t\n'
  COMP_LINE=$2
  COMP_POINT=${#2}
  read -r -a COMP_WORDS <<<"$2"
  COMP_CWORD=${#COMP_WORDS[@]}
  [[ $2 == *' ' ]] || COMP_CWORD=$((COMP_CWORD - 1))
  COMPREPLY=()
  _planx
  expect "line '$2'" "$1"
}

# Options.
words '[--version]' planx --ver
words '[--no-mouse]' planx --n
words '[--help][--html]' planx --h
words '[-V]' planx -V
words '[--][--ansi][--batch][--clock][--drive][--export][--help][--html][--keys][--mono][--no-mouse][--output][--png][--printer][--svg][--timeout][--version][--watch][-V][-h]' planx -
# Printer ports, the kinds of target, files after pdf:.
words '[0=][1=][2=]' planx --printer ''
words '[0=lp-letter:][0=lp:][0=none][0=pdf-letter:][0=pdf:][0=|]' planx --printer 0=
words '[2=pdf-letter:][2=pdf:]' planx --printer 2=p
words '[1=none]' planx --mono --printer 1=n
words '[1=pdf:notes.txt]' planx --printer 1=pdf:no
words '[--printer=0=lp-letter:][--printer=0=lp:]' planx --printer=0=l
# Drive letters and folders.
words '[C=]' planx --drive c
words '[C=plans/]' planx --drive C=pl
# Project names: the print files of the folder, without .PRT of any case,
# and the folders.
words '[DEMO][Mixed][house][my plans/][plans/]' planx ''
words '[plans/JOB][plans/ROAD][plans/old/]' planx --batch plans/
words '[my plans/A]' planx 'my plans/'
words '[DEMO]' planx --mono D
words '' planx --clock ''
words '' planx --keys ''
# From the line: readline replaces only what follows the last '=' or ':'.
line '[pdf-letter:][pdf:]' 'planx --printer=0=p'
line '[notes.txt]' 'planx --printer=1=pdf:no'
line '[lp-letter:][lp:]' 'planx --batch --printer 0=lp'
line '[0=][1=][2=]' 'planx --printer '
line '[DEMO]' 'planx --printer 0=none DE'
line '[plans/JOB]' 'planx --mono plans/J'

((failures == 0)) || fail "$failures cases failed"
echo "completion_test: ok"
