#!/usr/bin/env bash
# usage: test_install.sh BUILD_DIR SOURCE_DIR MODULE_DIR
# (MODULE_DIR: where the window looks for its modules, relative to bin/)
# Installs the build under a temporary DESTDIR with prefix /usr and checks every
# installed piece with the tool a desktop or a packager would use on it.
set -uo pipefail
build=$1
source=$2
modules=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }

if ! DESTDIR=$root cmake --install "$build" --prefix /usr >"$root.log" 2>&1; then
  cat "$root.log"; rm -f "$root.log"; echo "FAIL: cmake --install"; exit 1
fi
rm -f "$root.log"
usr=$root/usr
id=org.zunk.tempex_zunk

expected=(
  bin/tempex bin/permix
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/mime/packages/$id.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/icons/hicolor/scalable/mimetypes/application-x-tempex-month.svg
  share/man/man1/tempex.1.gz share/man/man1/tempex_zunk.1.gz share/man/man1/permix.1.gz
  share/man/man1/tempex-demo-server.1.gz
  share/bash-completion/completions/tempex share/bash-completion/completions/permix
  share/doc/tempex-zunk/README.md share/doc/tempex-zunk/copyright share/doc/permix/permix.md
  share/doc/tempex-zunk/docs/settings.md share/doc/tempex-zunk/docs/permix.md
  share/doc/tempex-zunk/docs/images/main-window.png
  bin/tempex-demo-server share/tempex-zunk/attendance_pages.py
  share/tempex-zunk/demo/users.json share/tempex-zunk/demo/rossi-2024-03.json
  share/tempex-zunk/demo/update/UpdatePgm share/tempex-zunk/demo/update/UpdatePgm.sig
  share/tempex-zunk/demo/update/demo-signing.pub
  share/tempex-zunk/demo/pages/rossi-2024-02.htm share/tempex-zunk/demo/pages/rossi-2024-03.htm
)
if [ -f "$build/src/desktop/tempex_zunk" ]; then expected+=(bin/tempex_zunk); fi
if command -v rsvg-convert >/dev/null; then
  for size in 16 32 48 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$id.png
               share/icons/hicolor/${size}x${size}/mimetypes/application-x-tempex-month.png)
  done
fi
for f in "${expected[@]}"; do
  [ -e "$usr/$f" ] || fail "missing /usr/$f"
done
# The demo's secret key signs; only its public half is needed to try an update.
[ ! -e "$usr/share/tempex-zunk/demo/update/demo-signing.key" ] || fail "the demo secret key is installed"

# The documentation's links hold where it is installed, as Help > Manual opens it.
check "links of the installed documentation" \
  /usr/bin/python3 "$source/tests/docs/check_links.py" "$usr/share/doc/tempex-zunk" "$usr/share/doc/permix"

# The installed programs run from anywhere, without the build or source tree.
cd /
check "tempex --version from /" bash -c "'$usr/bin/tempex' --version | grep -q '^tempex [0-9]'"
check "permix --help from /" bash -c "'$usr/bin/permix' --help 2>&1 | grep -qi 'permix'"
if [ -x "$usr/bin/tempex_zunk" ]; then
  check "tempex_zunk --version from /" bash -c "'$usr/bin/tempex_zunk' --version | grep -q '[0-9]\.[0-9]'"
fi
# The window's modules, where it looks for them: its module folder relative to bin/,
# and every library they need found.
if [ -x "$usr/bin/tempex_zunk" ]; then
  for module in libtempex_zunk_print.so libtempex_zunk_year.so; do
    check "$module in bin/$modules" test -f "$usr/bin/$modules/$module"
    check "$module finds its libraries" bash -c "! ldd '$usr/bin/$modules/$module' | grep -q 'not found'"
  done
fi

check "desktop-file-validate" desktop-file-validate "$usr/share/applications/$id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"

