#!/usr/bin/env bash
# Renders the HTML batch output in a real browser: headless Chromium loads
# the page of `planx --batch --html`, and the text of its <pre id="screen">
# in the parsed document must be, line by line, the plain `--batch` text of
# the same run. A screenshot of the page must come out as a PNG of the
# window's size.
#
# usage: html_test.sh PATH/TO/planx
set -euo pipefail

fail() {
  echo "html_test: FAIL: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 PATH/TO/planx"
planx=$(realpath "$1")
[ -x "$planx" ] || fail "$1 is not an executable"
command -v chromium >/dev/null || fail "chromium not found: install the Debian package chromium"

work=$(mktemp -d "${TMPDIR:-/tmp}/planx-html.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

# Names with the characters HTML must escape, and a CP437 letter (82h, e
# acute) that both outputs show as the same Unicode character.
mkdir "$work/project"
printf '%b' \
  'A&B <PLAN> "Q"\r\n01/05/87 08:00 01/09/87 17:00  Dig\r\n\f' \
  'CAF\x82 & '\''X'\'' > Y\r\n01/12/87 08:00 01/16/87 17:00  Pour\r\n\f' \
  'PLAIN JOB\r\n01/19/87 08:00 01/23/87 17:00  Frame\r\n\f' \
  >"$work/project/DEMO.PRT"

run_planx() {  # OUTPUT_FILE [OPTION]
  (cd "$work/project" &&
    "$planx" --batch ${2:+"$2"} --clock "1987-03-15 09:30:00" --keys 'x\0>' DEMO >"$1") ||
    fail "planx --batch $2 exited with status $?"
}
run_planx "$work/screen.txt"
run_planx "$work/screen.html" --html

sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
browser() {  # ARGUMENTS...; a fresh profile, and HOME kept out of reach
  HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
    timeout 45 chromium --headless "${sandbox[@]}" --disable-gpu \
    --disable-background-networking --disable-component-update --disable-sync \
    --no-first-run --user-data-dir="$work/profile" "$@" 2>>"$work/chromium.log"
}

browser --dump-dom "file://$work/screen.html" >"$work/dom.html" ||
  fail "chromium --dump-dom failed: $(tail -5 "$work/chromium.log")"

dom=$(<"$work/dom.html")
[[ $dom == *'<pre id="screen">'*'</pre>'* ]] ||
  fail "the parsed page has no <pre id=\"screen\">: $(head -c 300 "$work/dom.html")"
# The page names the project and the frame shown (F4, the project summary).
[[ $dom == *'<title>PLANX - DEMO - Project summary</title>'* ]] ||
  fail "the page title is not the project and frame: $(grep -o '<title>.*</title>' "$work/dom.html")"
pre=${dom#*<pre id=\"screen\">}
pre=${pre%%</pre>*}
# The text of the element: tags dropped, the entities the serializer writes
# decoded (&amp; last).
printf '%s' "$pre" | sed -e 's/<[^>]*>//g' -e 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g' \
  -e "s/&#39;/'/g; s/&nbsp;/\xc2\xa0/g; s/&amp;/\\&/g" >"$work/browser.txt"

mapfile -t want <"$work/screen.txt"
mapfile -t got <"$work/browser.txt"
[ "${#want[@]}" -eq 25 ] || fail "the text output has ${#want[@]} lines, not 25"
[ "${#got[@]}" -eq "${#want[@]}" ] ||
  fail "the browser shows ${#got[@]} lines, the text output ${#want[@]}"
# Row 24 holds the running clock, which may tick between the two runs.
for i in "${!want[@]}"; do
  [ "$i" -eq 24 ] && continue
  [ "${got[i]}" = "${want[i]}" ] ||
    fail "line $((i + 1)) differs"$'\n'"  text:    [${want[i]}]"$'\n'"  browser: [${got[i]}]"
done
grep -qF 'A&B <PLAN> "Q"' "$work/browser.txt" || fail "the escaped job name is not shown"

browser --screenshot="$work/shot.png" --window-size=1024,768 "file://$work/screen.html" \
  >/dev/null || fail "chromium --screenshot failed: $(tail -5 "$work/chromium.log")"
[ -s "$work/shot.png" ] || fail "the screenshot is missing or empty"
# PNG signature, then width and height in the IHDR chunk.
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the screenshot is no PNG file"
size=$(od -An -j16 -N8 -tu1 "$work/shot.png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
[ "$size" = 1024x768 ] || fail "the screenshot is $size, not 1024x768"

echo "html_test: OK (${#got[@]} lines alike in the browser, screenshot $size)"
