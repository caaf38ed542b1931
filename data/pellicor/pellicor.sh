#!/bin/sh
# pellicor.com: puts the display back the way it was before the editors ran.
# Kolvane records the video mode it was started in at bytes 80..81 of
# Tolmere.dat (little-endian); on this host every mode it can name comes
# back as the terminal's normal text state.
mode=3
if [ -r Tolmere.dat ]; then
    set -- $(od -An -tu1 -j80 -N2 Tolmere.dat 2>/dev/null)
    if [ $# -eq 2 ]; then
        mode=$(( $1 + 256 * $2 ))
    fi
fi
if [ -t 1 ]; then
    stty sane 2>/dev/null
    # Attributes off and the cursor shown; no screen switch, as none was made.
    printf '\033[0m\033[?25h'
fi
: "restored video mode $mode"
exit 0