# The MIME type: *.tpx, and the type and version words for a renamed file.
check "MIME package names *.tpx and the magic" /usr/bin/python3 - "$usr/share/mime/packages/$id.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
t = ET.parse(sys.argv[1]).getroot().find("m:mime-type", ns)
assert t.get("type") == "application/x-tempex-month"
assert [g.get("pattern") for g in t.findall("m:glob", ns)] == ["*.tpx"]
m = t.find("m:magic/m:match", ns)
assert m.get("offset") == "0" and m.get("value") == r"\x73\x36\x46\x67\x00\x00\x00\x01", m.attrib
PY
if command -v update-mime-database >/dev/null; then
  update-mime-database "$usr/share/mime" >/dev/null 2>&1
  check "shared-mime-info compiles the type" grep -q 'application/x-tempex-month' "$usr/share/mime/magic"
fi

# Every manual page renders without a warning.
for page in "$usr"/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
  if [ -n "$warnings" ] || [ "$rendered" -lt 10 ]; then fail "man page $(basename "$page"): $warnings"; else echo "ok: man $(basename "$page")"; fi
done
check "tempex.1 lists the show command" bash -c "zcat '$usr/share/man/man1/tempex.1.gz' | grep -q '^\.SS show'"

# The completion loads in a non-interactive bash and completes commands.
completed=$(PATH=$usr/bin:$PATH bash --norc --noprofile -c "
  source '$usr/share/bash-completion/completions/tempex'
  COMP_WORDS=(tempex sh); COMP_CWORD=1; _tempex; echo \"\${COMPREPLY[*]}\"")
[ "$completed" = "show" ] || fail "completion of 'tempex sh' gave '$completed'"
completed=$(PATH=$usr/bin:$PATH bash --norc --noprofile -c "
  source '$usr/share/bash-completion/completions/tempex'
  COMP_WORDS=(tempex config HTML_U); COMP_CWORD=2; _tempex; echo \"\${COMPREPLY[*]}\"")
[ "$completed" = "HTML_UpdatePage" ] || fail "completion of 'tempex config HTML_U' gave '$completed'"
completed=$(PATH=$usr/bin:$PATH bash --norc --noprofile -c "
  source '$usr/share/bash-completion/completions/permix'
  COMP_WORDS=(permix -); COMP_CWORD=1; _permix; echo \"\${COMPREPLY[*]}\"")
case " $completed " in *" -s "*) ;; *) fail "completion of 'permix -' gave '$completed'" ;; esac

# Trying it without the institute's server, from the installed copies only: the
# demo server with its own data, on a free loopback port, answers the installed
# tempex; a sample page imports without any server.
demo=$root/demo
mkdir -p "$demo/home" "$demo/months"
demo_env=(env HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_DATA_HOME="$demo/home/.local/share"
          XDG_RUNTIME_DIR="$demo/home" DBUS_SESSION_BUS_ADDRESS= no_proxy=127.0.0.1 NO_PROXY=127.0.0.1
          http_proxy= https_proxy= all_proxy=)
"${demo_env[@]}" "$usr/bin/tempex-demo-server" --port 0 --quiet >"$demo/port" 2>"$demo/server.log" &
server=$!
for _ in $(seq 100); do [ -s "$demo/port" ] && break; sleep 0.1; done
port=$(head -n 1 "$demo/port")
if [ -n "$port" ]; then
  tempex=("${demo_env[@]}" "$usr/bin/tempex")
  check "the installed demo server answers the installed tempex" bash -c '
    "$@" config ATTENDANCE_URL "http://127.0.0.1:'"$port"'" >/dev/null &&
    "$@" config NOME "Rossi Mario" >/dev/null &&
    echo rossi2024 | "$@" password 2>/dev/null &&
    "$@" fetch 2024-03 -o "'"$demo"'/2024_03.htm" 2>/dev/null' _ "${tempex[@]}"
  check "a sample page imports" "${tempex[@]}" import "$usr/share/tempex-zunk/demo/pages/rossi-2024-02.htm" \
    --folder "$demo/months"
else
  fail "tempex-demo-server did not start: $(cat "$demo/server.log")"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "install layout: all checks passed"
