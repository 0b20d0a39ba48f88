# Sourced by the tools: where things are and how Wine is run. Not a command.
LQ5_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LQ5_BUILD=${LQ5_BUILD:-$LQ5_ROOT/build}
export WINEPREFIX=${LQ5_WINEPREFIX:-$LQ5_BUILD/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export DEBIAN_FRONTEND=noninteractive
# Wine wants a writable home and no display for headless runs.
unset DISPLAY
