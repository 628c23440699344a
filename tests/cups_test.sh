#!/usr/bin/env bash
# Prints through a real CUPS spooler: a private cupsd with its own
# configuration, spool and a unix socket in a temporary directory, one queue
# whose device is a file. planx prints the summary chart (F4, then F2 and the
# print continuation) to printer port 0 = lp:QUEUE: the queue must deliver a
# PDF whose text (pdftotext) is the text of the rows that the same run
# writes to a plain file as printer bytes.
#
# usage: cups_test.sh PATH/TO/planx
set -euo pipefail

fail() {
  echo "cups_test: FAIL: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 PATH/TO/planx"
planx=$(realpath "$1")
[ -x "$planx" ] || fail "$1 is not an executable"

PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lpstat lp; do
  command -v "$tool" >/dev/null ||
    fail "$tool not found: install the Debian packages cups, cups-client and cups-bsd"
done
command -v pdftotext >/dev/null || fail "pdftotext not found: install the Debian package poppler-utils"
[ -x /usr/lib/cups/filter/gziptoany ] ||
  fail "the CUPS filter gziptoany is missing: install the Debian package cups"

work=$(mktemp -d "${TMPDIR:-/tmp}/planx-cups.XXXXXX")
cupsd_pid=""
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

socket=$work/cups.sock
[ ${#socket} -lt 100 ] || fail "socket path $socket is too long for a unix socket; set TMPDIR shorter"

# The filters run as the spooler's own user, which must reach the spool
# directory below this one.
chmod 755 "$work"
mkdir -p "$work"/{conf,spool/tmp,log,state,cache}

cat >"$work/conf/cupsd.conf" <<EOF
Listen $socket
Browsing Off
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
LogLevel info
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF

{
  echo "ServerRoot $work/conf"
  echo "RequestRoot $work/spool"
  echo "TempDir $work/spool/tmp"
  echo "CacheDir $work/cache"
  echo "StateDir $work/state"
  echo "AccessLog $work/log/access_log"
  echo "ErrorLog $work/log/error_log"
  echo "PageLog $work/log/page_log"
  echo "Printcap $work/printcap"
  echo "FileDevice Yes"
  if [ "$(id -u)" = 0 ]; then
    echo "SystemGroup root"
  else
    echo "User $(id -un)"
    echo "Group $(id -gn)"
    echo "SystemGroup $(id -gn)"
  fi
} >"$work/conf/cups-files.conf"

# CUPS runs no program at all for a raw queue with a file device, so nothing
# reaches the file. This driver passes every document type through
# gziptoany, which copies bytes it does not find compressed unchanged.
cat >"$work/passthrough.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PASSTHRU.PPD"
*Manufacturer: "Test"
*Product: "(Pass-through)"
*ModelName: "Pass-through"
*ShortNickName: "Pass-through"
*NickName: "Pass-through"
*PSVersion: "(3010.000) 0"
*cupsVersion: 2.4
*cupsFilter: "application/pdf 0 gziptoany"
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
EOF

# Clients talk to this scheduler only and read no client.conf or lpoptions
# of the machine.
export CUPS_SERVER=$socket
export CUPS_SERVERROOT=$work/conf

cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" \
  >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
# lpstat -r exits with 0 either way; only its words tell.
scheduler_up() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
for _ in $(seq 100); do
  scheduler_up && break
  kill -0 "$cupsd_pid" 2>/dev/null || break
  sleep 0.1
done
if ! scheduler_up; then
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null | tail -20 >&2
  fail "the private cupsd did not start (socket $socket)"
fi

queue_output=$work/queue-output
lpadmin -p planxtest -E -v "file://$queue_output" -P "$work/passthrough.ppd" 2>"$work/log/lpadmin.out" ||
  fail "lpadmin could not create the queue: $(cat "$work/log/lpadmin.out")"

# 30 job pages: more summary rows than one screen holds, so the print
# continuation has to scroll on to the last job.
mkdir "$work/project"
for i in $(seq 1 30); do
  printf 'JOB %02d\r\n01/%02d/87 08:00 01/%02d/87 17:00  Task %02d\r\n\f' \
    "$i" "$(((i - 1) % 28 + 1))" "$(((i - 1) % 28 + 1))" "$i"
done >"$work/project/DEMO.PRT"

run_planx() {  # PRINTER_TARGET SCREEN_FILE
  (cd "$work/project" &&
    "$planx" --batch --clock "1987-03-15 09:30:00" --printer "0=$1" \
      --keys 'x\0>\0<' DEMO >"$2") || fail "planx --printer 0=$1 exited with status $?"
}

run_planx "$work/direct.prn" "$work/direct.screen"
[ -s "$work/direct.prn" ] || fail "planx printed nothing to the plain file"

run_planx lp:planxtest "$work/spooled.screen"

# Wait until the scheduler has finished the job.
for _ in $(seq 200); do
  [ -z "$(lpstat -W not-completed -o planxtest)" ] && break
  sleep 0.1
done
[ -z "$(lpstat -W not-completed -o planxtest)" ] ||
  fail "the job did not finish: $(lpstat -W not-completed -o planxtest)"
jobs_done=$(lpstat -W completed -o planxtest | wc -l)
[ "$jobs_done" -eq 1 ] || fail "expected one spooler job for one print job, got $jobs_done"
grep -q 'Job completed\.' "$work/log/error_log" ||
  fail "the job did not complete: $(grep '\[Job' "$work/log/error_log" | tail -5)"

[ -f "$queue_output" ] || fail "the queue wrote no output file"
[ "$(head -c 5 "$queue_output")" = "%PDF-" ] ||
  fail "the queue received no PDF but: $(head -c 40 "$queue_output" | od -An -c | head -2)"
if grep -q $'\xcd\xcd\xcd' "$queue_output"; then
  fail "raw code page 437 box lines reached the spooler"
fi

# The rows as text: the printer bytes in UTF-8 without CR and form feeds,
# the PDF's text laid out at the pitch of its font (DejaVu Sans Mono, 66
# lines on an A4 page: the advance is 1233/2048 of the size, which is the
# line pitch over 2384/2048); both without trailing blanks, the PDF's also
# without its left margin and the blank lines after the last row.
iconv -f CP437 -t UTF-8 "$work/direct.prn" | tr -d '\r\f' | sed 's/ *$//' >"$work/direct.txt"
width=$(awk 'BEGIN { printf "%.4f", (841.89 - 72) / 66 / 2384 * 1233 }')
pdftotext -fixed "$width" "$queue_output" - | tr -d '\f' | sed 's/ *$//' >"$work/spooled.raw"
margin=$(awk 'NF { match($0, /^ */); if (min == "" || RLENGTH < min) min = RLENGTH } END { print min }' \
  "$work/spooled.raw")
awk -v m="$margin" '{ print substr($0, m + 1) }' "$work/spooled.raw" |
  sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/spooled.txt"
diff "$work/direct.txt" "$work/spooled.txt" >&2 ||
  fail "the text of the spooled PDF differs from the printed rows (diff above: printed, spooled)"

# The first row is the screen's header row; the print continuation went on
# past the screen's 25 rows down to the row of the last job.
lines=$(wc -l <"$work/spooled.txt")
header=$(head -n 1 "$work/spooled.txt")
[[ $header == *"VELDT Schedule Systems"* ]] || fail "header row is \"$header\""
[ "$header" = "$(head -n 1 "$work/spooled.screen" | sed 's/ *$//')" ] ||
  fail "header row \"$header\" differs from the screen's \"$(head -n 1 "$work/spooled.screen")\""
[ "$lines" -gt 25 ] || fail "only $lines rows printed; the print continuation did not run"
for job in 'JOB 01' 'JOB 30'; do
  grep -q "^$job " "$work/spooled.txt" || fail "the row of $job was not printed"
done
grep -q '│═══' "$work/spooled.txt" || fail "the box lines of the axis are not in the PDF's text"

echo "cups_test: OK ($lines rows as a PDF through CUPS queue planxtest)"
