#!/usr/bin/env bash
# The install rules of the build put the engine and both tools into PREFIX/bin under DESTDIR,
# runnable from there, and nothing besides them.
set -u

build=${VELMORA_BUILD_DIR:?VELMORA_BUILD_DIR is not set}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

if ! DESTDIR="$stage/root" cmake --install "$build" --prefix /opt/velmora >"$stage/install.log" 2>&1; then
  cat "$stage/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi
status=0
expected="bin/velmora bin/velmora-bench bin/velmora-perft"
found=$(cd "$stage/root/opt/velmora" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
if [ "${found% }" != "$expected" ]; then
  echo "FAIL: installed files: '${found% }', expected '$expected'"
  status=1
fi
version=$("$stage/root/opt/velmora/bin/velmora" --version 2>&1)
case $version in
  VelMora\ *) ;;
  *) echo "FAIL: the installed engine answered --version with '$version'"; status=1 ;;
esac
[ "$status" -eq 0 ] && echo "install test passed: $expected"
exit "$status"
